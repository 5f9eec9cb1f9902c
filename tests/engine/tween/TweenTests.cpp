/*
 * Runs tweens frame by frame in a test world and checks values, callbacks, handles and lifetimes.
 * A tween is started through Tween, set up by chained calls on its handle, and then advanced by
 * Step, where one frame is 1/30 s; durations are chosen to come out as whole frames, such as 0.1 s
 * for three. Most expected values follow from counting those frames under linear easing. Tweens
 * may end by finishing, by Kill, or with the object they act on or are bound to, and the tests
 * tell these apart by whether the completion runs.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/WorldFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"

using namespace kestrix::engine;

namespace {

class TweenTest : public kestrix::test::WorldFixture {
protected:
    GameObject* MakeObject(const char* name = "o") { return GameObject::Create(name); }
};

// Gives a tween a plain field to write to that disappears together with its component.
struct Tinted : Component {
    Color color{1, 1, 1, 1};
};

// Killing with completion jumps to the target and runs the callback once; a plain kill leaves the
// value where it was and runs nothing.
TEST_F(TweenTest, KillCallsTheCompletionOnlyWhenAsked) {
    struct Case {
        bool complete;
        int expectedCalls;
        bool landsOnTarget;
    };
    for (const Case c : {Case{false, 0, false}, Case{true, 1, true}}) {
        SCOPED_TRACE(c.complete ? "complete" : "plain kill");
        GameObject* go = MakeObject();
        int calls = 0;
        TweenHandle h =
            Tween::Move(go->transform(), {30, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++calls; });
        Step(6);  // 0.2 s in
        // Linear progress of 0.2 on the way to 30 is 6.
        EXPECT_NEAR(go->transform()->position().x, 6.0f, 1e-3f);
        h.Kill(c.complete);
        EXPECT_FALSE(h.IsActive());
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(go->transform()->position().x == 30.0f, c.landsOnTarget);
        const float after = go->transform()->position().x;
        // 40 frames exceed the tween's full second, so a tween still running would have reached
        // its end by now.
        Step(40);
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(go->transform()->position().x, after);  // nothing moves it any more
    }
}

TEST_F(TweenTest, KillingAFinishedOrStaleHandleIsHarmless) {
    GameObject* go = MakeObject();
    int first = 0;
    TweenHandle old = Tween::Scale(go->transform(), 2.0f, 0.1f).OnComplete([&] { ++first; });
    Step(3);
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(old.IsActive());
    // The freed slot is reused; the old handle must not reach the new tween.
    int second = 0;
    TweenHandle fresh = Tween::Scale(go->transform(), 5.0f, 1.0f).OnComplete([&] { ++second; });
    // Both handles have the same index, so the index alone cannot show that the old one is out of
    // date.
    EXPECT_EQ(fresh.index, old.index);
    old.Kill(true);
    // If these reached the new tween, a 10 s delay or endless looping would keep it from
    // completing in the 30 frames below.
    old.SetDelay(10.0f).SetLoops(-1);
    EXPECT_TRUE(fresh.IsActive());
    Step(30);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 5.0f);
    TweenHandle{}.Kill(true);  // a null handle too
}

// Each leg lasts six frames. An odd number of legs ends at the target 10, an even number back at
// the start 2, and the completion runs once for the whole tween, not once per leg.
TEST_F(TweenTest, YoyoWithEvenLegsEndsWhereItStarted) {
    struct Case {
        int legs;
        float expectedEnd;
    };
    for (const Case c : {Case{1, 10.0f}, Case{2, 2.0f}, Case{3, 10.0f}, Case{4, 2.0f}}) {
        SCOPED_TRACE(std::to_string(c.legs) + " legs");
        GameObject* go = MakeObject();
        go->transform()->SetLocalPosition({2, 0, 0});
        int done = 0;
        Tween::MoveLocal(go->transform(), {10, 0, 0}, 0.2f)
            .SetEase(Ease::OutBack)  // overshoots, so a wrong direction would show
            .SetLoops(c.legs, LoopType::Yoyo)
            .OnComplete([&] { ++done; });
        Step(6);  // end of the first leg: at the target
        EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 10.0f);
        // With a single leg this is Step(0), and the tween has already finished above.
        Step(6 * (c.legs - 1));
        EXPECT_EQ(done, 1);
        EXPECT_FLOAT_EQ(go->transform()->localPosition().x, c.expectedEnd);
    }
}

TEST_F(TweenTest, YoyoLegsRunBackwardsAndRestartLegsJumpBack) {
    GameObject* a = MakeObject("a");
    GameObject* b = MakeObject("b");
    Tween::MoveLocal(a->transform(), {30, 0, 0}, 0.3f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    Tween::MoveLocal(b->transform(), {30, 0, 0}, 0.3f).SetEase(Ease::Linear).SetLoops(2, LoopType::Restart);
    // The second leg is 0.1 s old, a third of 0.3 s. Yoyo has come back from 30 to 20, while
    // Restart began at 0 again and has reached 10.
    Step(12);  // 0.4 s: a third into the second leg
    EXPECT_NEAR(a->transform()->localPosition().x, 20.0f, 1e-3f);
    EXPECT_NEAR(b->transform()->localPosition().x, 10.0f, 1e-3f);
}

// A delay of 0.1 s and a duration of 0.2 s must take exactly 3 + 6 frames. Adding up 1/30 s steps
// in floating point must neither lose nor gain a frame.
TEST_F(TweenTest, DelayThenDurationCountInFramesAtThirtyPerSecond) {
    GameObject* go = MakeObject();
    bool done = false;
    Tween::Move(go->transform(), {90, 0, 0}, 0.2f).SetEase(Ease::Linear).SetDelay(0.1f).OnComplete([&] {
        done = true;
    });
    // Start value is read when the delay ends, not at creation.
    Step(2);
    // Moves the object during the delay. Halfway is then 30 + 60 / 2 = 60; a start value read at
    // creation would give 45.
    go->transform()->SetPosition({30, 0, 0});
    Step(1);  // frame 3: delay over, still at the start
    EXPECT_FLOAT_EQ(go->transform()->position().x, 30.0f);
    Step(3);  // frame 6: halfway through the 0.2 s
    EXPECT_NEAR(go->transform()->position().x, 60.0f, 1e-3f);
    Step(2);  // frame 8: one frame short
    EXPECT_FALSE(done);
    EXPECT_LT(go->transform()->position().x, 90.0f);
    Step(1);  // frame 9 = 0.1 s + 0.2 s
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(go->transform()->position().x, 90.0f);
}

TEST_F(TweenTest, TweenMadeDuringAFrameStartsOnTheNextOne) {
    struct Starter : Component {
        float value = 0.0f;
        bool started = false;
        void Update() override {
            // Update runs every frame, so without this guard each frame would start another tween.
            if (started) return;
            started = true;
            Tween::Value(0.0f, 1.0f, 0.1f, [this](float v) { value = v; }).SetEase(Ease::Linear);
        }
    };
    auto* s = MakeObject()->AddComponent<Starter>();
    Step(1);  // made in this frame's Update: not advanced yet
    EXPECT_EQ(s->value, 0.0f);
    // The new tween already counts as active although it has not advanced.
    EXPECT_EQ(Tween::ActiveCount(), 1);
    Step(2);
    // Two of its three frames have passed. Had it also advanced in the frame that made it, it
    // would be finished here.
    EXPECT_NEAR(s->value, 2.0f / 3.0f, 1e-4f);
    Step(1);
    EXPECT_EQ(s->value, 1.0f);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, RealtimeTweenRunsAtTimeScaleZeroAndScaledOneWaits) {
    float scaled = 0.0f;
    float real = 0.0f;
    bool realDone = false;
    TweenHandle hs = Tween::Fade(&scaled, 1.0f, 0.5f).SetEase(Ease::Linear);
    Tween::Fade(&real, 1.0f, 0.5f).SetEase(Ease::Linear).SetDelay(0.2f).SetRealtime().OnComplete([&] {
        realDone = true;
    });
    // Set after both tweens exist, so the scaled one is caught waiting at its start.
    Time::SetTimeScale(0.0f);
    Step(20);  // 0.2 s delay + 0.5 s, both in real time
    // Delay and duration add up to 0.7 s, which is 21 frames, so this one completes the tween.
    Step(1);
    EXPECT_TRUE(realDone);
    EXPECT_EQ(real, 1.0f);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_TRUE(hs.IsActive());
    Time::SetTimeScale(0.5f);
    // 15 frames are 0.5 s of real time, halved by the time scale. The scaled tween picks up from 0
    // and loses nothing to the pause.
    Step(15);  // 0.25 s of game time: halfway
    EXPECT_NEAR(scaled, 0.5f, 1e-3f);
}

// A tween can be found by the transform or variable it changes, by a key given with SetTarget, or
// by the object it is bound to. Kill returns how many it ended, and the seven tweens here are
// removed in groups of 2, 1, 2 and 2.
TEST_F(TweenTest, KillByTarget) {
    GameObject* a = MakeObject("a");
    GameObject* b = MakeObject("b");
    Color tint{1, 1, 1, 1};
    float alpha = 1.0f;
    int completions = 0;
    auto count = [&] { ++completions; };
    TweenHandle aMove = Tween::Move(a->transform(), {10, 0, 0}, 1.0f).OnComplete(count);
    TweenHandle aScale = Tween::Scale(a->transform(), 3.0f, 1.0f).OnComplete(count);
    TweenHandle bMove = Tween::Move(b->transform(), {10, 0, 0}, 1.0f).OnComplete(count);
    TweenHandle fade = Tween::Fade(&tint, 0.0f, 1.0f).OnComplete(count);
    TweenHandle group = Tween::Fade(&alpha, 0.0f, 1.0f).OnComplete(count);
    TweenHandle bound = Tween::Value(0, 1, 1.0f, [](float) {}).BindTo(b).OnComplete(count);
    // A Value tween has only a callback and so no target of its own; SetTarget gives it one, here
    // the same address the group fade uses.
    TweenHandle keyed = Tween::Value(0, 1, 1.0f, [](float) {}).SetTarget(&alpha);
    Step(3);

    EXPECT_EQ(Tween::Kill(a->transform()), 2);
    EXPECT_FALSE(aMove.IsActive());
    EXPECT_FALSE(aScale.IsActive());
    EXPECT_TRUE(bMove.IsActive());
    // Kill by target does not complete unless asked to.
    EXPECT_EQ(completions, 0);

    EXPECT_EQ(Tween::Kill(&tint, true), 1);  // completes: alpha lands on 0
    EXPECT_EQ(tint.a, 0.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(group.IsActive());

    EXPECT_EQ(Tween::Kill(&alpha), 2);  // the group fade and the tween keyed to it
    EXPECT_FALSE(keyed.IsActive());

    // By object: its transform's tweens and the ones bound to it.
    EXPECT_EQ(Tween::Kill(b), 2);
    EXPECT_FALSE(bMove.IsActive());
    EXPECT_FALSE(bound.IsActive());
    EXPECT_EQ(Tween::ActiveCount(), 0);
    EXPECT_EQ(Tween::Kill(b), 0);
    EXPECT_FALSE(fade.IsActive());
}

// The completion runs inside Kill and starts a tween on the very target being cleared. Kill must
// end only the tweens that existed when it was called, otherwise the follow-up would vanish and
// the count would be 2.
TEST_F(TweenTest, KillByTargetLeavesTweensStartedByCompletions) {
    GameObject* go = MakeObject();
    TweenHandle next;
    Tween::Scale(go->transform(), 2.0f, 1.0f).OnComplete([&] { next = Tween::Scale(go->transform(), 0.0f, 1.0f); });
    EXPECT_EQ(Tween::Kill(go->transform(), true), 1);
    EXPECT_TRUE(next.IsActive());
}

TEST_F(TweenTest, TargetDestroyedMidTweenIsSafe) {
    GameObject* go = MakeObject();
    GameObject* child = MakeObject("child");
    child->transform()->SetParent(go->transform());
    auto* tinted = child->AddComponent<Tinted>();
    GameObject* other = MakeObject("other");
    int completions = 0;
    int steps = 0;
    auto count = [&] { ++completions; };
    Tween::Move(go->transform(), {100, 0, 0}, 1.0f).OnComplete(count);
    Tween::Rotate(child->transform(), 90.0f, 1.0f).OnComplete(count);
    // The tween writes through a bare Color pointer, which says nothing about who owns the memory.
    // BindTo ties it to the component, so it stops before the field is gone.
    Tween::Fade(&tinted->color, 0.0f, 1.0f).BindTo(tinted).OnComplete(count);
    Tween::Value(0, 1, 1.0f, [&](float) { ++steps; }).BindTo(child).OnComplete(count);
    TweenHandle survivor = Tween::Scale(other->transform(), 2.0f, 1.0f);
    Step(5);
    const int stepsBefore = steps;
    // Destruction is deferred to the frame, so the tweens have to stop while the objects are still
    // pending.
    Destroy(go);  // takes the child and its component along
    Step(1);      // pending destroy: nothing touches them any more
    EXPECT_EQ(steps, stepsBefore);
    Step(40);
    // Tweens whose object dies are dropped and not completed, so none of the four callbacks runs.
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(steps, stepsBefore);
    EXPECT_EQ(Tween::ActiveCount(), 0);
    EXPECT_FALSE(survivor.IsActive());  // finished normally
    EXPECT_FLOAT_EQ(other->transform()->localScale().x, 2.0f);
}

// Every way of starting a tween is run to its end. The cases share one object and run in order:
// ScaleAxis expects x = 2 because the Scale case left it there, so reordering the table changes
// the results.
TEST_F(TweenTest, EveryPropertyReachesItsTarget) {
    GameObject* parent = MakeObject("parent");
    parent->transform()->SetPosition({100, 0, 0});
    GameObject* go = MakeObject("go");
    go->transform()->SetParent(parent->transform(), false);
    Color color{1, 0, 0, 1};
    Color viaSetter{1, 1, 1, 1};
    float group = 1.0f;
    float property = 0.0f;
    Vector3 vector{};
    float last = -1.0f;
    struct Case {
        const char* name;
        // Stored as a function so that the tween starts when its turn comes; starting it while the
        // table is built would run all of them at once.
        std::function<TweenHandle()> start;
        std::function<bool()> check;
    };
    Transform* t = go->transform();
    const Case cases[] = {
        {"Move",
         [&] {
             return Tween::Move(t, {110, 5, 0}, 0.3f);
         },
         [&] {
             return t->position() == Vector3{110, 5, 0} && t->localPosition() == Vector3{10, 5, 0};
         }},
        {"MoveLocal",
         [&] {
             return Tween::MoveLocal(t, {1, 2, 3}, 0.3f);
         },
         [&] {
             return t->localPosition() == Vector3{1, 2, 3};
         }},
        {"Scale",
         [&] {
             return Tween::Scale(t, Vector3{2, 3, 1}, 0.3f);
         },
         [&] {
             return t->localScale() == Vector3{2, 3, 1};
         }},
        {"ScaleAxis", [&] { return Tween::ScaleAxis(t, 1, 0.5f, 0.3f); },
         [&] {
             return t->localScale() == Vector3{2, 0.5f, 1};
         }},
        {"RotateLocal", [&] { return Tween::RotateLocal(t, 45.0f, 0.3f); }, [&] { return t->localEulerZ() == 45.0f; }},
        {"Rotate",
         [&] {
             // Turns the parent first so that world and local angles differ: 120 in the world is
             // 90 in local terms. The check allows a small error because the world angle is
             // composed from both.
             parent->transform()->SetLocalEulerZ(30.0f);
             return Tween::Rotate(t, 120.0f, 0.3f);
         },
         [&] { return std::abs(t->eulerZ() - 120.0f) < 1e-4f; }},
        {"Fade colour", [&] { return Tween::Fade(&color, 0.25f, 0.3f); },
         [&] {
             return color == Color{1, 0, 0, 0.25f};
         }},
        {"Fade getter/setter",
         [&] { return Tween::Fade([&] { return viaSetter; }, [&](Color c) { viaSetter = c; }, 0.0f, 0.3f); },
         [&] {
             return viaSetter == Color{1, 1, 1, 0};
         }},
        {"Fade group", [&] { return Tween::Fade(&group, 0.0f, 0.3f); }, [&] { return group == 0.0f; }},
        {"ColorTo",
         [&] {
             return Tween::ColorTo(&color, Color{0, 1, 0, 1}, 0.3f);
         },
         [&] {
             return color == Color{0, 1, 0, 1};
         }},
        {"To float", [&] { return Tween::To([&] { return property; }, [&](float v) { property = v; }, 7.0f, 0.3f); },
         [&] { return property == 7.0f; }},
        {"To vector",
         [&] {
             return Tween::To([&] { return vector; }, [&](Vector3 v) { vector = v; }, Vector3{1, 2, 3}, 0.3f);
         },
         [&] {
             return vector == Vector3{1, 2, 3};
         }},
        {"Value", [&] { return Tween::Value(5.0f, -5.0f, 0.3f, [&](float v) { last = v; }); },
         [&] { return last == -5.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenHandle h = c.start();
        ASSERT_TRUE(h.IsActive());
        // 0.3 s is nine frames, and the tween must be over on the ninth.
        Step(9);
        EXPECT_FALSE(h.IsActive());
        EXPECT_TRUE(c.check());
    }
}

TEST_F(TweenTest, MissingTargetsLogAndReturnNullHandles) {
    LogCapture log;
    EXPECT_TRUE(Tween::Move(nullptr, {}, 1.0f).IsNull());
    // The cast picks the Color overload, since a bare nullptr would fit the float one as well.
    EXPECT_TRUE(Tween::Fade(static_cast<Color*>(nullptr), 0.0f, 1.0f).IsNull());
    // Axes are numbered from 0, so 3 is past z. It is handled like a missing target: one log line
    // and a null handle.
    EXPECT_TRUE(Tween::ScaleAxis(MakeObject()->transform(), 3, 1.0f, 1.0f).IsNull());
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, EndlessLoopRunsUntilKilled) {
    float v = 0.0f;
    TweenHandle h = Tween::Fade(&v, 1.0f, 0.2f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    Step(300);  // 10 s = 50 legs: back at the start
    EXPECT_TRUE(h.IsActive());
    EXPECT_NEAR(v, 0.0f, 1e-3f);
    Step(3);
    // Three frames are half of a six-frame leg, and the 51st leg runs forwards again.
    EXPECT_NEAR(v, 0.5f, 1e-3f);
    h.Kill();
    Step(3);
    EXPECT_NEAR(v, 0.5f, 1e-3f);
}

TEST_F(TweenTest, CallbacksMayKillAndStartTweensWhileRunning) {
    float v = 0.0f;
    int steps = 0;
    // Declared before the tween so that the callback can capture the handle by reference; it is
    // filled in before the callback reaches its second step.
    TweenHandle self;
    // Kills itself from its own step callback and starts a replacement while
    // that callback is still running.
    TweenHandle replacement;
    self = Tween::Value(0, 1, 1.0f, [&](float) {
        ++steps;
        if (steps == 2) {
            self.Kill();
            replacement = Tween::Fade(&v, 1.0f, 0.1f).SetEase(Ease::Linear);
        }
    });
    Step(3);
    // The third frame must not call the callback again, since the tween ended itself in the
    // second.
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(self.IsActive());
    EXPECT_TRUE(replacement.IsActive());
    Step(3);
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(steps, 2);

    // A chain: each completion starts the next step of a sequence.
    GameObject* go = MakeObject();
    std::vector<int> order;
    // The scale already equals its target, but the tween still takes its full three frames before
    // it completes.
    Tween::Scale(go->transform(), 1.0f, 0.1f).OnComplete([&] {
        order.push_back(1);
        Tween::Scale(go->transform(), 0.0f, 0.1f).SetDelay(0.1f).OnComplete([&] { order.push_back(2); });
    });
    Step(3);
    EXPECT_EQ(order, std::vector<int>{1});
    // The follow-up takes three frames of delay and three of scaling, counted from the frame after
    // the one that started it.
    Step(6);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(go->transform()->localScale().x, 0.0f);
}

TEST_F(TweenTest, ManySimultaneousTweensAllFinish) {
    std::vector<float> values(1000, 0.0f);
    int done = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        // Durations cycle through 0.1, 0.2 and 0.3 s, so tweens end after 3, 6 and 9 frames and
        // some finish while others still run. The pointers stay valid because the vector is never
        // resized.
        Tween::Fade(&values[i], 1.0f, 0.1f * static_cast<float>(1 + i % 3)).OnComplete([&] { ++done; });
    }
    EXPECT_EQ(Tween::ActiveCount(), 1000);
    Step(9);
    EXPECT_EQ(done, 1000);
    for (float v : values) EXPECT_EQ(v, 1.0f);
}

TEST_F(TweenTest, WorldShutdownDropsTweensWithoutCallbacks) {
    int completions = 0;
    GameObject* go = MakeObject();
    Tween::Move(go->transform(), {1, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
    Step(2);
    // Takes the world down while the tween still has 28 of its 30 frames to go; it must be
    // discarded without running its completion.
    world.reset();
    EXPECT_EQ(completions, 0);
}

}  // namespace
