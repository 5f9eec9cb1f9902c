/*
 * Builds a throwaway content tree from the shipped one, boots a world on it and opens an empty
 * menu, so that a test starts with the interface already up. The order in SetUp matters: the
 * temporary tree has to be complete before the content root is switched to it, and the switch
 * comes before the tables and menus are set up. TearDown ends the world first and gives up the
 * temporary root last.
 */
#include "ScreenFixture.h"

#include <filesystem>
#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/resources/Resources.h"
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
#include "ui/screens/SelectionScreens.h"

namespace kestrix::test {

namespace fs = std::filesystem;

void ScreenFixture::SetUp() {
    const fs::path shipped = engine::Resources::ContentRoot();
    for (const auto& entry : fs::directory_iterator(shipped)) {
        // Prefabs is not linked, because a file written through a linked folder would land in the
        // shipped tree.
        if (entry.path().filename() != "Prefabs")
            fs::create_symlink(entry.path(), content.Path() / entry.path().filename());
    }
    const fs::path ui = content.Path() / "Prefabs" / "UI";
    fs::create_directories(ui);
    for (const auto& entry : fs::directory_iterator(shipped / "Prefabs" / "UI"))
        fs::copy_file(entry.path(), ui / entry.path().filename());
    for (const char* id : {"CasinoMenu", "SettingMenu", "TournamentMainMenu", "TowerModeMainMenu"}) {
        const fs::path file = ui / (std::string(id) + ".json");
        // Opening the stream would truncate a real layout of the same name.
        if (!fs::exists(file))
            std::ofstream(file) << R"({"_UILayer": "Menu", "root": {"name": ")" << id
                                << R"(", "kind": "node", "stretch": true}})";
    }
    engine::Resources::SetContentRoot(content.Path());
    RegisterSelectionScreens();
    WorldFixture::SetUp();
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    BootSaveData(false);
    auto provider = std::make_unique<ScriptedAdsProvider>();
    // The raw pointer is taken before the move; the provider's ownership then passes to
    // AdsNetwork.
    ads = provider.get();
    AdsNetwork::I()->SetProvider(std::move(provider));
    AdsManager::I()->Init();
    BuildPersistentUI();
    CanvasManager::Push("EmptyMenu");
    Step();
}

void ScreenFixture::TearDown() {
    WorldFixture::TearDown();
    engine::Resources::SetContentRoot({});
}

std::vector<std::string> ScreenFixture::OpenMenus() {
    std::vector<std::string> out;
    for (const auto& m : CanvasManager::I()->OpenedUIStack[static_cast<size_t>(eUILayer::Menu)])
        out.push_back(m->UIIdentifier);
    return out;
}

}  // namespace kestrix::test
