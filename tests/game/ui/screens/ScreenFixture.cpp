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
        if (entry.path().filename() != "Prefabs")
            fs::create_symlink(entry.path(), content.Path() / entry.path().filename());
    }
    const fs::path ui = content.Path() / "Prefabs" / "UI";
    fs::create_directories(ui);
    for (const auto& entry : fs::directory_iterator(shipped / "Prefabs" / "UI"))
        fs::copy_file(entry.path(), ui / entry.path().filename());
    for (const char* id : {"CasinoMenu", "SettingMenu", "TournamentMainMenu", "TowerModeMainMenu"}) {
        const fs::path file = ui / (std::string(id) + ".json");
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

BaseUIMenu* ScreenFixture::TopMenu() { return CanvasManager::GetTopMenu(eUILayer::Menu); }

std::string ScreenFixture::TopMenuName() {
    BaseUIMenu* m = TopMenu();
    return m != nullptr ? m->UIIdentifier : "";
}

std::vector<std::string> ScreenFixture::OpenMenus() {
    std::vector<std::string> out;
    for (const auto& m : CanvasManager::I()->OpenedUIStack[static_cast<size_t>(eUILayer::Menu)])
        out.push_back(m->UIIdentifier);
    return out;
}

BaseDialog* ScreenFixture::TopDialog() { return DialogManager::CurrentDialog(); }

std::string ScreenFixture::TopDialogMessage() {
    BaseDialog* d = TopDialog();
    return d != nullptr ? TextOf(d->gameObject(), "MessageText") : "";
}

std::string ScreenFixture::TextOf(engine::GameObject* root, std::string_view name) {
    engine::GameObject* go = FindNode(root, name);
    if (go == nullptr) return "";
    auto* t = go->GetComponent<engine::Text>();
    if (t == nullptr) {
        if (engine::Transform* label = go->transform()->Find("Text"))
            t = label->gameObject()->GetComponent<engine::Text>();
    }
    return t != nullptr ? std::string(t->text()) : "";
}

bool ScreenFixture::Shown(engine::GameObject* root, std::string_view name) {
    engine::GameObject* go = FindNode(root, name);
    return go != nullptr && go->activeInHierarchy();
}

bool ScreenFixture::Press(std::string_view name) {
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
