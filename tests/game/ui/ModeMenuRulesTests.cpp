/*
 * Checks the rules behind the mode selection menu without building any screen. A test selects a
 * mode on a ModeMenuState, sets or cycles the difficulty, then reads the view from Refresh or the
 * next screen from Continue. The results also depend on shared managers: DataManager holds the
 * saved difficulty, TowerManager the current stage and TournamentManager the running bracket, so
 * tests change those to reach a case.
 */
#include <gtest/gtest.h>

#include "data/ConfigDataManager.h"
#include "modes/GameManager.h"
#include "modes/TournamentManager.h"
#include "modes/TowerManager.h"
#include "save/DataManager.h"
#include "support/WorldFixture.h"
#include "ui/screens/ModeMenuRules.h"

using namespace kestrix;

namespace {

class ModeMenuRulesTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body, so
        // no test runs on configuration that did not load.
        ASSERT_TRUE(ConfigDataManager::LoadAll());
        BootSaveData(false);
    }
    // Constructed with the fixture, before SetUp loads the configuration and the save data.
    ModeMenuState menu;
};

TEST_F(ModeMenuRulesTest, DifficultyCyclesAndVersusAndArcadeRememberTheirOwn) {
    for (int i = 1; i <= 4; ++i) {
        menu.CycleDifficulty();
        // Four steps from the start save 1, 2, 3 and 0, so the last one wraps round to EASY.
        EXPECT_EQ(static_cast<int>(DataManager::I()->gameDifficult()), i % 4) << "saved at every step";
    }
    EXPECT_EQ(menu.mCurrentDifficult, GameDifficult::EASY);

    menu.SelectMode(GameMode::ARCADE);
    menu.CycleDifficulty();
    menu.CycleDifficulty();
    (void)menu.Refresh();  // arcade at HARD
    menu.SelectMode(GameMode::VERSUS);
    // Arcade was left two steps on, at HARD; versus still has its own EASY.
    EXPECT_EQ(menu.mCurrentDifficult, GameDifficult::EASY);
    menu.CycleDifficulty();
    (void)menu.Refresh();  // versus at MEDIUM
    menu.SelectMode(GameMode::ARCADE);
    EXPECT_EQ(menu.mCurrentDifficult, GameDifficult::HARD);
    menu.SelectMode(GameMode::VERSUS);
    EXPECT_EQ(menu.mCurrentDifficult, GameDifficult::MEDIUM);
}

TEST_F(ModeMenuRulesTest, ThePreviewShowsEachModesReward) {
    menu.SelectMode(GameMode::ARCADE);
    ModeMenuView v = menu.Refresh();
    EXPECT_EQ(v.modeName, "ARCADE MODE");
    EXPECT_EQ(v.difficulty, "DIFFICULTY: EASY");
    EXPECT_TRUE(v.showZeni);
    EXPECT_EQ(v.zeniText, "x 20");

    menu.SelectMode(GameMode::SURVIVAL);
    EXPECT_EQ(menu.Refresh().zeniText, "x???");
    menu.SelectMode(GameMode::TRANING);
    v = menu.Refresh();
    EXPECT_FALSE(v.showZeni || v.showDiamond || v.showDifficultyButton);

    TowerManager* tower = TowerManager::I();
    for (int stage : {0, 1}) {
        tower->mSaveGameData.CurrentTower = stage;
        menu.SelectMode(GameMode::TOWER);
        v = menu.Refresh();
        // Stages are counted from 0 in the save and from 1 in the title. The reward shows one
        // icon: a diamond hides the zeni even when the stage also pays coins.
        const TowerReward r = tower->GetReward(stage);
        EXPECT_EQ(v.modeName, "TOWER MODE - STAGE " + std::to_string(stage + 1));
        EXPECT_EQ(v.showDiamond, r.Diamond >= 1) << stage;
        EXPECT_EQ(v.showZeni, r.Diamond < 1 && r.Coin > 0) << stage;
        EXPECT_TRUE(v.showTopTowerText);
    }
    EXPECT_TRUE(tower->ShowedNotify()) << "selecting the tower marks its badge seen";
    EXPECT_FALSE(menu.ShowTowerBadge());

    menu.SelectMode(GameMode::TOURNAMENT);
    // Set after SelectMode, because selecting a mode can replace the current difficulty.
    menu.mCurrentDifficult = GameDifficult::HELL;
    v = menu.Refresh();
    EXPECT_TRUE(v.showFighter) << "the locked prize fighter is the HELL reward";
    menu.mCurrentDifficult = GameDifficult::MEDIUM;
    v = menu.Refresh();
    EXPECT_TRUE(v.showZeni);
    EXPECT_EQ(v.zeniText, "x 50");
}

TEST_F(ModeMenuRulesTest, ContinueLeadsWhereTheModeAndTheBracketSay) {
    GameManager* game = GameManager::I();
    menu.SelectMode(GameMode::TRANING);
    menu.mCurrentDifficult = GameDifficult::HELL;
    EXPECT_EQ(menu.Continue(), ModeMenuState::Next::SelectFighter);
    EXPECT_EQ(game->gameDifficult, GameDifficult::MEDIUM) << "training always plays medium";
    menu.SelectMode(GameMode::TOWER);
    EXPECT_EQ(menu.Continue(), ModeMenuState::Next::TowerMenu);

    menu.SelectMode(GameMode::TOURNAMENT);
    menu.mCurrentDifficult = GameDifficult::HARD;
    EXPECT_EQ(menu.Continue(), ModeMenuState::Next::SelectFighter) << "no bracket: pick the fighter that joins";
    ASSERT_TRUE(TournamentManager::I()->JoinTournament(ConfigDataManager::configFighter()->records[0].name));
    EXPECT_EQ(menu.Continue(), ModeMenuState::Next::TournamentMenu);
    // The bracket was joined at HARD, so continuing at EASY does not match it and the player is
    // asked about a reset first. Selecting the mode again below drops the EASY choice.
    menu.mCurrentDifficult = GameDifficult::EASY;
    EXPECT_EQ(menu.Continue(), ModeMenuState::Next::AskResetTournament);
    menu.SelectMode(GameMode::TOURNAMENT);
    EXPECT_EQ(menu.mCurrentDifficult, GameDifficult::HARD) << "reselecting takes the running bracket's difficulty";
}

}  // namespace
