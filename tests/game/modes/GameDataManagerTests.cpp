/*
 * Tests the daily record: trial count, ad count, tutorial step and close-up switch. Each test
 * loads a record from text at a fixed UTC time, acts on it and then looks at both the fields and
 * whether a save reached the in-memory profile. Resetting the instance and loading again stands
 * for a new start of the game.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "engine/platform/Clock.h"
#include "data/ConfigDataManager.h"
#include "modes/GameDataManager.h"
#include "modes/GameManager.h"
#include "save/SaveGameManager.h"
#include "save/SaveProfile.h"
#include "support/WorldFixture.h"

using namespace kestrix;

namespace {

int64_t Utc(const char* text) {
    int64_t utc = 0;
    std::optional<int32_t> offset;
    std::string error;
    EXPECT_TRUE(engine::ParseClockTime(text, utc, offset, error)) << error;
    return utc;
}

// The record on an in-memory profile, at a fixed UTC time.
class GameDataManagerTest : public test::WorldFixture {
protected:
    // Declared before the scoped clock, which is built from it; members are initialised in the
    // order they are declared.
    std::shared_ptr<engine::FixedClock> clock = std::make_shared<engine::FixedClock>(Utc("2027-03-01T10:00:00Z"), 0);
    engine::ScopedClock scoped{clock};

    // Registers the record and then loads it, as a start does. Empty text means there is no
    // earlier record.
    GameDataManager* Started(const std::string& saved = "") {
        GameDataManager* g = GameDataManager::I();
        g->RegisterSaveData();
        g->SetData(saved);
        return g;
    }
    bool SaveWritten() { return SaveProfile::Current().memoryFiles.count(SaveGameManager::MANDATORY_SAVE_NAME) > 0; }
    // Empties the profile so that a later SaveWritten tells only of saves made since.
    void ForgetSave() { SaveProfile::Current().memoryFiles.clear(); }
};

TEST_F(GameDataManagerTest, NewRecordStartsTodaysTrials) {
    GameDataManager* g = Started();
    // 31 + 28 + 1 = 60, counted from 1 for 1 January.
    EXPECT_EQ(g->mSaveData->LastPlayDay, 60);  // 1 March 2027
    EXPECT_EQ(g->mSaveData->TrialTimeRemain, 1);
    EXPECT_TRUE(g->mNeedUpdateTrailCount);
    EXPECT_TRUE(g->IsCutsceneOn());
    EXPECT_EQ(g->mSaveData->TrackingStep, -1);
    EXPECT_FALSE(SaveWritten());  // the new day waits for the next save
    // Compares the full text, so the order and spelling of the members are part of the saved
    // format.
    EXPECT_EQ(g->GetData(),
              R"({"LastPlayDay":60,"PlayDay":0,"AdsCount":0,"ShowControlTutorial":false,"ShowControlPopup":false,)"
              R"("IsCutsceneOn":true,"TrialTimeRemain":1,"TrackingStep":-1})");
}

TEST_F(GameDataManagerTest, TheRemoteAllowanceOnANewDay) {
    // The results fit adding v - 1 to the one trial a new day already gives: 3 leads to 1 + 2 = 3,
    // and 0 to 1 - 1 = 0. Values beyond 32 bits stop at the limits and do not wrap, so 2^40 stays
    // a large positive count. A trial is available only above zero.
    struct Case {
        int64_t trailPerDay;
        int32_t left;
        bool available;
    } cases[] = {
        {3, 3, true},
        {1, 1, true},
        {0, 0, false},
        {-2, -2, false},
        {1LL << 40, INT32_MAX, true},
        {INT64_MIN, INT32_MIN + 1, false},  // v - 1 stops at the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trailPerDay);
        // Gives each case a new record; otherwise the allowance of the case before would still be
        // in it.
        GameDataManager::ResetInstanceForTests();
        GameDataManager* g = Started();
        g->SetRemoteTrailPerDay(c.trailPerDay);
        g->RemoteConfigDone();
        EXPECT_EQ(g->mSaveData->TrialTimeRemain, c.left);
        EXPECT_EQ(g->IsTrialAvailable(), c.available);
    }
}

TEST_F(GameDataManagerTest, ATrialUsedBeforeTheFetchStillLeavesTheDaysTotal) {
    GameDataManager* g = Started();
    g->UseTrial("Tarn");
    EXPECT_EQ(g->mSaveData->TrialTimeRemain, 0);
    EXPECT_TRUE(SaveWritten());  // saved at once
    g->SetRemoteTrailPerDay(2);
    g->RemoteConfigDone();
    // Two for the day less the one used: 0 + (2 - 1) = 1. Setting the count to 2 would have
    // allowed three in all.
    EXPECT_EQ(g->mSaveData->TrialTimeRemain, 1);
}

TEST_F(GameDataManagerTest, NoResetOnTheSameDayOfTheYearEvenInAnotherYear) {
    GameDataManager* g = Started();
    g->UseTrial("Tarn");
    const std::string saved = g->GetData();
    for (const char* when : {"2027-03-01T23:59:59Z", "2028-02-29T10:00:00Z"}) {  // day 60 both
        SCOPED_TRACE(when);
        clock->Set(Utc(when));
        GameDataManager::ResetInstanceForTests();
        GameDataManager* again = Started(saved);
        EXPECT_FALSE(again->mNeedUpdateTrailCount);
        // Has no effect, because the allowance is added only when the start found a new day.
        again->SetRemoteTrailPerDay(5);
        again->RemoteConfigDone();
        EXPECT_EQ(again->mSaveData->TrialTimeRemain, 0);
    }
    clock->Set(Utc("2027-03-02T00:00:01Z"));
    GameDataManager::ResetInstanceForTests();
    // Day 61 differs from the stored 60, so the count starts again at 1.
    EXPECT_EQ(Started(saved)->mSaveData->TrialTimeRemain, 1);
}

TEST_F(GameDataManagerTest, TrackingStepOnlyGoesUpAndOnlyThenSaves) {
    GameDataManager* g = Started();
    g->TrackingStep(2);
    EXPECT_TRUE(SaveWritten());
    ForgetSave();
    // A lower step and an equal one both leave the record alone and write nothing.
    g->TrackingStep(1);
    g->TrackingStep(2);
    EXPECT_EQ(g->mSaveData->TrackingStep, 2);
    EXPECT_FALSE(SaveWritten());
    g->WatchAds("TRAIL");
    EXPECT_EQ(g->mSaveData->AdsCount, 1);
    EXPECT_TRUE(SaveWritten());
}

TEST_F(GameDataManagerTest, CloseUpsSwitchedOffWithoutASaveAreBackOnNextStart) {
    // The tables are loaded because this test also builds battle rules.
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    GameDataManager* g = Started();
    g->SetIsCutsceneOn(false);
    EXPECT_FALSE(GameManager::I()->MakeBattleRules().closeUpOn);
    EXPECT_FALSE(SaveWritten());
    GameDataManager::ResetInstanceForTests();
    // Nothing was written, so the new start has no record to load and takes the default, which is
    // on.
    EXPECT_TRUE(Started()->IsCutsceneOn());
    EXPECT_TRUE(GameManager::I()->MakeBattleRules().closeUpOn);
}

TEST_F(GameDataManagerTest, MistypedRecordKeepsDefaultsForTheBadMembers) {
    // The stored day is today's, so no daily reset takes place and the 1 below comes from the
    // member's default. The valid ad count beside it is still read.
    GameDataManager* g = Started(R"({"LastPlayDay":60,"TrialTimeRemain":"three","AdsCount":4})");
    EXPECT_EQ(g->mSaveData->TrialTimeRemain, 1);
    EXPECT_EQ(g->mSaveData->AdsCount, 4);
}

}  // namespace
