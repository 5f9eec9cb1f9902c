/*
 * Boots the whole menu stack for a test and can drop it and boot it again on the same data
 * directory. SetUp and Restart both end in Boot and differ in what they clear first.
 */
#include "Menus2Fixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Singleton.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Services.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "data/ConfigDataManager.h"
#include "modes/GameManager.h"
#include "services/AdsManager.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/ExternalLinks.h"
#include "ui/screens/Screens.h"

namespace kestrix::test {

void Menus2Fixture::SetUp() {
    WorldFixture::SetUp();
    links::ClearOpened();
    Boot();
}

void Menus2Fixture::Boot() {
    engine::Services::Configure(dataDir.Path(), 1);
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    BootSaveData(true);
    auto provider = std::make_unique<ScriptedAdsProvider>();
    // The raw pointer is taken before the move, as the provider is handed over to the network on
    // the next line.
    ads = provider.get();
    AdsNetwork::I()->SetProvider(std::move(provider));
    AdsManager::I()->Init();
    BuildPersistentUI();
    RegisterShellScreens();
    CanvasManager::Push("EmptyMenu");
    Step();
}

void Menus2Fixture::Restart() {
    world.reset();
    engine::ResetAllSingletons();
    world = std::make_unique<engine::World>();
    // Boot points ads at the new run's provider; the old pointer must not be used past here.
    Boot();
}

void Menus2Fixture::TearDown() { WorldFixture::TearDown(); }

}  // namespace kestrix::test
