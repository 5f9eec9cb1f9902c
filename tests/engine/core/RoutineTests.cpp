/*
 * Checks how coroutines owned by a component start, wait, nest and stop while the world steps.
 * StartCoroutine runs the body at once up to its first wait, and later Steps resume it when that
 * wait is over. The routines report through references to counters or vectors in the test, so the
 * values show how far each body got. Those locals must outlive the last Step that can resume a
 * routine.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "support/WorldFixture.h"

using namespace kestrix::engine;

namespace {

// Has no behaviour of its own; it is there to own routines.
struct Host : Component {};

Routine WaitGame(float seconds, int& resumed) {
    co_await WaitForSeconds{seconds};
    ++resumed;
}

Routine WaitReal(float seconds, int& resumed) {
    co_await WaitForSecondsRealtime{seconds};
    ++resumed;
}

// Does not end by itself, so its count is one for the start plus one for each frame until it or
// its owner is stopped.
Routine CountFrames(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame{};
    }
}

Routine Child(std::vector<int>& order) {
    order.push_back(2);
    co_await NextFrame{};
    order.push_back(3);
}

Routine Parent(std::vector<int>& order) {
    order.push_back(1);
    co_await Child(order);
    order.push_back(4);
}

using Routines = kestrix::test::WorldFixture;

TEST_F(Routines, GameTimeWaitFreezesAtTimeScaleZeroRealTimeDoesNot) {
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    int game = 0, real = 0;
    host->StartCoroutine(WaitGame(1.0f, game));
    host->StartCoroutine(WaitReal(1.0f, real));
    Time::SetTimeScale(0.0f);
    // 90 frames are 3 s of real time and no game time, so only the real-time wait can finish.
    Step(90);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    Time::SetTimeScale(1.0f);
    Step(29);
    EXPECT_EQ(game, 0);
    // The frozen frames added nothing to the game wait, so it needs its full 30 frames from here.
    Step(1);  // exactly one second of game time after 30 frames
    EXPECT_EQ(game, 1);
}

TEST_F(Routines, RunsAtOnceToFirstWaitAndOncePerFrame) {
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    int ticks = 0;
    host->StartCoroutine(CountFrames(ticks));
    EXPECT_EQ(ticks, 1);
    Step(3);
    EXPECT_EQ(ticks, 4);
}

TEST_F(Routines, StoppedRoutineNeverResumes) {
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    int ticks = 0, game = 0;
    Coroutine c = host->StartCoroutine(CountFrames(ticks));
    host->StartCoroutine(WaitGame(0.1f, game));
    Step();
    host->StopCoroutine(c);
    EXPECT_FALSE(host->IsRoutineRunning(c));
    Step(10);
    // One tick at the start and one from the single Step before the stop.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(game, 1);  // the other one was left alone
}

TEST_F(Routines, DisablingOrDestroyingTheOwnerStopsItsRoutines) {
    auto* a = GameObject::Create("a")->AddComponent<Host>();
    auto* b = GameObject::Create("b")->AddComponent<Host>();
    int ta = 0, tb = 0;
    a->StartCoroutine(CountFrames(ta));
    b->StartCoroutine(CountFrames(tb));
    a->SetEnabled(false);
    Destroy(b->gameObject());
    Step(5);
    EXPECT_EQ(ta, 1);
    // b's object was still pending destruction when the frame began, yet its routine did not get
    // one more turn.
    EXPECT_EQ(tb, 1);
    EXPECT_EQ(world->RunningRoutineCount(), 0u);
    // Re-enabling does not bring a stopped routine back.
    a->SetEnabled(true);
    Step(2);
    EXPECT_EQ(ta, 1);
}

TEST_F(Routines, NestedRoutineRunsInsideItsParent) {
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    std::vector<int> order;
    Coroutine c = host->StartCoroutine(Parent(order));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    Step();
    // The child's end hands control back to the parent in the same frame, so a single Step yields
    // both 3 and 4.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(host->IsRoutineRunning(c));
}

TEST_F(Routines, WaitUntilAndWaitForAnotherRoutine) {
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    bool flag = false;
    int done = 0, game = 0;
    // State comes in as parameters, which are kept in the coroutine frame. Captures would live in
    // the lambda object instead and die with it.
    auto waiter = [](bool& f, int& d) -> Routine {
        co_await WaitUntil{[&f] { return f; }};
        ++d;
    };
    host->StartCoroutine(waiter(flag, done));
    Step(5);
    EXPECT_EQ(done, 0);
    flag = true;
    Step();
    EXPECT_EQ(done, 1);

    Coroutine slow = host->StartCoroutine(WaitGame(0.5f, game));
    int after = 0;
    auto follower = [](Coroutine other, int& a) -> Routine {
        co_await WaitForRoutine{other};
        ++a;
    };
    host->StartCoroutine(follower(slow, after));
    // 0.5 s is 15 frames, so after 14 neither routine is done. The two Steps below leave one spare
    // frame for the follower to notice the end.
    Step(14);
    EXPECT_EQ(after, 0);
    Step(2);
    EXPECT_EQ(game, 1);
    EXPECT_EQ(after, 1);
}

TEST_F(Routines, RoutineStoppingItselfIsSafe) {
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    int steps = 0;
    auto self = [](Host* h, int& s) -> Routine {
        ++s;
        co_await NextFrame{};
        ++s;
        // The routine is running while it is stopped, and a coroutine may be destroyed only when
        // suspended. It therefore goes on to the next co_await and is not resumed from there.
        h->StopAllCoroutines();
        co_await NextFrame{};
        ++s;  // never reached
    };
    host->StartCoroutine(self(host, steps));
    Step(4);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(world->RunningRoutineCount(), 0u);
}

}  // namespace
