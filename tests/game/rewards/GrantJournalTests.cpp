#include <gtest/gtest.h>

#include "game/save/SaveFixture.h"
#include "modes/DailyRewardManager.h"
#include "modes/GameManager.h"
#include "save/DataManager.h"
#include "save/GrantJournal.h"

namespace kestrix {
namespace {

// A game whose saves live in a data dir; Boot() is one start of it, Restart()+Boot() the next.
class GrantJournalTest : public test::SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        Boot();
    }
    void TearDown() override {
        GrantJournal::SetStopForTests(GrantJournal::Stop::None);
        SaveFixture::TearDown();
    }
    void Boot() {
        DataManager::I()->Init(nullptr);
        GameManager::I()->Init(nullptr);
    }
    void NextRun() {
        GrantJournal::SetStopForTests(GrantJournal::Stop::None);
        Restart();
        Boot();
    }
    static GameSaveData& Save() { return DataManager::I()->saveData; }
    static GrantPayload Zeni(int n) {
        GrantPayload p;
        p.zeni = n;
        return p;
    }
};

TEST_F(GrantJournalTest, PaysOnceAndLeavesNothingPending) {
    const int before = Save().vire;
    EXPECT_EQ(GrantJournal::I()->Grant("spin:1", Zeni(30)), GrantResult::Paid);
    EXPECT_EQ(GrantJournal::I()->Grant("spin:1", Zeni(30)), GrantResult::AlreadyGranted);
    EXPECT_EQ(Save().vire, before + 30);
    EXPECT_TRUE(GrantJournal::I()->mSaveData.Pending.empty());
    NextRun();
    EXPECT_EQ(Save().vire, before + 30);
    EXPECT_TRUE(GrantJournal::I()->IsGranted("spin:1"));
    EXPECT_EQ(GrantJournal::I()->Grant("spin:1", Zeni(30)), GrantResult::AlreadyGranted);
    EXPECT_EQ(Save().vire, before + 30);
}

// A crash after each step: the next start pays exactly once, never twice, never not at all.
TEST_F(GrantJournalTest, CrashBetweenStepsPaysExactlyOnce) {
    for (GrantJournal::Stop stop : {GrantJournal::Stop::AfterRecord, GrantJournal::Stop::AfterPay}) {
        SCOPED_TRACE(static_cast<int>(stop));
        const int zeni = Save().vire;
        const int diamonds = Save().diamond;
        GrantPayload p = Zeni(10);
        p.diamond = 5;
        p.fighters = {"GOD BLACK RENDO"};
        p.claimTask = 2;
        p.countTasks = {5};
        const std::string key = "task:" + std::to_string(static_cast<int>(stop));
        GrantJournal::SetStopForTests(stop);
        EXPECT_EQ(GrantJournal::I()->Grant(key, p), GrantResult::Paid);
        NextRun();  // the process died where it stopped
        EXPECT_EQ(Save().vire, zeni + 10);
        EXPECT_EQ(Save().diamond, diamonds + 5);
        EXPECT_TRUE(DataManager::I()->IsUnlockCharacter("GOD BLACK RENDO"));
        EXPECT_TRUE(Save().dailyTask[2].isClaimed);
        EXPECT_TRUE(GrantJournal::I()->mSaveData.Pending.empty());
        NextRun();  // and the start after that pays nothing more
        EXPECT_EQ(Save().vire, zeni + 10);
        EXPECT_EQ(Save().diamond, diamonds + 5);
        EXPECT_EQ(GrantJournal::I()->Grant(key, p), GrantResult::AlreadyGranted);
        EXPECT_EQ(Save().vire, zeni + 10);
    }
    int counted = Save().dailyTask[5].number;
    EXPECT_EQ(counted, 2);  // once per grant
}

// Save-file changes made with a grant are written in the same file write as its record.
TEST_F(GrantJournalTest, CallerRecordsTravelWithTheGrant) {
    DailyRewardManager::I()->mData.ClaimedDay = 3;
    GrantJournal::SetStopForTests(GrantJournal::Stop::AfterRecord);
    (void)GrantJournal::I()->Grant("daily:3", Zeni(50));
    const int zeni = Save().vire;
    NextRun();
    EXPECT_EQ(DailyRewardManager::I()->mData.ClaimedDay, 3);
    EXPECT_EQ(Save().vire, zeni + 50);
}

// A prize recorded when the wheel starts is owed: the run dies while it turns, the next start pays it
// plain, once; settled in time it pays the final (doubled) amount instead, once.
TEST_F(GrantJournalTest, RecordedThenSettledOrPaidAtTheNextStart) {
    const int zeni = Save().vire;
    ASSERT_TRUE(GrantJournal::I()->Record("spin:7", Zeni(20)));
    EXPECT_FALSE(GrantJournal::I()->Record("spin:7", Zeni(20)));
    EXPECT_EQ(Save().vire, zeni);
    NextRun();
    EXPECT_EQ(Save().vire, zeni + 20);
    EXPECT_FALSE(GrantJournal::I()->Settle("spin:7"));
    EXPECT_EQ(GrantJournal::I()->Grant("spin:7", Zeni(40)), GrantResult::AlreadyGranted);

    ASSERT_TRUE(GrantJournal::I()->Record("spin:8", Zeni(20)));
    const GrantPayload doubled = Zeni(40);
    EXPECT_TRUE(GrantJournal::I()->Settle("spin:8", &doubled));
    EXPECT_FALSE(GrantJournal::I()->Settle("spin:8", &doubled));
    NextRun();
    EXPECT_EQ(Save().vire, zeni + 60);
}

TEST_F(GrantJournalTest, RefusesAbsurdPayloads) {
    const int zeni = Save().vire;
    GrantPayload bad = Zeni(-5);
    EXPECT_EQ(GrantJournal::I()->Grant("x", bad), GrantResult::Refused);
    EXPECT_EQ(GrantJournal::I()->Grant("y", Zeni(2'000'000'000)), GrantResult::Refused);
    EXPECT_EQ(GrantJournal::I()->Grant("", Zeni(1)), GrantResult::Refused);
    EXPECT_EQ(Save().vire, zeni);
    EXPECT_FALSE(GrantJournal::I()->IsGranted("x"));
}

// Old keys are forgotten beyond the kept count, but never one still pending.
TEST_F(GrantJournalTest, AppliedListStaysBounded) {
    for (size_t i = 0; i < GrantJournal::kAppliedKept + 10; ++i)
        ASSERT_EQ(GrantJournal::I()->Grant("k" + std::to_string(i), Zeni(1)), GrantResult::Paid);
    EXPECT_FALSE(GrantJournal::I()->IsGranted("k0"));
    EXPECT_TRUE(GrantJournal::I()->IsGranted("k" + std::to_string(GrantJournal::kAppliedKept + 9)));
    EXPECT_TRUE(GrantJournal::I()->IsGranted("k10"));
}

}  // namespace
}  // namespace kestrix
