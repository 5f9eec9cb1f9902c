/*
 * Plays named animations on one track and checks which callbacks fire, in what order and at which
 * track time. The fixture builds an AnimationState on shared arm data and attaches a Recorder,
 * which turns callbacks into text lines that tests count or compare. SetAnimation reports start at
 * once; events and completion come from Update, which walks the time range it covers, and Apply
 * then poses a Skeleton. The expected numbers rest on two animations: punch lasts 0.5 s with
 * events at 0, 0.1 and 0.5, and idle lasts 1 s with events at 0 and 0.5.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "TestSkeletons.h"
#include "engine/core/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"

using namespace kestrix::engine;
using kestrix::test::ArmData;

namespace {

// Records every callback as one line: "start punch", "event punch Hit 0.1"...
struct Recorder {
    std::vector<std::string> lines;
    // The handlers keep a pointer to this recorder, so it must stay in place for as long as the
    // state can fire. In the fixture both are members of the same object.
    void Attach(AnimationState& s) {
        s.OnStart.Add([this](const TrackEntry& e) { lines.push_back("start " + e.name()); });
        s.OnEnd.Add([this](const TrackEntry& e) { lines.push_back("end " + e.name()); });
        s.OnComplete.Add([this](const TrackEntry& e) { lines.push_back("complete " + e.name()); });
        s.OnEvent.Add([this](const TrackEntry& e, const SkeletonEvent& ev) {
            char t[16];
            // Two decimals hide float rounding, so an event at 0.1 always reads "0.10" and lines
            // can be compared as exact text.
            std::snprintf(t, sizeof t, "%.2f", ev.time);
            lines.push_back("event " + e.name() + " " + ev.name() + " " + t);
        });
    }
    // Matches whole lines, so the expected text has to include the event time.
    [[nodiscard]] int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line ? 1 : 0;
        return n;
    }
};

class AnimationStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = ArmData();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with null
        // data.
        ASSERT_NE(data, nullptr);
        state = std::make_unique<AnimationState>(data);
        rec.Attach(*state);
    }
    // Advances in whole steps, so a length between two steps is rounded up: 0.05 s takes two steps
    // of 1/30 s. The small margin keeps rounding in the summed t from adding a step: 0.1 s takes
    // three, not four.
    void Run(float seconds, float step = 1.0f / 30.0f) {
        for (float t = 0; t < seconds - 1e-6f; t += step) state->Update(step);
    }
    std::shared_ptr<const SkeletonData> data;
    std::unique_ptr<AnimationState> state;
    Recorder rec;
};

}  // namespace

TEST_F(AnimationStateTest, EventsAtTimeZeroAndOnTheLastFrameFireOnce) {
    state->SetAnimation("punch", false);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"start punch"}));
    state->Update(0.0f);  // a paused first frame still covers time 0
    EXPECT_EQ(rec.Count("event punch Step 0.00"), 1);
    // Runs far past the end at 0.5 s. The counts below stay at one because holding the last pose
    // crosses no further event times.
    Run(2.0f);
    EXPECT_EQ(rec.Count("event punch Step 0.00"), 1);
    EXPECT_EQ(rec.Count("event punch Hit 0.10"), 1);
    EXPECT_EQ(rec.Count("event punch Step 0.50"), 1);
    EXPECT_EQ(rec.Count("complete punch"), 1);
    // The end event comes before the completion it belongs to.
    std::vector<std::string> expected = {"start punch", "event punch Step 0.00", "event punch Hit 0.10",
                                         "event punch Step 0.50", "complete punch"};
    EXPECT_EQ(rec.lines, expected);
}

TEST_F(AnimationStateTest, EventsLandOnTheFrameThatCrossesThem) {
    state->SetAnimation("punch", false);
    state->Update(0.05f);
    EXPECT_EQ(rec.Count("event punch Hit 0.10"), 0);
    state->Update(0.05f);  // exactly 0.10: the range is (last, now]
    EXPECT_EQ(rec.Count("event punch Hit 0.10"), 1);
    // This range starts at 0.10 but excludes it, so the event is not fired a second time.
    state->Update(0.05f);
    EXPECT_EQ(rec.Count("event punch Hit 0.10"), 1);
}

TEST_F(AnimationStateTest, PlayingTheCurrentAnimationAgainDoesNotRestartIt) {
    state->SetAnimation("punch", false);
    Run(0.2f);
    float before = state->current()->trackTime;
    // The serial tells one playback from another, so an unchanged value shows that the entry was
    // kept and not replaced by a new one of the same name.
    uint32_t serial = state->current()->serial;
    state->SetAnimation("punch", false);
    EXPECT_EQ(state->current()->serial, serial);
    EXPECT_FLOAT_EQ(state->current()->trackTime, before);
    EXPECT_EQ(rec.Count("start punch"), 1);
    EXPECT_EQ(rec.Count("end punch"), 0);
    Run(1.0f);
    EXPECT_EQ(rec.Count("event punch Hit 0.10"), 1);

    // Once held at its end it still is the current animation: no replay.
    state->SetAnimation("punch", false);
    state->Update(0.1f);
    EXPECT_EQ(rec.Count("event punch Hit 0.10"), 1);
    EXPECT_EQ(rec.Count("complete punch"), 1);

    // A forced restart (or another loop flag) plays it from the start.
    state->SetAnimation("punch", false, true);
    EXPECT_EQ(rec.Count("end punch"), 1);
    EXPECT_EQ(rec.Count("start punch"), 2);
    EXPECT_FLOAT_EQ(state->current()->trackTime, 0.0f);
    Run(0.2f);
    EXPECT_EQ(rec.Count("event punch Hit 0.10"), 2);
    // Same name but another loop flag counts as a different request, so it restarts without being
    // forced.
    state->SetAnimation("punch", true);
    EXPECT_EQ(rec.Count("start punch"), 3);
    EXPECT_TRUE(state->current()->loop);
}

TEST_F(AnimationStateTest, LoopWrapsAndFiresItsEventsEveryLoop) {
    state->SetAnimation("idle", true);
    for (int i = 0; i < 36; ++i) state->Update(0.1f);  // 3.6 s
    EXPECT_EQ(rec.Count("event idle Step 0.00"), 4);   // at 0, 1, 2, 3
    EXPECT_EQ(rec.Count("event idle Hit 0.50"), 4);    // at 0.5, 1.5, 2.5, 3.5
    EXPECT_EQ(rec.Count("complete idle"), 3);
    // 3.6 s less three full turns leaves 0.6 s. The tolerance covers the rounding of 36 added
    // steps.
    EXPECT_NEAR(state->current()->animationTime(), 0.6f, 1e-3);
    // Order across a wrap: the old turn completes, then the new turn's time-0 event.
    auto firstComplete = std::find(rec.lines.begin(), rec.lines.end(), "complete idle");
    ASSERT_NE(firstComplete, rec.lines.end());
    EXPECT_EQ(*(firstComplete + 1), "event idle Step 0.00");
}

TEST_F(AnimationStateTest, OneLongUpdateCoversEveryTurnItSpans) {
    state->SetAnimation("idle", true);
    // The range covers two full turns and a quarter: time-0 events at 0, 1 and 2, Hit at 0.5 and
    // 1.5, and completions at 1 and 2. The third Hit, at 2.5, is not reached.
    state->Update(2.25f);
    EXPECT_EQ(rec.Count("event idle Step 0.00"), 3);
    EXPECT_EQ(rec.Count("event idle Hit 0.50"), 2);
    EXPECT_EQ(rec.Count("complete idle"), 2);
}

TEST_F(AnimationStateTest, PlayOnceHoldsItsLastPoseAndCompletesOnce) {
    Skeleton sk(data);
    state->SetAnimation("punch", false);
    Run(0.1f);
    state->Apply(sk);
    // Halfway through the swing from 90 to 0 degrees at 0.1 s; the tolerance allows for three
    // summed steps of 1/30 s.
    EXPECT_NEAR(sk.bones()[1].rotation, 90.0f - 45.0f, 0.5f);
    Run(3.0f);
    state->Apply(sk);
    EXPECT_FLOAT_EQ(sk.bones()[1].rotation, 0.0f);
    EXPECT_TRUE(state->current()->IsComplete());
    // About 3.1 s have been played, but the animation time is held at the punch's length.
    EXPECT_FLOAT_EQ(state->current()->animationTime(), 0.5f);
    EXPECT_EQ(rec.Count("complete punch"), 1);
    // Apply resets to the setup pose first: bones the animation does not key
    // (and hand-made changes) go back.
    sk.bones()[2].rotation = 33;
    state->Apply(sk);
    EXPECT_FLOAT_EQ(sk.bones()[2].rotation, -90.0f);
}

// Asks for a loop on purpose: an animation without length has no turns to count, so it must
// complete once and not on each of the roughly fifteen updates.
TEST_F(AnimationStateTest, ZeroLengthAnimationCompletesOnceOnItsFirstUpdate) {
    state->SetAnimation("empty", true);
    Run(0.5f);
    EXPECT_EQ(rec.Count("complete empty"), 1);
}

TEST_F(AnimationStateTest, ReplacingEndsTheOldBeforeStartingTheNew) {
    state->SetAnimation("idle", true);
    Run(0.2f);
    // Forgets the lines from starting idle, so the comparison below covers only the replacement.
    rec.lines.clear();
    state->SetAnimation("punch", false);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"end idle", "start punch"}));
    state->ClearTrack();
    EXPECT_EQ(rec.lines.back(), "end punch");
    EXPECT_EQ(state->current(), nullptr);
    state->Update(1.0f);  // nothing playing: nothing fires
    // The three lines are "end idle", "start punch" and "end punch"; the update after ClearTrack
    // added none.
    EXPECT_EQ(rec.lines.size(), 3u);
}

TEST_F(AnimationStateTest, MissingNameLogsOnceAndKeepsTheCurrentAnimation) {
    state->SetAnimation("idle", true);
    Run(0.3f);
    LogCapture log;
    // With an unknown name the returned entry is the one still playing, so callers get a usable
    // pointer but cannot take it as proof that their animation started.
    const TrackEntry* e = state->SetAnimation("Atk_Nope", false);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Count("Atk_Nope"), 1u);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name(), "idle");
    EXPECT_EQ(rec.Count("end idle"), 0);
}

TEST_F(AnimationStateTest, CallbackThatSetsAnotherAnimationStopsTheOldOne) {
    // On "Hit" the listener switches to idle: the punch's later events must not fire.
    state->OnEvent.Add([this](const TrackEntry&, const SkeletonEvent& ev) {
        if (ev.name() == "Hit") state->SetAnimation("idle", true);
    });
    state->SetAnimation("punch", false);
    // One update spans the Hit, the last Step and the completion. The switch happens inside the
    // Hit callback, so the walk over the punch has to stop there, and the rest of the second is
    // not passed on to idle.
    state->Update(1.0f);
    EXPECT_EQ(rec.Count("event punch Hit 0.10"), 1);
    EXPECT_EQ(rec.Count("event punch Step 0.50"), 0);
    EXPECT_EQ(rec.Count("complete punch"), 0);
    EXPECT_EQ(state->current()->name(), "idle");
    EXPECT_FLOAT_EQ(state->current()->trackTime, 0.0f);  // starts on the next update
    state->Update(0.0f);
    EXPECT_EQ(rec.Count("event idle Step 0.00"), 1);
}

TEST_F(AnimationStateTest, CompleteCallbackMayChainTheNextAnimation) {
    state->OnComplete.Add([this](const TrackEntry& e) {
        if (e.name() == "punch") state->SetAnimation("idle", true);
    });
    state->SetAnimation("punch", false);
    // The punch completes at 0.5 s, and its callback replaces it while the update is still
    // running. That replacement is what fires the single "end punch".
    Run(0.6f);
    EXPECT_EQ(state->current()->name(), "idle");
    EXPECT_EQ(rec.Count("end punch"), 1);
}

TEST_F(AnimationStateTest, TimeScaleSpeedsAndStops) {
    state->SetTimeScale(2.0f);
    state->SetAnimation("punch", false);
    // 0.05 s at double speed moves the track by 0.1 s, just enough to reach Hit.
    state->Update(0.05f);
    EXPECT_FLOAT_EQ(state->current()->trackTime, 0.1f);
    EXPECT_EQ(rec.Count("event punch Hit 0.10"), 1);
    state->SetTimeScale(0.0f);
    state->Update(1.0f);
    EXPECT_FLOAT_EQ(state->current()->trackTime, 0.1f);
    state->SetTimeScale(-3.0f);  // negative reads as stopped, never backwards
    EXPECT_FLOAT_EQ(state->timeScale(), 0.0f);
}

TEST_F(AnimationStateTest, ApplyRefusesASkeletonOfOtherData) {
    auto other = SkeletonData::ParseText(R"({"bones":[{"name":"solo"}]})", "other");
    ASSERT_NE(other, nullptr);
    // This skeleton has a single bone, while the punch drives bones of the arm. Apply has to
    // notice that the data differs and log the skeleton's name, which is the second argument of
    // ParseText.
    Skeleton sk(other);
    state->SetAnimation("punch", false);
    LogCapture log;
    state->Apply(sk);
    EXPECT_EQ(log.Count("applied to skeleton other"), 1u);
}
