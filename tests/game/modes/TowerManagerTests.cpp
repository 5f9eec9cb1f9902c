/*
 * Tests the tower ladder: which stage may be fought, how a stage's enemies follow one another in a
 * single battle, what the claim pays, and how progress survives restarts and damaged records. A
 * fixture puts a six-stage table into TowerManager and loads it over an in-memory profile; Fight()
 * drives GameManager through a battle, and ClaimReward() then collects the prize. Restart() resets
 * the singletons and loads again from the kept files and progress string, so pointers taken
 * earlier must be fetched anew. The last test builds managers of its own to read a record before
 * the table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "battle/BattleResult.h"
#include "data/ConfigDataManager.h"
#include "modes/GameManager.h"
#include "modes/TowerManager.h"
#include "save/DataManager.h"
#include "save/SaveGameManager.h"
#include "save/SaveProfile.h"
#include "save/SaveRecord.h"
#include "game/modes/TrackingRecorder.h"
#include "services/TrackingManager.h"
#include "support/WorldFixture.h"

using namespace kestrix;

namespace {

std::string Name(int id) { return ConfigDataManager::configFighter()->records[static_cast<size_t>(id)].name; }

/// A roster fighter the fresh progress record does not hold.
std::string LockedFighter() {
    for (const auto& f : ConfigDataManager::configFighter()->records) {
        if (!DataManager::I()->IsUnlockCharacter(f.name)) return f.name;
    }
    return "";
}

// The reward's braces read as diamonds, zeni, fighter name: {0, 30, ""} pays 30 zeni.
TowerConfigData Stage(std::vector<std::string> enemies, TowerReward reward, int require = 0) {
    TowerConfigData s;
    s.Enemies = std::move(enemies);
    s.Reward = std::move(reward);
    s.NumFighterRequire = require;
    s.Difficult = GameDifficult::MEDIUM;
    return s;
}

// The tower and progress records on an in-memory profile; Restart() is the next run.
class TowerTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_TRUE(ConfigDataManager::LoadAll());
        // Stage s holds one enemy, fighter s + 1, and pays s + 1 diamonds, so a wrong stage shows
        // up as a wrong number. Stage 2, for example, has fighter 3 and 3 diamonds.
        for (int s = 0; s < 6; ++s) table.Record.push_back(Stage({Name(s + 1)}, {s + 1, 0, ""}));
        Start();
    }
    void Start() {
        DataManager::I()->LoadSaveGameData();
        tower = TowerManager::I();
        // The table goes in before Load(), so that a loaded stage number is judged against these
        // stages. A test that edits `table` later has to assign it again or call Restart().
        tower->Config = table;
        tower->RegisterSaveData();
        SaveGameManager::I()->Load(true, true);
    }
    void Restart() {
        // Both the files and the progress string are copied out before the world and the
        // singletons go, and are put into the new profile before Start() reads it.
        auto files = SaveProfile::Current().memoryFiles;
        const std::string progress = SaveProfile::Current().Prefs().GetString(DataManager::kSaveKey);
        world.reset();
        engine::ResetAllSingletons();
        world = std::make_unique<engine::World>();
        SaveProfile::Current().memoryFiles = files;
        if (!progress.empty()) SaveProfile::Current().Prefs().SetString(DataManager::kSaveKey, progress);
        Start();
    }
    /// Fights the current stage through GameManager's tower steps: every enemy beaten, or
    /// the player down after `beaten` of them. Returns the fighters the player met.
    std::vector<int> Fight(bool win, int beaten = 0) {
        GameManager* game = GameManager::I();
        game->gameMode = GameMode::TOWER;
        tower->StartFightTower();
        game->PrepareTowerEnemy();
        std::vector<int> met{game->npc};
        // A win ignores `beaten` and goes on until OnOpponentDown() reports that no enemy is left.
        // In a lost battle against 4, 7, 2 with beaten = 1, the loop runs once and the result is
        // {4, 7}; with beaten = 0 it is the first enemy alone.
        for (int i = 0; win || i < beaten; ++i) {
            if (!game->OnOpponentDown()) break;
            int32_t fighter = -1, ai = -1;
            // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that
            // returns void.
            EXPECT_TRUE(game->NextOpponent(fighter, ai));
            met.push_back(fighter);
        }
        BattleResult result;
        result.ended = true;
        result.playerWon = win;
        game->OnBattleFinished(result);
        return met;
    }
    TowerConfig table;
    TowerManager* tower = nullptr;
};

TEST_F(TowerTest, AStageAsksForItsFightersAndThereMustBeAStageLeft) {
    DataManager* data = DataManager::I();
    auto& unlocked = data->saveData.unlockCharacter;
    unlocked.clear();
    for (int i = 0; i < 9; ++i) unlocked.push_back(Name(i));
    table.Record[2].NumFighterRequire = 10;
    tower->Config = table;
    tower->mSaveGameData.CurrentTower = 2;
    EXPECT_EQ(tower->GetNumFighterRequire(2), 10);
    // Nine unlocked fighters against the ten that stage 2 asks for; the tenth is enough, so the
    // requirement is met at equality.
    EXPECT_FALSE(tower->CanFightCurrentStage());
    unlocked.push_back(Name(9));
    EXPECT_TRUE(tower->CanFightCurrentStage());

    // All stages cleared: nothing left to fight, whatever the collection.
    tower->mSaveGameData.CurrentTower = tower->MaxStage();
    EXPECT_FALSE(tower->CanFightCurrentStage());
    EXPECT_EQ(tower->GetNumFighterRequire(tower->MaxStage()), 0);
    EXPECT_EQ(tower->GetNumFighterRequire(-1), 0);
}

TEST_F(TowerTest, AllEnemiesOfAStageAreFoughtInOneBattleBeforeTheRewardOpens) {
    const std::vector<int> enemies = {4, 7, 2};
    table.Record[0] = Stage({Name(4), Name(7), Name(2)}, {0, 30, ""});
    tower->Config = table;

    // Down after the second enemy: nothing to claim, nothing saved, the stage starts over.
    const auto savedBefore = SaveProfile::Current().memoryFiles;
    EXPECT_EQ(Fight(false, 1), (std::vector<int>{4, 7}));
    EXPECT_FALSE(tower->CanClaimReward());
    EXPECT_EQ(tower->ClaimReward().Coin, 0);
    EXPECT_EQ(tower->CurrentStage(), 0);
    EXPECT_EQ(SaveProfile::Current().memoryFiles, savedBefore);

    EXPECT_EQ(Fight(true), enemies);
    EXPECT_TRUE(tower->CanClaimReward());
    EXPECT_EQ(GameManager::I()->npc, 2);
    EXPECT_EQ(tower->ClaimReward().Coin, 30);
}

// A reward pays one kind, with diamonds first: {7, 40, prize} gives 7 diamonds, and neither the
// zeni nor the fighter arrives. A fighter already owned is not listed twice, and a name off the
// roster pays nothing, yet the stage counts as cleared in both cases.
TEST_F(TowerTest, EachRewardKindIsPaidOnceAndTheStageStaysCleared) {
    const std::string prize = LockedFighter();
    ASSERT_FALSE(prize.empty());
    const std::string owned = DataManager::I()->saveData.unlockCharacter.front();
    struct Case {
        const char* what;
        TowerReward reward;
        int diamonds, zeni;
        std::string unlocked;  ///< newly listed fighter; "" for none
        TowerRewardKind kind;  ///< of the returned reward
        std::string message;
    } cases[] = {
        {"diamonds first",
         {7, 40, prize},
         7,
         0,
         "",
         TowerRewardKind::Diamond,
         "You have get 7 diamond as tower 1 reward!!"},
        {"zeni only", {0, 40, ""}, 0, 40, "", TowerRewardKind::Coin, "You have get 40 zeni as tower 1 reward!!"},
        {"locked fighter",
         {0, 0, prize},
         0,
         0,
         prize,
         TowerRewardKind::Fighter,
         "You have unlocked " + prize + " as tower 1 reward!!"},
        {"owned fighter",
         {0, 0, owned},
         0,
         0,
         "",
         TowerRewardKind::Fighter,
         "You have unlocked " + owned + " as tower 1 reward!!"},
        {"fighter off the roster", {0, 0, "NoSuchFighter"}, 0, 0, "", TowerRewardKind::None, ""},
        {"nothing", {0, 0, ""}, 0, 0, "", TowerRewardKind::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both stores are emptied so that Restart() begins the case as a fresh install. The table
        // is changed before Restart() as well, because Start() hands it to the manager.
        SaveProfile::Current().memoryFiles.clear();
        SaveProfile::Current().Prefs().DeleteKey(DataManager::kSaveKey);
        table.Record[0] = Stage({Name(3)}, c.reward);
        Restart();
        DataManager* data = DataManager::I();
        const auto before = data->saveData;
        Fight(true);
        const TowerReward paid = tower->ClaimReward();
        EXPECT_EQ(KindOf(paid), c.kind);
        EXPECT_EQ(TowerManager::ClaimMessage(paid, tower->CurrentStage()), c.message);
        EXPECT_EQ(tower->CurrentStage(), 1);
        // Runs again after Restart(), so it asks for DataManager anew instead of using `data`,
        // which belongs to the earlier run. `before` is a copy and stays valid.
        auto check = [&] {
            const auto& now = DataManager::I()->saveData;
            EXPECT_EQ(now.diamond - before.diamond, c.diamonds);
            EXPECT_EQ(now.vire - before.vire, c.zeni);
            auto expected = before.unlockCharacter;
            if (!c.unlocked.empty()) expected.push_back(c.unlocked);
            EXPECT_EQ(now.unlockCharacter, expected);
        };
        check();
        // Claimed once: a second claim, in this run or the next, pays nothing.
        EXPECT_EQ(KindOf(tower->ClaimReward()), TowerRewardKind::None);
        check();
        Restart();
        EXPECT_EQ(tower->CurrentStage(), 1);
        EXPECT_EQ(KindOf(tower->ClaimReward()), TowerRewardKind::None);
        check();
    }
}

TEST_F(TowerTest, TheClaimNamesTheStageJustClearedAndEveryStepIsReported) {
    std::vector<std::string> seen;
    RecordTrackingInto(seen);

    // Stages count from 0 in the record and the events, but from 1 in the message. Clearing index
    // 4 pays 4 + 1 = 5 diamonds and moves the stage to 5, and that new value is the tower number
    // the player reads. The loss comes first and leaves the stage at 4.
    tower->mSaveGameData.CurrentTower = 4;
    Fight(false);
    Fight(true);
    const TowerReward paid = tower->ClaimReward();
    EXPECT_EQ(paid.Diamond, 5);
    EXPECT_EQ(tower->CurrentStage(), 5);
    EXPECT_EQ(TowerManager::ClaimMessage(paid, tower->CurrentStage()), "You have get 5 diamond as tower 5 reward!!");
    EXPECT_EQ(seen, (std::vector<std::string>{"PLAY_TOWER Stage=4", "LOSE_TOWER stage=4", "PLAY_TOWER Stage=4",
                                              "WIN_TOWER stage=4"}));
}

TEST_F(TowerTest, ProgressAndTheBadgeResumeAfterARestart) {
    for (int s = 0; s < 2; ++s) {
        Fight(true);
        tower->ClaimReward();
    }
    tower->SetShowedNotify(true);
    const std::string saved = tower->GetData();
    EXPECT_EQ(saved, R"({"CurrentTower":2,"ShowedNotify":true})");
    Restart();
    EXPECT_EQ(tower->GetData(), saved);
    EXPECT_EQ(tower->CurrentStage(), 2);
    EXPECT_TRUE(tower->ShowedNotify());
    tower->StartFightTower();
    EXPECT_EQ(tower->GetEnemyIndex(), 3);

    // The badge alone is saved too.
    tower->SetShowedNotify(false);
    Restart();
    EXPECT_FALSE(tower->ShowedNotify());
    EXPECT_EQ(tower->CurrentStage(), 2);

    // The last stage cleared: at the top, nothing more to fight or claim.
    tower->mSaveGameData.CurrentTower = tower->MaxStage() - 1;
    Fight(true);
    tower->ClaimReward();
    Restart();
    EXPECT_EQ(tower->CurrentStage(), tower->MaxStage());
    EXPECT_FALSE(tower->CanFightCurrentStage());
    // Above the top there is no enemy: npc is -1, the first OnOpponentDown() returns false, and
    // the reported win neither opens a reward nor moves the stage.
    EXPECT_EQ(Fight(true), std::vector<int>{-1});
    EXPECT_EQ(KindOf(tower->ClaimReward()), TowerRewardKind::None);
    EXPECT_EQ(tower->CurrentStage(), tower->MaxStage());
}

TEST_F(TowerTest, DamagedRecordsFallBackToAStageInsideTheTable) {
    // Numbers beyond the table are cut to its ends: 7 and 2147483647 become 6, -1 becomes 0. A
    // stage given as text or as a fraction counts as 0. The badge is kept when the stage is cut: 7
    // with the badge on becomes 6 with the badge still on.
    struct Case {
        const char* text;
        int stage;
        bool badge;
    } cases[] = {
        {"", 0, false},
        {R"({"CurrentTower":3,"ShowedNotify":true})", 3, true},
        {R"({"CurrentTower":6})", 6, false},  // every stage cleared
        {R"({"CurrentTower":7,"ShowedNotify":true})", 6, true},
        {R"({"CurrentTower":2147483647})", 6, false},
        {R"({"CurrentTower":-1})", 0, false},
        {R"({"CurrentTower":-2147483648,"ShowedNotify":true})", 0, true},
        {R"({"CurrentTower":"3"})", 0, false},
        {R"({"CurrentTower":2.5})", 0, false},
        {R"({"ShowedNotify":2})", 0, false},
        {"[1,2]", 0, false},
        {"not json", 0, false},
    };
    // The same manager takes each row in turn, so a record must also replace what the one before
    // it left. The row with stage 6 and no badge key follows one with the badge on, and still has
    // to end with it off.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        tower->SetData(c.text);
        EXPECT_EQ(tower->CurrentStage(), c.stage);
        EXPECT_EQ(tower->ShowedNotify(), c.badge);
        tower->StartFightTower();
        const int enemy = tower->GetEnemyIndex();
        EXPECT_EQ(enemy, c.stage < 6 ? c.stage + 1 : -1);
        EXPECT_EQ(tower->GetReward(tower->CurrentStage()).Diamond, c.stage < 6 ? c.stage + 1 : 0);
    }
}

TEST_F(TowerTest, AtBootTheStageIsCheckedOnceTheTableIsLoaded) {
    // The save is read before the table: a stage past the end of no table yet is kept...
    TowerManager fresh;
    fresh.SetData(R"({"CurrentTower":12})");
    EXPECT_EQ(fresh.CurrentStage(), 12);
    fresh.SetData(R"({"CurrentTower":-4})");
    EXPECT_EQ(fresh.CurrentStage(), 0);
    ASSERT_TRUE(fresh.Init());
    // With fewer than 12 stages in the shipped table, the `kept` case below would be cut back just
    // like `past`.
    ASSERT_GT(fresh.MaxStage(), 12);

    // ...and judged by the shipped table when it loads.
    TowerManager kept;
    kept.SetData(R"({"CurrentTower":12})");
    ASSERT_TRUE(kept.Init());
    EXPECT_EQ(kept.CurrentStage(), 12);
    TowerManager past;
    past.SetData(R"({"CurrentTower":100000})");
    ASSERT_TRUE(past.Init());
    EXPECT_EQ(past.CurrentStage(), past.MaxStage());
    EXPECT_EQ(past.GetEnemyIndex(), -1);
}

}  // namespace
