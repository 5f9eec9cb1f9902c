/*
 * Drives matches through the mode managers without menus: choosing fighters, map and AI profile,
 * applying the start, handing in a result, paying for it, and entering the tower or tournament as
 * the command line does. The tests work on shared singletons: Play() and Finish() write the mode,
 * difficulty and fighters into GameManager, the result sits in BattleContext, and MatchRewards
 * pays into DataManager's balances. A payment test applies the start, hands in the result and only
 * then claims. Mode and tower amounts are read from the config tables, so they follow a change
 * there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "data/ConfigDataManager.h"
#include "engine/runtime/Services.h"
#include "modes/DirectPlay.h"
#include "modes/GameDataManager.h"
#include "modes/GameManager.h"
#include "modes/MatchRewards.h"
#include "modes/TournamentManager.h"
#include "modes/TowerManager.h"
#include "save/DataManager.h"
#include "save/SaveGameManager.h"
#include "support/WorldFixture.h"

using namespace kestrix;

namespace {

// The game flow on an in-memory profile booted like the game's (records registered and loaded).
class MatchStartTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_TRUE(ConfigDataManager::LoadAll());
        BootSaveData(false);
        game = GameManager::I();
        data = DataManager::I();
    }
    [[nodiscard]] const std::vector<ConfigFighterRecord>& Roster() const {
        return ConfigDataManager::configFighter()->records;
    }
    // The roster index doubles as the fighter id used for player and npc. A name that is not on
    // the roster gives -1.
    int Id(const std::string& name) const {
        for (size_t i = 0; i < Roster().size(); ++i)
            if (Roster()[i].name == name) return static_cast<int>(i);
        return -1;
    }
    // The difficulty an AI profile id belongs to; -1 when no profile has it.
    static int ProfileDifficulty(int id) {
        // The four levels run in GameDifficult's order, from 0 for EASY to 3 for HELL, so callers
        // can compare the result with a cast difficulty.
        for (int d = 0; d < 4; ++d) {
            for (const auto& p : ConfigDataManager::configAI()->GetAiLevel(d))
                if (p.id == id) return d;
        }
        return -1;
    }
    // Sets the four choices and lets ChooseMatch() fill in the rest. A player or npc of -1 leaves
    // that fighter to the mode. The map is not a parameter, so a test that fixes it has to write
    // game->map itself.
    void Play(GameMode mode, GameDifficult d, int player, int npc, FixedChoices fixed = {}) {
        game->gameMode = mode;
        game->gameDifficult = d;
        game->player = player;
        game->npc = npc;
        game->ChooseMatch(fixed);
    }
    GameManager* game = nullptr;
    DataManager* data = nullptr;
};

TEST_F(MatchStartTest, RandomChoicesFollowEachModesRules) {
    const auto unlocked = game->GetUnlockedFighter();
    // The opponent below is the first unlocked fighter, so at least one more is needed or no
    // random player would be left to draw.
    ASSERT_GE(unlocked.size(), 2u);
    const int count = static_cast<int>(Roster().size());
    const int maps = static_cast<int>(ConfigDataManager::configBattleMap()->records.size());
    std::set<int> arcadeOpponents;
    // Odd passes ask for a random player with -1 and even passes with the roster size, thirty of
    // each. The arcade opponents are collected over all sixty for the spread checks after the
    // loop.
    for (int i = 0; i < 60; ++i) {
        // Versus: a random player is an unlocked fighter other than the chosen opponent ("count" means random too).
        Play(GameMode::VERSUS, GameDifficult::HARD, i % 2 ? -1 : count, unlocked[0]);
        EXPECT_NE(game->player, unlocked[0]);
        EXPECT_TRUE(std::count(unlocked.begin(), unlocked.end(), game->player) == 1) << game->player;
        EXPECT_EQ(game->npc, unlocked[0]);
        EXPECT_EQ(ProfileDifficulty(game->enemyAILv), 2);
        EXPECT_GE(game->map, 0);
        EXPECT_LT(game->map, maps);
        // Arcade draws its own opponent over any chosen one: never coming soon, never the player, locked allowed.
        Play(GameMode::ARCADE, GameDifficult::EASY, 0, 1);
        EXPECT_NE(game->npc, 0);
        EXPECT_NE(Roster()[static_cast<size_t>(game->npc)].price_type, CurrencyType::COMMING_SOON);
        EXPECT_EQ(ProfileDifficulty(game->enemyAILv), 0);
        arcadeOpponents.insert(game->npc);
    }
    EXPECT_GT(arcadeOpponents.size(), 5u);
    EXPECT_TRUE(std::any_of(arcadeOpponents.begin(), arcadeOpponents.end(), [&](int id) {
        return !data->IsUnlockCharacter(Roster()[static_cast<size_t>(id)].name);
    })) << "locked fighters are opponents too";

    // A fixed opponent and map stay; arcade then draws only the AI profile.
    Play(GameMode::ARCADE, GameDifficult::HELL, 0, 7, FixedChoices{true, true});
    // Play() cannot pass a map, so 2 is written between two identical calls, and the second must
    // leave it alone.
    game->map = 2;
    Play(GameMode::ARCADE, GameDifficult::HELL, 0, 7, FixedChoices{true, true});
    EXPECT_EQ(game->npc, 7);
    EXPECT_EQ(game->map, 2);
    EXPECT_EQ(ProfileDifficulty(game->enemyAILv), 3);

    // Training keeps the opponent and the AI profile as they were.
    game->enemyAILv = 5;
    Play(GameMode::TRANING, GameDifficult::MEDIUM, 0, 4);
    EXPECT_EQ(game->npc, 4);
    EXPECT_EQ(game->enemyAILv, 5);
}

TEST_F(MatchStartTest, TournamentAndTowerTakeTheirOwnOpponents) {
    game->gameDifficult = GameDifficult::MEDIUM;
    TournamentManager* tournament = TournamentManager::I();
    ASSERT_TRUE(tournament->JoinTournament(Roster()[0].name));
    // The -1 names no opponent; the bracket's own pairing has to fill it in.
    Play(GameMode::TOURNAMENT, GameDifficult::MEDIUM, tournament->GetPlayerFighterIndex(), -1);
    EXPECT_EQ(game->npc, tournament->GetEnemyIndex());
    // The profile follows the tournament's AI level, which can differ from the chosen difficulty
    // as the rounds go on.
    EXPECT_EQ(ProfileDifficulty(game->enemyAILv), static_cast<int>(tournament->GetAILevel()));

    TowerManager* tower = TowerManager::I();
    // Stage 4 is used below, so the table needs at least five stages.
    ASSERT_GT(tower->MaxStage(), 4);
    tower->mSaveGameData.CurrentTower = 4;
    tower->StartFightTower();
    // The EASY passed here must not decide the AI profile: that comes from the stage's own
    // difficulty, and the opponent from the first name in its list.
    Play(GameMode::TOWER, GameDifficult::EASY, 0, -1);
    EXPECT_EQ(game->npc, Id(tower->Config.Record[4].Enemies[0]));
    EXPECT_EQ(ProfileDifficulty(game->enemyAILv), static_cast<int>(tower->GetCurrentDifficult(4)));
}

TEST_F(MatchStartTest, StartingAMatchRecordsTheFighterAndSpendsATrialOnALockedOne) {
    // Takes the first locked fighter; the loop stops as soon as the index is no longer negative.
    int locked = -1;
    for (size_t i = 0; i < Roster().size() && locked < 0; ++i)
        if (!data->IsUnlockCharacter(Roster()[i].name)) locked = static_cast<int>(i);
    ASSERT_GE(locked, 0);
    const int unlocked = game->GetUnlockedFighter().front();
    auto trials = [] { return GameDataManager::I()->mSaveData->TrialTimeRemain; };

    game->player = unlocked;
    game->ApplyMatchStart();
    EXPECT_EQ(data->saveData.lastHeroChoose(), unlocked);
    // Read just before the locked start, so the drop of one belongs to that start alone.
    const int before = trials();
    game->player = locked;
    game->ApplyMatchStart();
    EXPECT_EQ(data->saveData.lastHeroChooseStored, locked);
    EXPECT_EQ(trials(), before - 1);
}

// The result screens' payments, as the menus and the headless run make them.
class MatchRewardTest : public MatchStartTest {
protected:
    // Plays a match from start to result without a battle, always fighter 0 against fighter 1. The
    // defeated list and isWin are written after ApplyMatchStart(), so nothing the start resets can
    // undo them, and before OnBattleFinished(), so they are in place when the result is handled.
    void Finish(GameMode mode, GameDifficult d, bool won, int defeated = 0, bool perfect = false) {
        game->gameMode = mode;
        game->gameDifficult = d;
        game->player = 0;
        game->npc = 1;
        game->ApplyMatchStart();
        game->arcadeLastEnemy.assign(static_cast<size_t>(defeated), 3);
        game->isWin = won;
        BattleResult& r = BattleContext::Current().result;
        // The result object is shared between matches, so it is emptied first; a field not set
        // below would otherwise keep the previous match's value.
        r = BattleResult{};
        r.ended = r.finished = true;
        r.playerWon = won;
        r.perfect = perfect;
        game->OnBattleFinished(r);
    }
    int Reward(GameMode mode, GameDifficult d) {
        return ConfigDataManager::configGameMode()->GetRecord(GameManager::GetModeID(d, mode))->reward;
    }
};

TEST_F(MatchRewardTest, EachModePaysItsRewardOnceWhateverIsPressedTwice) {
    // The zeni column is the whole payment, bonus included: a perfect arcade win is the mode's
    // reward plus 5. Survival follows the number defeated, so one gives half the reward by integer
    // division and four give six times it, even though the first of these matches counts as lost.
    struct Case {
        GameMode mode;
        bool won;
        int defeated;
        bool perfect;
        int zeni;
        const char* what;
    } cases[] = {
        {GameMode::ARCADE, true, 0, false, Reward(GameMode::ARCADE, GameDifficult::HARD), "arcade win"},
        {GameMode::ARCADE, true, 0, true, Reward(GameMode::ARCADE, GameDifficult::HARD) + 5, "perfect win"},
        {GameMode::VERSUS, true, 0, false, Reward(GameMode::VERSUS, GameDifficult::HARD), "versus win"},
        {GameMode::VERSUS, false, 0, false, 0, "versus defeat"},
        {GameMode::SURVIVAL, false, 0, false, 0, "survival beaten by the first"},
        {GameMode::SURVIVAL, false, 1, false, Reward(GameMode::SURVIVAL, GameDifficult::HARD) / 2, "one defeated"},
        {GameMode::SURVIVAL, true, 4, false, 6 * Reward(GameMode::SURVIVAL, GameDifficult::HARD), "survival won"},
        {GameMode::TRANING, true, 0, false, 0, "training"},
    };
    for (const auto& c : cases) {
        Finish(c.mode, GameDifficult::HARD, c.won, c.defeated, c.perfect);
        // Taken after Finish(), so the difference at the end of the pass measures the claims
        // alone.
        const int before = data->vire();
        const RewardOffer offer = MatchRewards::OpenRewardMenu();
        // An offer that cannot be claimed counts as 0, whatever amounts it carries.
        EXPECT_EQ(offer.claimable ? offer.amount + offer.bonus : 0, c.zeni) << c.what;
        EXPECT_EQ(MatchRewards::ClaimReward(1), c.zeni) << c.what;
        EXPECT_EQ(MatchRewards::ClaimReward(1), 0) << c.what << ": paid twice";
        // The headless path must respect the claim already made through the menu's path, or one
        // match would be paid by both.
        EXPECT_EQ(MatchRewards::SettleHeadless(), "") << c.what << ": paid again by the headless run";
        EXPECT_EQ(data->vire(), before + c.zeni) << c.what;
    }
    // A completed video doubles the claim.
    Finish(GameMode::ARCADE, GameDifficult::HARD, true);
    // The argument multiplies the payment. The claim also works here without the reward menu
    // having been opened first.
    EXPECT_EQ(MatchRewards::ClaimReward(2), 2 * Reward(GameMode::ARCADE, GameDifficult::HARD));
}

TEST_F(MatchRewardTest, ASecondPaymentForOneMatchIsCountedWhicheverPathMakesIt) {
    // The counter keeps running across matches, so the checks compare with its starting value
    // instead of 0.
    const int before = MatchRewards::DoublePayments();
    Finish(GameMode::ARCADE, GameDifficult::EASY, true);
    EXPECT_GT(MatchRewards::ClaimReward(1), 0);
    EXPECT_EQ(MatchRewards::DoublePayments(), before);
    // A path that forgot its own guard: the audit sees the second payment.
    game->matchRewardOpen = true;
    // With the flag forced open this claim really pays again. The audit therefore has to count
    // payments for the match itself and cannot lean on the flag.
    EXPECT_GT(MatchRewards::ClaimReward(1), 0);
    EXPECT_EQ(MatchRewards::DoublePayments(), before + 1);
    // The next match starts its count again.
    Finish(GameMode::ARCADE, GameDifficult::EASY, true);
    EXPECT_GT(MatchRewards::ClaimReward(1), 0);
    // The total stays at one more than before: a new match allows one payment again but does not
    // erase the double one already counted.
    EXPECT_EQ(MatchRewards::DoublePayments(), before + 1);
}

TEST_F(MatchRewardTest, ABoosterLastsOneMatch) {
    game->BoostPower = game->BoostHp = game->BoostKi = true;
    game->gameMode = GameMode::ARCADE;
    EXPECT_TRUE(game->MakeBattleRules().boostHp);
    // The match is lost, and the boosters are used up all the same.
    Finish(GameMode::ARCADE, GameDifficult::EASY, false);
    game->gameMode = GameMode::TOURNAMENT;  // the next match skips the booster dialog
    const BattleRules next = game->MakeBattleRules();
    EXPECT_FALSE(next.boostPower || next.boostHp || next.boostKi);
}

TEST_F(MatchRewardTest, TheModesDailyMissionCountsOncePerMatch) {
    struct Case {
        GameMode mode;
        int mission;
    } cases[] = {{GameMode::ARCADE, 2}, {GameMode::VERSUS, 1}, {GameMode::SURVIVAL, 3}};
    for (const auto& c : cases) {
        const int before = data->GetDailyMission(c.mission).number;
        // A lost match counts too, so the mission measures matches played, not won.
        Finish(c.mode, GameDifficult::EASY, false);
        (void)MatchRewards::OpenRewardMenu();
        (void)MatchRewards::OpenRewardMenu();  // shown again after a rebirth
        EXPECT_EQ(data->GetDailyMission(c.mission).number, before + 1) << c.mission;
    }
}

TEST_F(MatchRewardTest, TheRatingPromptComesOnTheFirstFourthSeventhAndTenthWin) {
    std::vector<int> prompts;
    // The prompts come three wins apart. Running to 14 passes win 13, where the next would fall,
    // and shows that none comes after the tenth.
    for (int win = 1; win <= 14; ++win) {
        Finish(GameMode::VERSUS, GameDifficult::EASY, true);
        (void)MatchRewards::OpenRewardMenu();
        (void)MatchRewards::OpenRewardMenu();
        // Read after the menu has been opened twice. If each opening moved the counter, the
        // prompts would land on other wins.
        if (game->ratingPromptDue) prompts.push_back(win);
    }
    EXPECT_EQ(prompts, (std::vector<int>{1, 4, 7, 10}));
    EXPECT_EQ(data->saveData.ratingCounter, 12);
}

TEST_F(MatchRewardTest, RebirthCostsFiveDiamondsOrAWatchedVideo) {
    Finish(GameMode::ARCADE, GameDifficult::EASY, false);
    EXPECT_TRUE(MatchRewards::CanReborn());
    // One diamond under the price: the rebirth is refused and the 4 stay untouched. With exactly 5
    // it succeeds and leaves 0.
    data->saveData.diamond = 4;
    EXPECT_EQ(MatchRewards::RebornWithDiamonds(), MatchRewards::RebornOutcome::NotEnoughDiamonds);
    EXPECT_EQ(data->diamond(), 4);
    data->saveData.diamond = 5;
    EXPECT_EQ(MatchRewards::RebornWithDiamonds(), MatchRewards::RebornOutcome::Revived);
    EXPECT_EQ(data->diamond(), 0);

    const int views = data->saveData.rewardVideoView;
    // None means the video ran to its end. The balance is 0 by now, so this rebirth cannot have
    // been paid in diamonds.
    EXPECT_EQ(MatchRewards::RebornVideoEnded(AdsVideoEndError::None), MatchRewards::RebornOutcome::Revived);
    EXPECT_EQ(data->saveData.rewardVideoView, views + 1);
    EXPECT_EQ(MatchRewards::RebornVideoEnded(AdsVideoEndError::UserCancel), MatchRewards::RebornOutcome::Left);
    EXPECT_EQ(game->defaultMenu, MenuId::SelectModeMenu) << "an unwatched video leaves as the main-menu button";
    EXPECT_EQ(MatchRewards::ClaimReward(1), 0) << "a left match pays nothing later";
}

TEST_F(MatchRewardTest, TournamentResultsGoIntoTheBracketOnce) {
    game->gameDifficult = GameDifficult::MEDIUM;
    TournamentManager* tournament = TournamentManager::I();
    ASSERT_TRUE(tournament->JoinTournament(Roster()[0].name));
    Finish(GameMode::TOURNAMENT, GameDifficult::MEDIUM, true);
    // The win is in the bracket as soon as the battle is finished; no menu call was needed to
    // advance the round.
    EXPECT_EQ(tournament->GetRound(), 1);
    EXPECT_EQ(game->defaultMenu, MenuId::TournamentMainMenu);
    Finish(GameMode::TOURNAMENT, GameDifficult::MEDIUM, false);
    // The second press must find the loss already entered and add nothing to the results.
    MatchRewards::LeaveTournamentMatch();
    MatchRewards::LeaveTournamentMatch();
    // Round 4 means that no match is left, not that the player won: four rounds take sixteen
    // fighters down to one. IsPlayerAlive() tells the two endings apart.
    EXPECT_EQ(tournament->GetRound(), 4);
    EXPECT_FALSE(tournament->IsPlayerAlive());
    EXPECT_EQ(tournament->mSaveData.ResultList.size(), 8u + 4u + 2u + 1u) << "the loss decided every open match";
    MatchRewards::QuitTournament();
    EXPECT_FALSE(tournament->IsOnTournament());

    // Leaving a match from the pause menu loses it.
    ASSERT_TRUE(tournament->JoinTournament(Roster()[0].name));
    game->gameMode = GameMode::TOURNAMENT;
    // No result is handed in after this start, so the loss has to come from leaving alone.
    game->ApplyMatchStart();
    MatchRewards::LeaveFromPause();
    EXPECT_FALSE(tournament->IsPlayerAlive());
}

TEST_F(MatchRewardTest, TowerClaimPaysOnceAfterTheLastEnemy) {
    TowerManager* tower = TowerManager::I();
    tower->mSaveGameData.CurrentTower = 0;
    tower->StartFightTower();
    // Starting at 1 makes one call fewer than there are enemies, so the last one still stands. A
    // stage of three gets two wins here.
    for (size_t i = 1; i < tower->Config.Record[0].Enemies.size(); ++i) tower->DoneBattleEnemy(true);
    EXPECT_EQ(MatchRewards::ClaimTower().Coin + MatchRewards::ClaimTower().Diamond, 0) << "not won yet";
    // A stage may pay in either currency, so both balances are summed and compared with the sum of
    // both rewards.
    const int before = data->vire() + data->diamond();
    Finish(GameMode::TOWER, GameDifficult::EASY, true);
    EXPECT_NE(MatchRewards::SettleHeadless(), "");
    EXPECT_EQ(MatchRewards::SettleHeadless(), "");
    // Indexed by 0 and not by the current stage, which has moved on to 1 once the stage is
    // settled.
    const TowerReward r = tower->Config.Record[0].Reward;
    EXPECT_EQ(data->vire() + data->diamond(), before + r.Coin + r.Diamond);
    EXPECT_EQ(tower->CurrentStage(), 1);
    EXPECT_EQ(game->defaultMenu, MenuId::TowerModeMainMenu);
}

TEST_F(MatchStartTest, TheCommandLinesTowerStageFollowsTheTowersRules) {
    TowerManager* tower = TowerManager::I();
    // The table may not have been read yet, in which case MaxStage() is not above 0 and Init() has
    // to load it.
    ASSERT_TRUE(tower->MaxStage() > 0 || tower->Init());
    const int have = data->GetNumUnlockedCharacter();
    int needsMore = -1;
    for (int s = 0; s < tower->MaxStage() && needsMore < 0; ++s)
        if (tower->GetNumFighterRequire(s) > have) needsMore = s;
    // Stage 0 must be open to the starting profile, because the first cases expect to fight it
    // without any exemption.
    ASSERT_GE(needsMore, 1);
    // An asked stage of -1 means the one the tower stands at. An in-memory run lifts both the
    // stage order and the fighter requirement, so stage 3 can be fought from stage 0. It does not
    // lift the table's end: a stage number equal to MaxStage() is refused even then.
    struct Case {
        int saved;
        int asked;
        bool inMemory;
        bool ok;
        const char* error;
    } cases[] = {
        {0, -1, false, true, ""},
        {0, 0, false, true, ""},
        {0, 3, false, false, "tower: stage 3 cannot be fought: the tower stands at stage 0"},
        {0, 3, true, true, ""},
        {needsMore, -1, false, false, "unlocked fighters (you have"},
        {needsMore, -1, true, true, ""},
        {0, tower->MaxStage(), true, false, "tower: no stage"},
        {tower->MaxStage(), -1, false, false, "tower: every stage is cleared"},
    };
    for (const auto& c : cases) {
        tower->mSaveGameData.CurrentTower = c.saved;
        BattleSetup setup;
        setup.mode = GameMode::TOWER;
        setup.towerStage = c.asked;
        std::string error;
        // The first choice tells whether a difficulty was named, the second whether the run is in
        // memory.
        EXPECT_EQ(EnterModeDirectly(setup, DirectPlayChoices{false, c.inMemory}, error), c.ok)
            << c.saved << " " << c.asked << " " << error;
        // Looks for a part of the message only, so the text around it can change without breaking
        // the case.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(tower->CurrentStage(), c.saved) << "only the battle moves the tower";
    }
}

TEST_F(MatchStartTest, TheCommandLinesTournamentWalksTheSavedBracket) {
    TournamentManager* tournament = TournamentManager::I();
    BattleSetup setup;
    setup.mode = GameMode::TOURNAMENT;
    setup.player = 3;
    setup.npc = 9;
    setup.difficulty = GameDifficult::MEDIUM;
    std::string error;
    ASSERT_TRUE(EnterModeDirectly(setup, DirectPlayChoices{true, false}, error)) << error;
    ASSERT_TRUE(tournament->IsOnTournament());
    EXPECT_EQ(tournament->GetPlayerFighterIndex(), 3);
    EXPECT_EQ(setup.npc, -1) << "the bracket names the opponent";
    // A copy, because the checks after the next entry need the names as they were first drawn.
    const auto bracket = tournament->mSaveData.FighterListIndex;

    // The bracket holds over another fighter, and over the difficulty when none is named.
    BattleSetup again = setup;
    again.player = 5;
    again.difficulty = GameDifficult::HELL;
    // The setup is passed by reference and corrected in place: player 5 goes back to 3 and HELL
    // back to MEDIUM, as the saved bracket has them.
    ASSERT_TRUE(EnterModeDirectly(again, DirectPlayChoices{false, false}, error));
    EXPECT_EQ(again.player, 3);
    EXPECT_EQ(again.difficulty, GameDifficult::MEDIUM);
    EXPECT_EQ(tournament->mSaveData.FighterListIndex, bracket);

    // A named other difficulty starts again, as the mode menu's reset question answered yes.
    again.player = 5;
    again.difficulty = GameDifficult::HELL;
    ASSERT_TRUE(EnterModeDirectly(again, DirectPlayChoices{true, false}, error));
    EXPECT_EQ(tournament->CurrentDifficult(), GameDifficult::HELL);
    EXPECT_EQ(again.player, 5);

    // A champion's bracket is claimed before the next one starts; a beaten one is quit.
    for (int round = 0; round < 4; ++round) tournament->PlayerEndGame(true);
    // The four wins just played cover all four rounds, which makes the player champion.
    ASSERT_TRUE(tournament->CanClaimReward());
    const int diamonds = data->diamond();
    BattleSetup next = again;
    ASSERT_TRUE(EnterModeDirectly(next, DirectPlayChoices{false, false}, error));
    // This was a HELL bracket, whose prize is either the reward fighter or diamonds, so either one
    // proves that the claim was made.
    EXPECT_TRUE(data->diamond() > diamonds || data->IsUnlockCharacter(TournamentManager::sFighterRewardName));
    EXPECT_EQ(tournament->GetRound(), 0);
    tournament->PlayerEndGame(false);
    // The beaten bracket has nothing to claim. Entering must still replace it, which the living
    // player and round 0 show.
    ASSERT_TRUE(EnterModeDirectly(next, DirectPlayChoices{false, false}, error));
    EXPECT_TRUE(tournament->IsPlayerAlive());
    EXPECT_EQ(tournament->GetRound(), 0);
}

}  // namespace
