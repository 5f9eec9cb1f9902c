#include "game/fighters/FighterFixture.h"

#include "ai/AIControl.h"

namespace kestrix::test {
namespace {

class AIWinPoseTest : public FighterFixture {};

// A delayed change asked for before the win comes due after it: the winner keeps its pose.
TEST_F(AIWinPoseTest, ADelayedChangeDueAfterTheWinIsDropped) {
    struct Case {
        StateID id;
        int combo;
        float delay;
    } cases[] = {{StateID::AtkComboStateID, 0, 0.1f},
                 {StateID::CounterStateID, 0, 0.3f},
                 {StateID::DashStateID, 0, 0.0f}};
    for (const Case& c : cases) {
        auto* p = MakePlayer(Levels("Rendo", 1), {-40, 25, 0});
        auto* n = MakeNpc(Levels("Jexa", 1), {0, 25, 0}, true);
        Start(p, n);
        AIControl* ai = n->aiControl.Get();
        ai->ExecuteState(c.id, c.combo, c.delay);
        n->OnWin();
        ASSERT_EQ(n->currentState, n->winState.get());
        for (int i = 0; i < 30; ++i) Step(1);
        EXPECT_FALSE(ai->isChangingState);
        EXPECT_EQ(n->currentState, n->winState.get()) << static_cast<int>(c.id);
        engine::Destroy(p->gameObject());
        engine::Destroy(n->gameObject());
        Step(1);
    }
}

// The same change without the win lands, on the state its id names when it fires.
TEST_F(AIWinPoseTest, ADelayedChangeResolvesItsStateWhenItFires) {
    auto* p = MakePlayer(Levels("Rendo", 1), {-40, 25, 0});
    auto* n = MakeNpc(Levels("Jexa", 1), {0, 25, 0}, true);
    Start(p, n);
    n->aiControl->ExecuteState(StateID::AtkComboStateID, 2, 0.1f);
    bool entered = false;
    for (int i = 0; i < 12 && !entered; ++i) {
        Step(1);
        entered = n->currentState == n->atkComboState[2].get();
    }
    EXPECT_TRUE(entered);
}

}  // namespace
}  // namespace kestrix::test
