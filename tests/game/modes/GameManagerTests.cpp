/*
 * Runs the mode managers' rules against the loaded config tables: what survival pays and when it
 * ends, how the next enemy is drawn, how a run is reset, and how a tower stage walks its enemy
 * list. Each fixture brings up the world, loads the tables and then takes the manager singleton it
 * works on. The tests write the manager's public fields directly before the call they check, so a
 * new case has to set the fields it depends on.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "data/ConfigDataManager.h"
#include "engine/runtime/Services.h"
#include "modes/GameManager.h"
#include "modes/TowerManager.h"
#include "support/WorldFixture.h"

using namespace kestrix;

namespace {

class GameManagerTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_TRUE(ConfigDataManager::LoadAll());
        game = GameManager::I();
    }
    // GetModeID takes the difficulty first, the reverse of this helper's order. The record is
    // dereferenced unchecked, so the pair must exist in the mode table.
    int Reward(GameMode mode, GameDifficult d) {
        return ConfigDataManager::configGameMode()->GetRecord(GameManager::GetModeID(d, mode))->reward;
    }
    GameManager* game = nullptr;
};

TEST_F(GameManagerTest, SurvivalRewardGrowsWithOpponentsBeaten) {
    game->gameMode = GameMode::SURVIVAL;
    game->gameDifficult = GameDifficult::HARD;
    const int r = Reward(GameMode::SURVIVAL, GameDifficult::HARD);
    // With a reward of 1 the half pay would round down to 0 and look the same as beating nobody.
    ASSERT_GT(r, 1);
    // One win pays half by integer division, so a reward of 25 gives 12; two, three and four wins
    // pay 50, 100 and 150.
    struct Case {
        int beaten;
        int zeni;
    } cases[] = {{0, 0}, {1, r / 2}, {2, 2 * r}, {3, 4 * r}, {4, 6 * r}};
    for (const auto& c : cases) {
        game->arcadeLastEnemy.assign(static_cast<size_t>(c.beaten), 5);
        EXPECT_EQ(game->GetZenieReward(), c.zeni) << c.beaten << " beaten";
    }
    // Four beaten ids are still listed from the last case, and arcade must pay its flat reward
    // regardless.
    game->gameMode = GameMode::ARCADE;
    EXPECT_EQ(game->GetZenieReward(), Reward(GameMode::ARCADE, GameDifficult::HARD));
}

TEST_F(GameManagerTest, SurvivalEndsWhenFourOpponentsAreRecorded) {
    game->gameMode = GameMode::SURVIVAL;
    game->player = 0;
    game->npc = 3;
    // The end check comes before each NextEnemy(), so it sees 0 to 3 recorded here and the fourth
    // only after the loop.
    for (int fallen = 1; fallen <= 4; ++fallen) {
        EXPECT_FALSE(game->CheckEndSurvivalMode()) << fallen;
        int before = game->npc;
        game->NextEnemy();
        EXPECT_EQ(game->arcadeLastEnemy.back(), before);
        EXPECT_EQ(game->defaultMenu, MenuId::PrepareFightMenu);
    }
    EXPECT_TRUE(game->CheckEndSurvivalMode());
}

TEST_F(GameManagerTest, NewEnemyIsNeverComingSoonThePlayerOrAlreadyBeaten) {
    const auto& fighters = ConfigDataManager::configFighter()->records;
    game->player = 2;
    // With 0, 1 and 3 beaten and 2 as the player, a valid draw is 4 or higher.
    game->arcadeLastEnemy = {0, 1, 3};
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        engine::Services::Random().Seed(seed);
        game->RandomNewEnemy();
        // The range checks are fatal because npc indexes the roster just below.
        ASSERT_GE(game->npc, 0);
        ASSERT_LT(game->npc, static_cast<int>(fighters.size()));
        EXPECT_NE(fighters[static_cast<size_t>(game->npc)].price_type, CurrencyType::COMMING_SOON);
        EXPECT_NE(game->npc, 2);
        EXPECT_EQ(std::count(game->arcadeLastEnemy.begin(), game->arcadeLastEnemy.end(), game->npc), 0);
        const ConfigAIRecord* ai = ConfigDataManager::configAI()->GetRecord(game->enemyAILv);
        ASSERT_NE(ai, nullptr);
        EXPECT_EQ(ai->diffcult, static_cast<int>(game->gameDifficult));
    }
}

TEST_F(GameManagerTest, ClearOperationsResetTheRunAndPickTheMenu) {
    struct Case {
        void (*clear)(GameManager&);
        const char* menu;
        bool clearsBonus;
    } cases[] = {{[](GameManager& g) { g.ClearToMenu(); }, "SelectModeMenu", true},
                 {[](GameManager& g) { g.ClearToTowerMenu(); }, "TowerModeMainMenu", true},
                 {[](GameManager& g) { g.ClearToMainMenu(); }, "MainMenu", true},
                 {[](GameManager& g) { g.ClearToTournament(); }, "TournamentMainMenu", false}};
    for (const auto& c : cases) {
        // Dirty values go back in for each case, or a clear that did nothing would pass on the
        // zeros left by the one before.
        game->currentHP = 77;
        game->totalBonus = 5;
        game->arcadeLastEnemy = {4};
        c.clear(*game);
        EXPECT_EQ(game->currentHP, 0) << c.menu;
        EXPECT_STREQ(MenuIdName(game->defaultMenu), c.menu);
        EXPECT_EQ(game->totalBonus, c.clearsBonus ? 0 : 5) << c.menu;
    }
}

class TowerManagerTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_TRUE(ConfigDataManager::LoadAll());
        tower = TowerManager::I();
        const auto& f = ConfigDataManager::configFighter()->records;
        TowerConfigData stage;
        // Roster slots 4, 7 and 2 are out of order, so the expected indices show that the stage's
        // order is followed.
        stage.Enemies = {f[4].name, f[7].name, f[2].name};
        stage.Difficult = GameDifficult::HARD;
        TowerConfigData broken;
        broken.Enemies = {"NoSuchFighter"};
        tower->Config.Record = {stage, broken};
    }
    TowerManager* tower = nullptr;
};

TEST_F(TowerManagerTest, ThreeEnemiesAreFoughtInOrderAndTheLastEndsTheBattle) {
    tower->StartFightTower();
    int expected[] = {4, 7, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tower->GetEnemyIndex(), expected[i]);
        // CheckEndBattle() is already true while the last enemy stands: it marks the final fight,
        // not a won one.
        EXPECT_EQ(tower->CheckEndBattle(), i == 2) << i;
        if (i < 2) tower->DoneBattleEnemy(true);
    }
    tower->DoneBattleEnemy(false);  // a loss changes nothing
    EXPECT_EQ(tower->GetEnemyIndex(), 2);
    tower->DoneBattleEnemy(true);
    EXPECT_EQ(tower->GetEnemyIndex(), -1);
}

TEST_F(TowerManagerTest, BadStagesAndNamesAreReportedNotRead) {
    tower->mSaveGameData.CurrentTower = 1;
    tower->StartFightTower();
    EXPECT_EQ(tower->GetEnemyIndex(), -1);
    EXPECT_EQ(tower->GetCurrentDifficult(0), GameDifficult::HARD);
    EXPECT_EQ(tower->GetCurrentDifficult(2), GameDifficult::HELL);
    EXPECT_EQ(tower->GetCurrentDifficult(-1), GameDifficult::HELL);
    EXPECT_EQ(tower->GetReward(9).Diamond, 0);
}

TEST_F(TowerManagerTest, ShippedTableLoadsWithRosterEnemies) {
    // A separate instance, since the fixture overwrote the singleton's table.
    TowerManager fresh;
    ASSERT_TRUE(fresh.Init());
    ASSERT_GT(fresh.MaxStage(), 0);
    for (int s = 0; s < fresh.MaxStage(); ++s) {
        fresh.mSaveGameData.CurrentTower = s;
        fresh.StartFightTower();
        EXPECT_GE(fresh.GetEnemyIndex(), 0) << "stage " << s;
    }
}

}  // namespace
