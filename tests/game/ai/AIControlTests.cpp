/*
 * Tests when a delayed change comes due, how alerts are raised and cleared, and how the AI picks
 * its task. Each test gets a new AIControl from SetUp. The timing tests hand a delay to
 * ExecuteState, step the world by 0.01 s and watch isChangingState drop, while the others call the
 * alert, task and rate methods directly without stepping. The tutorial test also switches a rule
 * in the shared BattleContext.
 */
#include <gtest/gtest.h>

#include "ai/AIControl.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "battle/BattleContext.h"
#include "support/WorldFixture.h"

using namespace kestrix;

namespace {

// The delayed change counted in 0.05 s ticks of game time, on a bare AIControl
// (without a fighter the change itself does nothing; isChangingState shows when it fires).
class AIDelayedChangeTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ai = engine::GameObject::Create("AI")->AddComponent<AIControl>();
        Step(1);
    }
    // Hundredths of a second until the pending change fires (-1 if not within `limit`).
    int FireTime(int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            Step(1, 0.01);
            if (!ai->isChangingState) return i;
        }
        return -1;
    }
    AIControl* ai = nullptr;
};

TEST_F(AIDelayedChangeTest, ChangeFiresOnTheFirstTickPastItsDelay) {
    struct Case {
        float delay;
        int ticks;  // 0.05 s ticks until the countdown goes negative
    } cases[] = {{0.0f, 1}, {0.05f, 2}, {0.1f, 3}, {0.52f, 11}};
    // All cases run on the same component, which works because each change has fired and left
    // mCurrentDelay below zero before the next is asked for. For 0.1 s the ticks leave 0.05, 0 and
    // then -0.05, so the third one fires.
    for (const auto& c : cases) {
        ai->ExecuteState(StateID::NullStateID, 0, c.delay);
        EXPECT_TRUE(ai->isChangingState);
        int t = FireTime();
        EXPECT_GE(t, c.ticks * 5) << c.delay;
        EXPECT_LE(t, c.ticks * 5 + 2) << c.delay;
        EXPECT_LT(ai->mCurrentDelay, 0.0f);
    }
}

TEST_F(AIDelayedChangeTest, ACancelledChangeLeavesItsRemainderForTheNext) {
    ai->ExecuteState(StateID::NullStateID, 0, 0.33f);
    // Eleven steps reach 0.11 s, past the second tick and short of the third, so 0.33 - 2 * 0.05
    // leaves 0.23.
    Step(11, 0.01);  // two ticks counted
    ai->ForceStopTask();
    EXPECT_FALSE(ai->isChangingState);
    EXPECT_NEAR(ai->mCurrentDelay, 0.23f, 1e-4);
    Step(50, 0.01);
    EXPECT_FALSE(ai->isChangingState);                // the cancelled routine never fires
    ai->ExecuteState(StateID::NullStateID, 0, 0.5f);  // counts down the 0.23 s left, not 0.5 s
    int t = FireTime();
    // Four ticks take 0.23 down to 0.03 and the fifth goes below zero, at about 25 hundredths. A
    // fresh 0.5 s would need at least 50.
    EXPECT_GE(t, 25);
    EXPECT_LE(t, 27);
}

TEST_F(AIDelayedChangeTest, TicksFollowGameTime) {
    ai->ExecuteState(StateID::NullStateID, 0, 0.1f);
    engine::Time::SetTimeScale(0.0f);
    Step(100, 0.01);
    EXPECT_TRUE(ai->isChangingState);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_GT(FireTime(), 0);
}

TEST_F(AIDelayedChangeTest, AlertsMapThePlayersStatesAndClearTogether) {
    ai->Alert(StateID::AtkComboStateID);
    ai->Alert(StateID::SuperMoveStateID);
    ai->Alert(StateID::NormalMoveStateID);
    ai->Alert(StateID::CounterStateID);
    ai->Alert(StateID::DashStateID);  // not an alert
    ai->AlertUltimateMove();
    EXPECT_TRUE(ai->alertAtkCombo && ai->alertAtkStrong && ai->alertNormalMove && ai->alertCounter &&
                ai->alertUltimateMove);
    ai->ResetAlertData();
    EXPECT_FALSE(ai->alertAtkCombo || ai->alertAtkStrong || ai->alertNormalMove || ai->alertCounter ||
                 ai->alertUltimateMove);
}

TEST_F(AIDelayedChangeTest, TutorialMatchNeverPicksTheStrongAttack) {
    ai->aiParam.atk_combo_rate = 0;
    ai->aiParam.atk_strong_rate = 100;
    BattleContext::Current().rules.isTutorialMatch = true;
    // With the strong rate at 100 and the combo rate at 0, the tutorial rule alone can lead to
    // WantToAtk here.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ai->ChooseMeleeTask(), TaskIndex::WantToAtk);
    ai->ForceChangeTask(TaskIndex::WantToStrongAtk);
    EXPECT_EQ(ai->currentTask, TaskIndex::WantToAtk);
    BattleContext::Current().rules.isTutorialMatch = false;
    EXPECT_EQ(ai->ChooseMeleeTask(), TaskIndex::WantToStrongAtk);
    ai->ForceChangeTask(TaskIndex::WantToStrongAtk);
    EXPECT_EQ(ai->currentTask, TaskIndex::WantToStrongAtk);
}

TEST_F(AIDelayedChangeTest, RateTestPassesAtTheRatesShare) {
    int passes = 0;
    for (int i = 0; i < 4000; ++i) passes += ai->WillActive(25) ? 1 : 0;
    // The standard deviation over 4000 rolls at 25% is about 0.007, so a margin of 0.03 leaves
    // room for more than four of them.
    EXPECT_NEAR(passes / 4000.0, 0.25, 0.03);
    for (int i = 0; i < 200; ++i) {
        EXPECT_FALSE(ai->WillActive(0));
        EXPECT_TRUE(ai->WillActive(100));
    }
}

}  // namespace
