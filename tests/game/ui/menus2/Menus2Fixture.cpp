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
    Boot();
}

void Menus2Fixture::TearDown() { WorldFixture::TearDown(); }

BaseUIMenu* Menus2Fixture::TopMenu() { return CanvasManager::GetTopMenu(eUILayer::Menu); }

std::string Menus2Fixture::TopMenuName() {
    BaseUIMenu* m = TopMenu();
    return m != nullptr ? m->UIIdentifier : "";
}

BaseDialog* Menus2Fixture::TopDialog() { return DialogManager::CurrentDialog(); }

std::string Menus2Fixture::TopDialogName() {
    BaseDialog* d = TopDialog();
    return d != nullptr ? DialogIndexName(d->dialogID) : "";
}

std::string Menus2Fixture::TopDialogMessage() {
    BaseDialog* d = TopDialog();
    return d != nullptr ? TextOf(d->gameObject(), "MessageText") : "";
}

std::string Menus2Fixture::TextOf(engine::GameObject* root, std::string_view name) {
    engine::GameObject* go = FindNode(root, name);
    if (go == nullptr) return "";
    auto* t = go->GetComponent<engine::Text>();
    if (t == nullptr) {
        if (engine::Transform* label = go->transform()->Find("Text"))
            t = label->gameObject()->GetComponent<engine::Text>();
    }
    return t != nullptr ? std::string(t->text()) : "";
}

bool Menus2Fixture::Shown(engine::GameObject* root, std::string_view name) {
    engine::GameObject* go = FindNode(root, name);
    return go != nullptr && go->activeInHierarchy();
}

bool Menus2Fixture::Press(std::string_view name) {
    engine::GameObject* root = TopDialog() != nullptr ? TopDialog()->gameObject() : nullptr;
    if (root == nullptr && TopMenu() != nullptr) root = TopMenu()->gameObject();
    engine::GameObject* go = FindNode(root, name);
    auto* button = go != nullptr ? go->GetComponent<engine::Button>() : nullptr;
    if (button == nullptr || !go->activeInHierarchy() || !button->interactable()) return false;
    engine::EventSystem* events = engine::EventSystem::Current();
    events->SetSelected(go);
    return events->Submit();
}

}  // namespace kestrix::test
