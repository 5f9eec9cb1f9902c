/*
 * Exercises the sixteen-fighter tournament: drawing a bracket, simulating its rounds,
 * surrendering, claiming the champion's prize and repairing a damaged save. A bracket is stored as
 * sixteen names, a round number and one flat list of results, where 1 means the first of a pair
 * won and 0 the second; the three have to agree. Most tests build such a record with Bracket(),
 * load it through Use() and then call the manager. Restart() resets the singletons and loads the
 * profile again, which shows what was really saved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/Singleton.h"
#include "engine/runtime/Services.h"
#include "data/ConfigDataManager.h"
#include "modes/GameManager.h"
#include "modes/TournamentManager.h"
#include "save/DataManager.h"
#include "save/SaveGameManager.h"
#include "save/SaveProfile.h"
#include "save/SaveRecord.h"
#include "game/modes/TrackingRecorder.h"
#include "services/TrackingManager.h"
#include "support/WorldFixture.h"

using namespace kestrix;

namespace {

using Data = TournamentManager::SaveGameData;

// Top fighters are marked *; the player (Rendo) is last.
const std::vector<std::string> kBracket = {"Boss4*", "Jexa",   "Oru",    "Boss8*", "Kurdane*", "Nyxa*",
                                           "Thessa", "Gorran", "Vask*",  "Miro",   "Ilune",    "Dro*",
                                           "Sirel",  "Kovack", "Hollis", "Rendo"};

// Strips the marks from its own copy, so kBracket keeps them for the reader while the manager gets
// plain roster names.
std::vector<std::string> Names(std::vector<std::string> v) {
    for (auto& n : v) n.erase(std::remove(n.begin(), n.end(), '*'), n.end());
    return v;
}

// A name off the roster gives -1, so a check for 0 or more doubles as a roster check.
int Id(const std::string& name) {
    const auto& r = ConfigDataManager::configFighter()->records;
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// The tournament and progress records on an in-memory profile; Restart() is the next run.
class TournamentTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_TRUE(ConfigDataManager::LoadAll());
        Start();
    }
    // The records are set up before Load(), so that they are known when the profile is read. The
    // manager pointer is fetched here because Restart() leaves the old one dangling.
    void Start() {
        DataManager::I()->LoadSaveGameData();
        t = TournamentManager::I();
        t->RegisterSaveData();
        SaveGameManager::I()->Load(true, true);
    }
    void Restart() {
        // Copied by value, since the in-memory files have to survive the reset. They go back once
        // the new world exists and before Start() reads them; without that the next run would find
        // no save.
        auto files = SaveProfile::Current().memoryFiles;
        world.reset();
        engine::ResetAllSingletons();
        world = std::make_unique<engine::World>();
        SaveProfile::Current().memoryFiles = files;
        Start();
    }
    // Goes through the saved text, so SetData() checks and repairs the record as it would on
    // loading. Assigning mSaveData directly would skip that.
    void Use(const Data& d) { t->SetData(SavedRecordText(d)); }
    // Nothing here checks that round and results fit together, and the damaged cases rely on it. A
    // sound record has 0 results in round 0, 8 in round 1 and 15 in round 4.
    static Data Bracket(int round = 0, std::vector<int32_t> results = {}) {
        Data d;
        d.FighterListIndex = Names(kBracket);
        d.Round = round;
        d.ResultList = std::move(results);
        return d;
    }
    TournamentManager* t = nullptr;
};

TEST_F(TournamentTest, TheTablesNameRosterFighters) {
    std::set<std::string> top(TournamentManager::sTopFighter.begin(), TournamentManager::sTopFighter.end());
    // The set drops repeated names, so this counts distinct fighters.
    EXPECT_EQ(top.size(), 17u);
    for (const auto& name : top) EXPECT_GE(Id(name), 0) << name;
    EXPECT_GE(Id(TournamentManager::sFighterRewardName), 0);
}

TEST_F(TournamentTest, JoiningDrawsFifteenDistinctOpponentsAndSaves) {
    // Joining takes its difficulty from GameManager, so it has to be set first.
    GameManager::I()->gameDifficult = GameDifficult::HARD;
    ASSERT_TRUE(t->JoinTournament("Jexa"));
    // A reference into the live record, which is why a copy is taken before the refused join.
    const auto& slots = t->mSaveData.FighterListIndex;
    ASSERT_EQ(slots.size(), 16u);
    EXPECT_EQ(slots[15], "Jexa");
    EXPECT_EQ(std::set<std::string>(slots.begin(), slots.end()).size(), 16u);
    for (const auto& name : slots) {
        ASSERT_GE(Id(name), 0) << name;
        EXPECT_NE(ConfigDataManager::configFighter()->records[static_cast<size_t>(Id(name))].price_type,
                  CurrencyType::COMMING_SOON)
            << name;
    }
    EXPECT_EQ(t->GetRound(), 0);
    EXPECT_EQ(t->CurrentDifficult(), GameDifficult::HARD);
    EXPECT_EQ(t->GetPlayerFighterIndex(), Id("Jexa"));
    // The player holds slot 15, and pairs are neighbouring slots, so the first opponent is in slot
    // 14.
    EXPECT_EQ(t->GetEnemyIndex(), Id(slots[14]));
    EXPECT_TRUE(t->IsPlayerAlive());
    // The list for round 1 is made of round 0's winners, and there are none yet.
    EXPECT_FALSE(t->GetFighterListAtRound(1).has_value());

    // A name off the roster is refused and the running bracket stays.
    const auto before = slots;
    EXPECT_FALSE(t->JoinTournament("Nobody"));
    EXPECT_EQ(t->mSaveData.FighterListIndex, before);

    Restart();
    EXPECT_EQ(t->mSaveData.FighterListIndex, before);
}

TEST_F(TournamentTest, AWinSimulatesTheRoundTopFightersBeatTheRest) {
    Use(Bracket());
    t->PlayerEndGame(true);
    ASSERT_EQ(t->GetRound(), 1);
    const auto& r = t->mSaveData.ResultList;
    ASSERT_EQ(r.size(), 8u);
    // Result i decides slots 2i and 2i + 1: result 4 is Vask in slot 8 against Miro in slot 9, and
    // 1 means the first won. Pairs 2, 3 and 6 match two top fighters or two ordinary ones, so the
    // rule for top fighters does not settle them and they are not checked.
    EXPECT_EQ(r[0], 1);  // Boss4 over Jexa
    EXPECT_EQ(r[1], 0);  // Boss8 over Oru
    EXPECT_EQ(r[4], 1);  // Vask over Miro
    EXPECT_EQ(r[5], 0);  // Dro over Ilune
    EXPECT_EQ(r[7], 0);  // the player
    auto list = t->GetFighterListAtRound(1);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 8u);
    EXPECT_EQ((*list)[0], "Boss4");
    EXPECT_EQ((*list)[1], "Boss8");
    EXPECT_EQ(list->back(), "Rendo");
    // Eight are left with the player last, in slot 7, so the opponent is in slot 6.
    EXPECT_EQ(t->GetEnemyIndex(), Id((*list)[6]));

    for (int round = 2; round <= 4; ++round) {
        t->PlayerEndGame(true);
        EXPECT_EQ(t->GetRound(), round);
        // Each round halves the field: 4, 2 and 1 fighters for rounds 2, 3 and 4.
        EXPECT_EQ(t->GetFighterListAtRound(round)->size(), static_cast<size_t>(16 >> round));
    }
    // The rounds add 8, 4, 2 and 1 results.
    EXPECT_EQ(t->mSaveData.ResultList.size(), 15u);
    EXPECT_EQ(*t->GetFighterListAtRound(4), std::vector<std::string>{"Rendo"});
    EXPECT_TRUE(t->IsPlayerAlive());
    EXPECT_TRUE(t->CanClaimReward());
    t->PlayerEndGame(true);  // nothing left to play
    EXPECT_EQ(t->mSaveData.ResultList.size(), 15u);
}

TEST_F(TournamentTest, TwoTopFightersPairedEitherMayWin) {
    std::set<int32_t> seen;
    // Stops once both outcomes have been seen. If the odds are even, forty equal results in a row
    // are practically impossible, so a failure points at the draw and not at bad luck.
    for (int i = 0; i < 40 && seen.size() < 2; ++i) {
        Use(Bracket());
        t->PlayerEndGame(true);
        seen.insert(t->mSaveData.ResultList[2]);  // Kurdane against Nyxa
    }
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1}));
}

TEST_F(TournamentTest, ALossInRoundZeroHandsEveryOpenMatchToTheFirstOfItsPair) {
    Use(Bracket());
    t->PlayerEndGame(false);
    EXPECT_EQ(t->GetRound(), 4);
    // The player is second in the pair, so a 1 is a loss there as well. With 1 everywhere slot 0
    // wins each round, which makes Boss4 the champion.
    EXPECT_EQ(t->mSaveData.ResultList, std::vector<int32_t>(15, 1));
    EXPECT_EQ(*t->GetFighterListAtRound(4), std::vector<std::string>{"Boss4"});
    auto second = t->GetFighterListAtRound(1);
    EXPECT_EQ(std::count(second->begin(), second->end(), "Rendo"), 0);
    EXPECT_FALSE(t->IsPlayerAlive());
    EXPECT_FALSE(t->CanClaimReward());
    EXPECT_EQ(t->GetEnemyIndex(), -1);
    EXPECT_EQ(t->ClaimReward().kind, TournamentClaim::Kind::None);
    // The loss is saved: the next run does not give the match back.
    Restart();
    EXPECT_EQ(t->GetRound(), 4);
    EXPECT_FALSE(t->IsPlayerAlive());
}

TEST_F(TournamentTest, ALossLaterKeepsTheDecidedResults) {
    Use(Bracket());
    t->PlayerEndGame(true);
    const auto first = t->mSaveData.ResultList;
    t->PlayerEndGame(false);
    ASSERT_EQ(t->mSaveData.ResultList.size(), 15u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), t->mSaveData.ResultList.begin()));
    // Round 0 fills results 0 to 7 and round 1 fills 8 to 11, so 11 is the last pair, where the
    // player sits second and loses by a 1.
    EXPECT_EQ(t->mSaveData.ResultList[11], 1);  // the player's round-1 match
}

TEST_F(TournamentTest, SurrenderEndsTheBracketKeepsTheFlagsAndSaves) {
    // Eight zeros let the second of each pair through, which keeps the player, in slot 15, in the
    // running.
    Data d = Bracket(1, std::vector<int32_t>(8, 0));
    d.IsFirstWinMode = {false, true, false, false};
    Use(d);
    t->Surrender();
    EXPECT_FALSE(t->IsOnTournament());
    EXPECT_FALSE(t->GetFighterListAtRound(0).has_value());
    EXPECT_EQ(t->GetEnemyIndex(), -1);
    Restart();
    EXPECT_FALSE(t->IsOnTournament());
    // The flags belong to the profile and not to one bracket, so they have to outlive the
    // surrender.
    EXPECT_EQ(t->mSaveData.IsFirstWinMode, (std::vector<bool>{false, true, false, false}));
}

TEST_F(TournamentTest, LossSurrenderAndClaimReportTheirEvents) {
    std::vector<std::string> seen;
    RecordTrackingInto(seen);

    Use(Bracket(1, std::vector<int32_t>(8, 0)));
    t->PlayerEndGame(false);
    t->Surrender();
    t->Surrender();  // no bracket left: nothing to report
    Data champion = Bracket(4, std::vector<int32_t>(15, 0));
    champion.CurrentDifficult = GameDifficult::MEDIUM;
    Use(champion);
    t->ClaimReward();
    // The first loss is reported with the round it happened in, but it also closes the bracket at
    // round 4, so the surrender after it says 4. The claim gives two events: the win, then the
    // same round-4 line that ending a bracket reports.
    EXPECT_EQ(seen, (std::vector<std::string>{"TOURNAMENT_LOSE Round=1", "TOURNAMENT_LOSE Round=4",
                                              "TOURNAMENT_WIN Difficult=MEDIUM", "TOURNAMENT_LOSE Round=4"}));
}

TEST_F(TournamentTest, AChampionIsPaidByDifficultyOnceAndThenTheSecondColumn) {
    struct Case {
        GameDifficult d;
        bool prizeUnlocked;
        TournamentClaim::Kind kind;
        int first, again;  // paid now, paid by the next champion at this difficulty
    } cases[] = {
        {GameDifficult::EASY, false, TournamentClaim::Kind::Coin, 25, 5},
        {GameDifficult::MEDIUM, false, TournamentClaim::Kind::Coin, 50, 8},
        {GameDifficult::HARD, false, TournamentClaim::Kind::Diamond, 50, 5},
        {GameDifficult::HELL, true, TournamentClaim::Kind::Diamond, 100, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.d));
        // All flags start unset, so the first pass is paid from the full column and the second
        // from the smaller one: 50 and then 5 diamonds for HARD.
        t->mSaveData.IsFirstWinMode.assign(4, false);
        for (int paid : {c.first, c.again}) {
            // Fetched again on each pass, because Restart() resets the singletons at the end of
            // the one before.
            DataManager* data = DataManager::I();
            // A HELL champion gets diamonds only when the prize fighter is already owned. The
            // unlock comes before the balances are read, so it cannot show up in the differences
            // below.
            if (c.prizeUnlocked) {
                data->UnlockNewCharacter(CurrencyType::ADS, 0, "Boss2");
                ASSERT_TRUE(data->IsUnlockCharacter("Boss2"));
            }
            Data d = Bracket(4, std::vector<int32_t>(15, 0));
            d.CurrentDifficult = c.d;
            // Carries the flags into the new record, so the second champion is known to have won
            // this difficulty before.
            d.IsFirstWinMode = t->mSaveData.IsFirstWinMode;
            Use(d);
            const int zeni = data->vire();
            const int diamonds = data->diamond();
            TournamentClaim claim = t->ClaimReward();
            EXPECT_EQ(claim.kind, c.kind);
            EXPECT_EQ(claim.amount, paid);
            const bool coin = c.kind == TournamentClaim::Kind::Coin;
            // Both balances are checked on every pass, so a prize paid in the wrong currency, or
            // in both, would fail.
            EXPECT_EQ(data->vire() - zeni, coin ? paid : 0);
            EXPECT_EQ(data->diamond() - diamonds, coin ? 0 : paid);
            EXPECT_EQ(claim.message, "You have win " + std::to_string(paid) + (coin ? " Coin!!" : " Diamond!!"));
            EXPECT_FALSE(t->IsOnTournament());
            // Claimed once: nothing more to pay, in this run or the next.
            EXPECT_EQ(t->ClaimReward().kind, TournamentClaim::Kind::None);
            Restart();
            EXPECT_FALSE(t->IsOnTournament());
            // Read after the restart, so the flag must have been saved along with the end of the
            // bracket.
            EXPECT_TRUE(t->mSaveData.IsFirstWinMode[static_cast<size_t>(c.d)]);
        }
    }
}

TEST_F(TournamentTest, AHellChampionWinsThePrizeFighterWhileItIsLocked) {
    DataManager* data = DataManager::I();
    ASSERT_FALSE(data->IsUnlockCharacter("Boss2"));
    Data d = Bracket(4, std::vector<int32_t>(15, 0));
    d.CurrentDifficult = GameDifficult::HELL;
    Use(d);
    const int diamonds = data->diamond();
    TournamentClaim claim = t->ClaimReward();
    EXPECT_EQ(claim.kind, TournamentClaim::Kind::Fighter);
    EXPECT_EQ(claim.message, "You have win Great Fighter Vyrn4!!");
    EXPECT_TRUE(data->IsUnlockCharacter("Boss2"));
    // The fighter takes the place of the diamonds and is not given on top of them.
    EXPECT_EQ(data->diamond(), diamonds);
    EXPECT_FALSE(t->IsOnTournament());
    // The diamonds' full column is still ahead.
    EXPECT_EQ(t->GetDiamondReward(GameDifficult::HELL), 100);
}

TEST_F(TournamentTest, ASavedBracketResumesAtTheSameRoundAndOpponent) {
    GameManager::I()->gameDifficult = GameDifficult::MEDIUM;
    ASSERT_TRUE(t->JoinTournament("Rendo"));
    t->PlayerEndGame(true);
    t->PlayerEndGame(true);
    // A copy, because the restart destroys the manager that holds the original.
    const Data before = t->mSaveData;
    const int enemy = t->GetEnemyIndex();
    Restart();
    // Comparing the whole record as text also catches a change in a field that the checks below do
    // not name.
    EXPECT_EQ(t->GetData(), SavedRecordText(before));
    EXPECT_EQ(t->GetRound(), 2);
    EXPECT_EQ(t->GetEnemyIndex(), enemy);
    EXPECT_EQ(t->CurrentDifficult(), GameDifficult::MEDIUM);
    EXPECT_TRUE(t->IsPlayerAlive());
    // The restart reset GameManager too, so the difficulty is set again before the AI level is
    // asked for.
    GameManager::I()->gameDifficult = GameDifficult::MEDIUM;
    // By round 2 the opponents of a MEDIUM tournament play one step harder.
    EXPECT_EQ(t->GetAILevel(), GameDifficult::HARD);
}

TEST_F(TournamentTest, ADamagedRecordFallsBackToASoundBracket) {
    std::vector<int32_t> lostRound0(8, 0);
    // Result 7 is the player's own pair, slots 14 and 15, so a 1 there is a loss. A bracket still
    // open at round 1 cannot follow from it.
    lostRound0[7] = 1;
    // The last three fields say what is left after loading. A bad list of names ends the bracket;
    // a round or results that do not fit restart it at round 0 with the same names; an unknown
    // difficulty is replaced and the progress kept. A finished bracket is sound and stays as it
    // is.
    struct Case {
        const char* what;
        Data data;
        bool running;
        int round;
        size_t results;
    } cases[] = {
        {"fifteen names",
         [] {
             Data d = Bracket();
             d.FighterListIndex.pop_back();
             return d;
         }(),
         false, 0, 0},
        {"a name off the roster",
         [] {
             Data d = Bracket();
             d.FighterListIndex[3] = "Nobody";
             return d;
         }(),
         false, 0, 0},
        {"a name twice",
         [] {
             Data d = Bracket();
             d.FighterListIndex[3] = "Jexa";
             return d;
         }(),
         false, 0, 0},
        {"results short of the round", Bracket(1, {0, 1, 0}), true, 0, 0},
        {"results past the round", Bracket(0, std::vector<int32_t>(8, 0)), true, 0, 0},
        {"round past the end", Bracket(9, std::vector<int32_t>(15, 0)), true, 0, 0},
        {"negative round", Bracket(-1), true, 0, 0},
        {"a result neither 0 nor 1", Bracket(1, {0, 0, 0, 7, 0, 0, 0, 0}), true, 0, 0},
        {"playing on after a loss", Bracket(1, lostRound0), true, 0, 0},
        {"unknown difficulty",
         [] {
             Data d = Bracket(1, std::vector<int32_t>(8, 0));
             d.CurrentDifficult = static_cast<GameDifficult>(9);
             return d;
         }(),
         true, 1, 8},
        {"a finished bracket", Bracket(4, std::vector<int32_t>(15, 1)), true, 4, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.data);
        EXPECT_EQ(t->IsOnTournament(), c.running);
        EXPECT_EQ(t->GetRound(), c.round);
        EXPECT_EQ(t->mSaveData.ResultList.size(), c.results);
        EXPECT_EQ(t->mSaveData.IsFirstWinMode.size(), 4u);
        EXPECT_GE(static_cast<int>(t->CurrentDifficult()), 0);
        EXPECT_LE(static_cast<int>(t->CurrentDifficult()), 3);
        if (c.running) {
            // The kept round must have its list of fighters, which needs the results of all the
            // rounds before it.
            EXPECT_TRUE(t->GetFighterListAtRound(t->GetRound()).has_value());
            EXPECT_EQ(t->GetPlayerFighterIndex(), Id("Rendo"));
        }
        // Every rule runs on what was kept.
        (void)t->GetEnemyIndex();
        (void)t->GetAILevel();
        // Also reached with no bracket and with a finished one, so it has to cope with having no
        // match to decide.
        t->PlayerEndGame(true);
    }
    Data longFlags = Bracket();
    longFlags.IsFirstWinMode = {true, false, true, false, true, true};
    Use(longFlags);
    // There is one flag for each of the four difficulties; the surplus is cut and the first four
    // keep their values.
    EXPECT_EQ(t->mSaveData.IsFirstWinMode, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
