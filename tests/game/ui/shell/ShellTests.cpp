#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/WorldFixture.h"
#include "battle/BattleContext.h"
#include "data/ConfigDataManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Singleton.h"
#include "engine/runtime/Services.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "modes/GameDataManager.h"
#include "modes/GameManager.h"
#include "modes/TournamentManager.h"
#include "modes/TowerManager.h"
#include "save/DataManager.h"
#include "save/SaveGameManager.h"
#include "services/BootGameManager.h"
#include "services/SceneSetup.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/UILayout.h"

namespace kestrix::test {
namespace {

// The game started as a bare `kestrix` starts it: the boot scene on a data dir of the test's own,
// with every menu and dialog line written down.
class ShellTest : public WorldFixture {
protected:
    void SetUp() override {
        log_ = std::tmpfile();
        CanvasManager::SetMenuLog(log_);
        BootGameManager::SetOptions({true, nullptr});
    }
    void TearDown() override {
        CanvasManager::SetMenuLog(nullptr);
        std::fclose(log_);
        WorldFixture::TearDown();
    }
    // A new start of the game on the same data dir (the last one's world ends first).
    void Start() {
        world.reset();
        engine::ResetAllSingletons();
        world = std::make_unique<engine::World>();
        world->MakeCurrent();
        engine::Services::Configure(data.Path(), 1);
        RegisterScenes(*world);
        ASSERT_TRUE(world->scenes().LoadSceneImmediate(SceneIndex::BootScene));
    }
    // A start that has seen its first battle: the control tutorial is marked shown.
    void StartOnFlaggedProfile() {
        Start();
        Step();
        GameDataManager::I()->SetShowControlTutorial(true);
        SaveGameManager::I()->Save(true, true);
        Start();
    }
    [[nodiscard]] std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        std::rewind(log_);
        char line[256];
        while (std::fgets(line, sizeof line, log_) != nullptr) {
            std::string l(line);
            if (!l.empty() && l.back() == '\n') l.pop_back();
            out.push_back(l);
        }
        std::fseek(log_, 0, SEEK_END);
        return out;
    }
    [[nodiscard]] bool Logged(const std::string& line) const {
        for (const auto& l : Lines())
            if (l == line) return true;
        return false;
    }
    [[nodiscard]] static std::vector<std::string> Open(eUILayer layer) {
        std::vector<std::string> out;
        for (const auto& m : CanvasManager::I()->OpenedUIStack[static_cast<size_t>(layer)])
            out.push_back(m->UIIdentifier);
        return out;
    }
    [[nodiscard]] int ActiveScene() const { return world->scenes().GetActiveScene()->buildIndex(); }
    static GlobalGUI* Gui() { return GlobalGUI::Peek(); }
    // Steps until `done` holds, at most `frames` frames; true when it did.
    template <class F>
    bool StepUntil(F done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) Step();
        return done();
    }
    // Pushes the menus of `ids` as the menu scene would have them, bottom first.
    static void OpenMenus(std::initializer_list<MenuId> ids) {
        CanvasManager::PopAllLayer(eUILayer::Menu);
        for (MenuId id : ids) ASSERT_NE(CanvasManager::Push(id), nullptr) << MenuIdName(id);
    }
    void ClickBack(eUILayer layer = eUILayer::Menu) { Click("BackButton", layer); }
    // Clicks button `name` of the top dialog when one is open, else of the top menu of `layer`.
    void Click(const char* name, eUILayer layer = eUILayer::Menu) {
        BaseDialog* dialog = DialogManager::CurrentDialog();
        BaseUIMenu* top = CanvasManager::GetTopMenu(layer);
        engine::GameObject* root =
            dialog != nullptr ? dialog->gameObject() : (top != nullptr ? top->gameObject() : nullptr);
        ASSERT_NE(root, nullptr);
        auto* button = FindNode<engine::Button>(root, name);
        ASSERT_NE(button, nullptr) << name;
        button->onClick.Invoke();
    }

    TempDir data;
    std::FILE* log_ = nullptr;
};

TEST_F(ShellTest, AFirstStartPlaysTheTutorialBattleBeforeAnyMenu) {
    Start();
    Step();
    // The chain ran at the first frame: tables, records, the game flow and the menus prepared ahead.
    auto* boot = world->FindObjectOfType<BootGameManager>();
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->step(), BootGameManager::Step::Waiting);
    for (MenuId id : {MenuId::MainMenu, MenuId::EmptyMenu, MenuId::CasinoMenu, MenuId::TowerRewardMenu})
        EXPECT_EQ(CanvasManager::I()->UICached[MenuIdName(id)].size(), 1u) << MenuIdName(id);
    EXPECT_TRUE(Gui()->loadMainMenu->shown());  // the boot picture covers it all
    EXPECT_TRUE(engine::EventSystem::Current()->inputBlocked());
    Step(13);  // 0.47 s: still waiting
    EXPECT_EQ(boot->step(), BootGameManager::Step::Waiting);
    EXPECT_EQ(ActiveScene(), SceneIndex::BootScene);

    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == SceneIndex::Battle; }, 40));
    GameManager* game = GameManager::I();
    const BattleRules& rules = BattleContext::Current().rules;
    EXPECT_TRUE(rules.isTutorialMatch);
    EXPECT_EQ(rules.mode, GameMode::VERSUS);
    EXPECT_EQ(rules.playerId, 0);
    EXPECT_EQ(rules.npcId, 1);
    EXPECT_EQ(rules.savedDifficulty, GameDifficult::EASY);
    EXPECT_TRUE(game->IsTutorialMatch);
    EXPECT_EQ(Open(eUILayer::Menu), (std::vector<std::string>{"EmptyMenu"}));
    EXPECT_FALSE(Gui()->loadMainMenu->shown());
    EXPECT_TRUE(Gui()->loadBattle->shown());
    // When the battle is ready its overlay goes, and the interface takes input again.
    ASSERT_TRUE(StepUntil([&] { return !Gui()->loadBattle->gameObject()->activeSelf(); }, 60));
    EXPECT_FALSE(engine::EventSystem::Current()->inputBlocked());
    EXPECT_TRUE(GameDataManager::I()->ShowControlTutorial());
    EXPECT_TRUE(Logged("menu: push EmptyMenu"));
    EXPECT_FALSE(Logged("menu: push MainMenu"));

    // The next start, on the profile the first battle marked, goes to the main menu.
    Start();
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == SceneIndex::MainScene; }, 60));
    EXPECT_EQ(Open(eUILayer::Menu), (std::vector<std::string>{"MainMenu"}));
    EXPECT_FALSE(GameManager::I()->IsTutorialMatch);
    ASSERT_TRUE(StepUntil([&] { return !Gui()->loadMainMenu->gameObject()->activeSelf(); }, 20));
    EXPECT_FALSE(engine::EventSystem::Current()->inputBlocked());
    const auto lines = Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "menu: push MainMenu"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "menu: push EmptyMenu"), 1);  // the first start's only
}

TEST_F(ShellTest, TheMenuSceneClosesEveryMenuAndOpensTheDefaultOne) {
    StartOnFlaggedProfile();
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == SceneIndex::MainScene; }, 60));
    Step(20);
    // Back from a battle that named its way home.
    OpenMenus({MenuId::MainMenu, MenuId::EmptyMenu, MenuId::TowerRewardMenu});
    GameManager::I()->ClearToTowerMenu();
    world->scenes().LoadScene(SceneIndex::MainScene);
    Step();
    EXPECT_EQ(Open(eUILayer::Menu), (std::vector<std::string>{"TowerModeMainMenu"}));
    // Its Back leads to the mode menu, alone: there is nothing under it.
    Step(2);
    ClickBack();
    Step(20);
    EXPECT_EQ(Open(eUILayer::Menu), (std::vector<std::string>{"SelectModeMenu"}));
}

TEST_F(ShellTest, TheTowerResultPaysOnceAndLeavesTheBattle) {
    StartOnFlaggedProfile();
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == SceneIndex::MainScene; }, 60));
    Step(20);
    TowerManager* tower = TowerManager::I();
    GameManager* game = GameManager::I();
    game->gameMode = GameMode::TOWER;
    tower->StartFightTower();
    for (int guard = 0; guard < 10 && !tower->CheckEndBattle(); ++guard) tower->DoneBattleEnemy(true);
    tower->DoneBattleEnemy(true);
    ASSERT_TRUE(tower->CanClaimReward());
    const int stage = tower->CurrentStage();
    DataManager* records = DataManager::I();
    const int zeni = records->vire();
    const int diamonds = records->diamond();
    CanvasManager::PopAllLayer(eUILayer::Menu);
    ASSERT_NE(CanvasManager::Push(MenuId::EmptyMenu), nullptr);
    ASSERT_NE(CanvasManager::Push(MenuId::TowerRewardMenu, std::vector<std::any>{std::any(true)}), nullptr);
    if (DialogManager::CurrentDialog() != nullptr) DialogManager::Hide();  // a rating prompt
    Click("ClaimButton");
    Click("OkButton");  // the reward's message
    const int paidZeni = records->vire() - zeni;
    const int paidDiamonds = records->diamond() - diamonds;
    EXPECT_GT(paidZeni + paidDiamonds + static_cast<int>(tower->CurrentStage() != stage), 0);
    EXPECT_EQ(tower->CurrentStage(), stage + 1);
    // Left at once: no menu of the battle stays, the menu scene is on its way.
    EXPECT_TRUE(Open(eUILayer::Menu).empty());
    EXPECT_TRUE(Gui()->loadMainMenu->shown());
    // However it is asked again (the screen again, a second claim), nothing more is paid.
    ASSERT_NE(CanvasManager::Push(MenuId::TowerRewardMenu, std::vector<std::any>{std::any(true)}), nullptr);
    if (DialogManager::CurrentDialog() != nullptr) DialogManager::Hide();
    Click("ClaimButton");  // nothing to claim: it leaves as the main-menu button
    EXPECT_EQ(records->vire() - zeni, paidZeni);
    EXPECT_EQ(records->diamond() - diamonds, paidDiamonds);
    EXPECT_EQ(tower->CurrentStage(), stage + 1);
    ASSERT_TRUE(StepUntil([&] { return Open(eUILayer::Menu) == std::vector<std::string>{"TowerModeMainMenu"}; }, 40));
}

TEST_F(ShellTest, TheTournamentResultRecordsTheLossOnce) {
    StartOnFlaggedProfile();
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == SceneIndex::MainScene; }, 60));
    Step(20);
    TournamentManager* tournament = TournamentManager::I();
    GameManager* game = GameManager::I();
    ASSERT_TRUE(tournament->JoinTournament(ConfigDataManager::configFighter()->records[0].name));
    game->gameMode = GameMode::TOURNAMENT;
    game->player = tournament->GetPlayerFighterIndex();
    game->ChooseMatch();
    game->ApplyMatchStart();
    game->isWin = false;
    OpenMenus({MenuId::EmptyMenu, MenuId::TournamentRewardMenu});
    Click("MainMenuButton");
    EXPECT_FALSE(tournament->IsPlayerAlive());
    EXPECT_FALSE(game->matchRewardOpen);
    const std::string afterLoss = tournament->GetData();
    ASSERT_NE(CanvasManager::Push(MenuId::TournamentRewardMenu), nullptr);
    Click("MainMenuButton");
    EXPECT_EQ(tournament->GetData(), afterLoss);
    ASSERT_TRUE(StepUntil([&] { return Open(eUILayer::Menu) == std::vector<std::string>{"TournamentMainMenu"}; }, 40));
}

TEST_F(ShellTest, BackReachesTheTopDialogBeforeTheMenuAndOpensSelectTheirFirstButton) {
    StartOnFlaggedProfile();
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == SceneIndex::MainScene; }, 60));
    Step(20);
    auto* events = engine::EventSystem::Current();
    OpenMenus({MenuId::MainMenu, MenuId::CasinoMenu});
    Step(2);
    BaseUIMenu* casino = CanvasManager::GetTopMenu(eUILayer::Menu);
    EXPECT_EQ(events->selected(), FindNode(casino->gameObject(), "FreeButton"));
    MessageDialogParams params;
    params.msg = "HELLO";
    ASSERT_NE(DialogManager::Show(DialogIndex::MessageDialog, &params), nullptr);
    EXPECT_TRUE(Logged("dialog: show MessageDialog"));
    Step(2);
    EXPECT_TRUE(events->Cancel());
    EXPECT_EQ(DialogManager::CurrentDialog(), nullptr);  // the dialog went, the menu stays
    EXPECT_EQ(Open(eUILayer::Menu), (std::vector<std::string>{"MainMenu", "CasinoMenu"}));
    Step(2);
    EXPECT_TRUE(events->Cancel());  // now the menu's own Back
    Step(20);
    EXPECT_EQ(Open(eUILayer::Menu), (std::vector<std::string>{"MainMenu"}));
    // A layout's "default" node is what opens selected.
    OpenMenus({MenuId::MainMenu, MenuId::TournamentMainMenu});
    Step(2);
    EXPECT_EQ(events->selected(), FindNode(CanvasManager::GetTopMenu(eUILayer::Menu)->gameObject(), "FightButton"));
}

TEST_F(ShellTest, InputIsHeldWhileTheOverlayFadesSoADoubleConfirmNavigatesOnce) {
    StartOnFlaggedProfile();
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == SceneIndex::MainScene; }, 60));
    Step(20);
    auto* events = engine::EventSystem::Current();
    OpenMenus({MenuId::MainMenu, MenuId::CasinoMenu, MenuId::SettingMenu});
    Step(2);
    events->SetSelected(FindNode(CanvasManager::GetTopMenu(eUILayer::Menu)->gameObject(), "BackButton"));
    EXPECT_TRUE(events->Submit());
    EXPECT_TRUE(events->inputBlocked());
    EXPECT_FALSE(events->Submit());  // the same frame
    Step();
    EXPECT_FALSE(events->Submit());  // and while it fades in
    EXPECT_FALSE(events->Cancel());
    Step(25);
    EXPECT_FALSE(events->inputBlocked());
    EXPECT_EQ(Open(eUILayer::Menu), (std::vector<std::string>{"MainMenu", "CasinoMenu"}));
}

}  // namespace
}  // namespace kestrix::test
