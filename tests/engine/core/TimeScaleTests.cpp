/*
 * Checks how time-scale requests from several owners combine into one scale, and how frames,
 * clocks and worlds follow it. The first two tests drive a bare TimeState with no world; the
 * fixture tests go through the static Time calls, which act on the current world, and advance
 * frames with Step. A request changes timeScale() at once but deltaTime() only with the next
 * frame, so the order of requests and steps matters. The last tests cover ScopedTimeScale, which
 * gives its request back when destroyed, even if a coroutine is cut short or another world has
 * become current.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "support/WorldFixture.h"

using namespace kestrix::engine;

namespace {

using Owner = TimeScaleOwner;

TEST(TimeScaleRequests, CombinationsGiveTheScale) {
    struct Request {
        Owner owner;
        float scale;
    };
    struct Case {
        const char* name;
        std::vector<Request> held;
        float expected;
    };
    const Case cases[] = {
        {"none", {}, 1.0f},
        {"knock-out alone", {{Owner::KnockOut, 0.1f}}, 0.1f},
        {"tutorial slow-down", {{Owner::Tutorial, 0.5f}}, 0.5f},
        {"pause alone", {{Owner::Pause, 0.0f}}, 0.0f},
        {"pause over knock-out", {{Owner::KnockOut, 0.1f}, {Owner::Pause, 0.0f}}, 0.0f},
        {"pause first, knock-out after", {{Owner::Pause, 0.0f}, {Owner::KnockOut, 0.1f}}, 0.0f},
        {"pause over a speed-up", {{Owner::Manual, 2.0f}, {Owner::Pause, 0.0f}}, 0.0f},
        {"slowest wins", {{Owner::Tutorial, 0.5f}, {Owner::KnockOut, 0.1f}}, 0.1f},
        {"freeze beats slow motion", {{Owner::KnockOut, 0.1f}, {Owner::Tutorial, 0.0f}}, 0.0f},
        {"a held 1 is neutral", {{Owner::KnockOut, 1.0f}}, 1.0f},
        {"negative reads as 0", {{Owner::Manual, -3.0f}}, 0.0f},
        {"a new request replaces the owner's own", {{Owner::KnockOut, 0.1f}, {Owner::KnockOut, 0.7f}}, 0.7f},
    };
    for (const Case& c : cases) {
        TimeState t;
        for (const Request& r : c.held) t.RequestScale(r.owner, r.scale);
        EXPECT_FLOAT_EQ(t.timeScale(), c.expected) << c.name;
    }
}

TEST(TimeScaleRequests, ReleasingGivesBackOnlyThatOwnersPart) {
    struct Case {
        const char* name;
        Owner released;
        float expected;
    };
    // Held: pause 0, knock-out 0.1, tutorial 0.5.
    const Case cases[] = {
        {"pause goes: the slowest other", Owner::Pause, 0.1f},
        {"knock-out goes: still paused", Owner::KnockOut, 0.0f},
        {"tutorial goes: still paused", Owner::Tutorial, 0.0f},
        {"one never held: nothing changes", Owner::Manual, 0.0f},
    };
    // A fresh TimeState for each row, because the release changes what is held. Without the pause,
    // the smaller of 0.1 and 0.5 is 0.1; without the knock-out or the tutorial, the pause's 0
    // still wins.
    for (const Case& c : cases) {
        TimeState t;
        t.RequestScale(Owner::Pause, 0.0f);
        t.RequestScale(Owner::KnockOut, 0.1f);
        t.RequestScale(Owner::Tutorial, 0.5f);
        t.ReleaseScale(c.released);
        EXPECT_FLOAT_EQ(t.timeScale(), c.expected) << c.name;
        EXPECT_FALSE(t.Holds(c.released)) << c.name;
    }
    // With the last request gone the scale falls back to 1, not to the 0.1 that was in force just
    // before.
    TimeState t;
    t.RequestScale(Owner::Pause, 0.0f);
    t.RequestScale(Owner::KnockOut, 0.1f);
    t.ReleaseScale(Owner::Pause);
    t.ReleaseScale(Owner::KnockOut);
    EXPECT_FLOAT_EQ(t.timeScale(), 1.0f);
    t.ReleaseScale(Owner::Count);  // not an owner: ignored
    EXPECT_FLOAT_EQ(t.timeScale(), 1.0f);
}

using TimeScaleWorld = kestrix::test::WorldFixture;

TEST_F(TimeScaleWorld, FramesRunAtTheScaleHeldWhenTheyBegin) {
    Time::RequestScale(Owner::KnockOut, 0.5f);
    Step(1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.5f * kFrame);
    Time::RequestScale(Owner::Pause, 0.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.5f * kFrame);  // this frame already ran
    const double before = Time::timeAsDouble();
    Step(10);
    // Compared exactly: ten frames at scale 0 must leave the game clock where it was, without even
    // a rounding step.
    EXPECT_EQ(Time::timeAsDouble(), before);
    EXPECT_TRUE(Time::frameWasPaused());
    // The knock-out request was held all through the pause, so the next frame runs at 0.5 again
    // without a new request.
    Time::ReleaseScale(Owner::Pause);
    Step(1);
    EXPECT_FALSE(Time::frameWasPaused());
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.5f * kFrame);
    Time::ReleaseScale(Owner::KnockOut);
    Step(1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), static_cast<float>(kFrame));
}

TEST_F(TimeScaleWorld, UnpausedRealtimeStopsOnlyForThePause) {
    Time::RequestScale(Owner::KnockOut, 0.1f);  // a slow motion does not stop it
    Step(3);
    EXPECT_NEAR(Time::unpausedRealtimeAsDouble(), 3 * kFrame, 1e-9);
    Time::RequestScale(Owner::Pause, 0.0f);
    Step(5);
    EXPECT_NEAR(Time::unpausedRealtimeAsDouble(), 3 * kFrame, 1e-9);
    // Three slow frames and five paused ones: real time counts all 8, unpaused real time only the
    // first 3. Two more frames after the release bring the latter to 5.
    EXPECT_NEAR(Time::realtimeAsDouble(), 8 * kFrame, 1e-9);
    Time::ReleaseScale(Owner::Pause);
    Step(2);
    EXPECT_NEAR(Time::unpausedRealtimeAsDouble(), 5 * kFrame, 1e-9);
}

TEST_F(TimeScaleWorld, ManualScaleIsOneRequestAmongOthers) {
    // A manual scale is stored as the Manual owner's request, and setting 1 drops that request
    // instead of holding a 1. It therefore cannot end a pause held by another owner.
    Time::SetTimeScale(0.5f);
    EXPECT_TRUE(Time::HoldsScale(Owner::Manual));
    Time::RequestScale(Owner::Pause, 0.0f);
    Time::SetTimeScale(1.0f);  // releases the manual request; the pause stays
    EXPECT_FALSE(Time::HoldsScale(Owner::Manual));
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    Time::ReleaseScale(Owner::Pause);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(TimeScaleWorld, EachWorldHasItsOwnRequests) {
    Time::RequestScale(Owner::Pause, 0.0f);
    {
        // Constructing a World makes it current, so the Time calls in this block reach its own,
        // still empty, set of requests.
        World other;
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
        Time::RequestScale(Owner::KnockOut, 0.1f);
    }
    world->MakeCurrent();
    EXPECT_FALSE(Time::HoldsScale(Owner::KnockOut));
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
}

// Holds a scoped request across waits, the way a slow motion does.
struct Holder : Component {
    // The request lives in the coroutine frame, so destroying the frame gives it back even though
    // the wait never ends. The wait is in real time, which the 0.1 scale does not stretch, and is
    // meant to outlast the few frames stepped here.
    Routine Hold() {
        ScopedTimeScale hold(Owner::KnockOut, 0.1f);
        co_await WaitForSecondsRealtime{10.0f};
    }
};

TEST_F(TimeScaleWorld, AScopedRequestIsGivenBackWhenItsRoutineIsCutShort) {
    struct Case {
        const char* name;
        bool destroyObject;
    };
    for (const Case c : {Case{"owner disabled", false}, Case{"owner destroyed", true}}) {
        auto* holder = GameObject::Create("holder")->AddComponent<Holder>();
        holder->StartCoroutine(holder->Hold());
        Step(2);
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f) << c.name;
        if (c.destroyObject) {
            Destroy(holder->gameObject());
        } else {
            holder->SetEnabled(false);
        }
        // The checks come a frame after the cut, so they do not demand that the request goes
        // within the call itself.
        Step(1);
        EXPECT_FALSE(Time::HoldsScale(Owner::KnockOut)) << c.name;
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << c.name;
        // A disabled holder still exists and must be removed before the next case; a destroyed one
        // must not be touched again.
        if (!c.destroyObject) Destroy(holder->gameObject());
        Step(1);
    }
}

TEST_F(TimeScaleWorld, AScopedRequestEndsInItsOwnWorld) {
    // The optional lets the test choose when the scope ends, which has to be after the second
    // world has become current.
    std::optional<ScopedTimeScale> hold;
    hold.emplace(Owner::Tutorial, 0.0f);
    World other;  // current now
    Time::RequestScale(Owner::Tutorial, 0.5f);
    // Both worlds hold a Tutorial request now. Releasing in the current world would turn 0.5 into
    // 1 and leave the fixture's world at 0, so the scope has to act on the world it was made in.
    hold.reset();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FALSE(world->time().Holds(Owner::Tutorial));
}

}  // namespace
