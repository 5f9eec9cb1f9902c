#include "services/BootGameManager.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "battle/BattleContext.h"
#include "data/ConfigDataManager.h"
#include "modes/GameDataManager.h"
#include "modes/GameManager.h"
#include "modes/MatchRewards.h"
#include "save/DataManager.h"
#include "save/SaveProfile.h"
#include "services/AudioManager.h"
#include "services/SceneSetup.h"
#include "ui/InGameGUI.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/LoadingOverlays.h"

namespace kestrix {

namespace {

BootOptions& StoredOptions() {
    static BootOptions options;
    return options;
}

/// The pause overlay's exit only asks to leave; in the game it is the shell that takes the player
/// back to the menus (a command-line battle ends its run instead).
class BattleLeaveWatch : public engine::Component {
public:
    void Update() override {
        InGameGUI* gui = InGameGUI::Peek();
        if (gui == nullptr || !gui->leaveRequested || handled_.Get() == gui) return;
        handled_ = gui;
        MatchRewards::LeaveFromPause();
        LeaveBattleForMenus();
    }

private:
    engine::Ref<InGameGUI> handled_;
};

}  // namespace

void BootGameManager::SetOptions(BootOptions options) { StoredOptions() = std::move(options); }
const BootOptions& BootGameManager::Options() { return StoredOptions(); }

void BootGameManager::Start() { StartCoroutine(Chain()); }

engine::Routine BootGameManager::Chain() {
    engine::Time::SetTargetFrameRate(30);
    step_ = Step::Tables;
    if (!ConfigDataManager::LoadAll()) engine::Log::Error("boot: the data tables could not be loaded");
    step_ = Step::Records;
    if (Options().onDisk) SaveProfile::Current().UseDataDir();
    DataManager::I()->Init(nullptr);
    step_ = Step::GameFlow;
    bool flowStarted = false;
    GameManager::I()->Init([&flowStarted] { flowStarted = true; });
    if (Options().afterStartUp) Options().afterStartUp();
    if (!flowStarted) co_return;
    step_ = Step::Waiting;
    co_await engine::WaitForSeconds{kWaitSeconds};
    step_ = Step::Done;
    GlobalGUI* gui = GlobalGUI::Peek();
    if (GameDataManager::I()->ShowControlTutorial()) {
        if (gui != nullptr && gui->loadMainMenu) {
            gui->loadMainMenu->ShowBackground(SceneIndex::MainScene);
        } else {
            ownerWorld()->scenes().LoadScene(SceneIndex::MainScene);
        }
        co_return;
    }
    tutorial_ = true;
    StartTutorialBattle();
}

void BootGameManager::StartTutorialBattle() {
    GameManager* game = GameManager::I();
    game->gameMode = GameMode::VERSUS;
    game->gameDifficult = GameDifficult::EASY;
    DataManager* data = DataManager::I();
    if (data->saveData.gameDifficult != GameDifficult::EASY) {
        data->saveData.gameDifficult = GameDifficult::EASY;
        data->SaveGameData();
    }
    game->IsTutorialMatch = true;
    game->player = 0;
    game->npc = 1;
    game->PrepareBattleRules();
    if (GlobalGUI* gui = GlobalGUI::Peek(); gui != nullptr && gui->loadMainMenu) gui->loadMainMenu->HideBackground();
    game->EnterBattle();
}

void BuildBootScene(engine::Scene& /*scene*/) {
    engine::GameObject* canvas = BuildPersistentUI();
    canvas->AddComponent<BattleLeaveWatch>();
    // The boot picture covers the chain from the first frame; the menu scene's load or the
    // battle's overlay takes over from it.
    if (GlobalGUI* gui = GlobalGUI::Peek(); gui != nullptr && gui->loadMainMenu) gui->loadMainMenu->ShowAtOnce();
    engine::GameObject::Create("BootGameManager")->AddComponent<BootGameManager>();
}

void BuildMenuScene(engine::Scene& /*scene*/) {
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->SetBackgroundColor(engine::Color{0.03f, 0.027f, 0.045f, 1.0f});
    // Made with the scene, so its sources exist before the first button asks for a sound. The game
    // asks for no music in the menus, so this one loads none (a music source costs a start-up).
    AudioManager* audio = AudioManager::I();
    if (audio != nullptr) audio->musics.clear();
}

}  // namespace kestrix
