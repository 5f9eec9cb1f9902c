/*
 * Checks playback as a game sees it: start, stop, pause, loop, pitch, fade and the reported time.
 * Each test runs twice, once on the loopback device and once with audio disabled, and has to give
 * the same answers. Tests attach a clip to a source, call its methods and advance the world by
 * whole frames with Step, at 30 frames per second, so expected end points are clip length times
 * 30.
 */
#include "engine/audio/AudioSource.h"

#include "AudioTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

namespace kestrix::engine {
namespace {

// Everything a game sees of a source must be the same mixed on the loopback
// device and with audio disabled, where the source keeps time itself.
class AudioSourceTest : public test::AudioFixture, public ::testing::WithParamInterface<AudioMode> {
protected:
    void SetUp() override {
        SetUpWith(GetParam());
        // Stops a run that ended up on another backend, which would otherwise test the same mode
        // twice without notice.
        ASSERT_EQ(Audio().backend(),
                  GetParam() == AudioMode::Loopback ? AudioBackend::Loopback : AudioBackend::Disabled);
    }
};

// After 13 frames 0.433 s have played and the clip goes on; the 14th reaches 0.467 s, past the
// end. The reported time then returns to 0 instead of staying at the length.
TEST_P(AudioSourceTest, NonLoopingClipEndsAfterItsLength) {
    // 0.45 s: 13.5 frames at 30 fps.
    auto* s = MakeSource(ToneClip("Sounds/a", 0.45));
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Step(13);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 13.0f / 30.0f, 2e-3f);
    Step(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_P(AudioSourceTest, LoopKeepsPlayingAndWrapsItsTime) {
    auto* s = MakeSource(ToneClip("Sounds/loop", 0.2));
    s->SetLoop(true);
    s->Play();
    Step(30);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_LT(s->time(), 0.2f);
    EXPECT_NEAR(s->time(), 0.0f, 2e-3f) << "1 s is 5 whole loops";
    s->SetLoop(false);
    // The loop is switched off at the start of a pass, and 7 frames are 0.233 s, enough for the
    // remaining 0.2 s.
    Step(7);
    EXPECT_FALSE(s->isPlaying()) << "switching the loop off lets the current pass end";
}

TEST_P(AudioSourceTest, PlayRestartsFromTheStart) {
    auto* s = MakeSource(ToneClip("Sounds/b", 0.5));
    s->Play();
    Step(9);
    EXPECT_NEAR(s->time(), 0.3f, 2e-3f);
    // Play on a source that is already playing starts over. From here 14 frames are 0.467 s and 15
    // are exactly 0.5 s, where the clip counts as ended.
    s->Play();
    EXPECT_NEAR(s->time(), 0.0f, 1e-3f);
    Step(14);
    EXPECT_TRUE(s->isPlaying()) << "a restarted sound has its whole length again";
    Step(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(AudioSourceTest, PauseHoldsTheTimeResumeGoesOn) {
    auto* s = MakeSource(ToneClip("Sounds/c", 0.5));
    s->Play();
    Step(6);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    // Two seconds pass, four times the clip's length, to show that a paused sound neither advances
    // nor ends.
    Step(60);
    EXPECT_TRUE(s->isPaused());
    EXPECT_NEAR(s->time(), 0.2f, 2e-3f);
    s->Resume();
    EXPECT_TRUE(s->isPlaying());
    Step(8);
    EXPECT_TRUE(s->isPlaying());
    Step(1);
    EXPECT_FALSE(s->isPlaying()) << "6 + 9 frames = 0.5 s of playing";
    s->Resume();
    EXPECT_FALSE(s->isPlaying()) << "resume only continues a paused sound";
}

TEST_P(AudioSourceTest, StopEndsAtOnce) {
    auto* s = MakeSource(ToneClip("Sounds/d", 1.0));
    s->Play();
    Step(2);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->isPaused());
    // Stop clears the position for good: pausing afterwards must not make the source look
    // resumable.
    s->Pause();
    EXPECT_FALSE(s->isPaused()) << "a stopped sound cannot be paused";
    Step(2);
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(AudioSourceTest, PitchChangesTheRate) {
    auto* s = MakeSource(ToneClip("Sounds/e", 0.9));
    // At pitch 2 each frame uses up 2/30 s of clip, so 0.9 s lasts 13.5 frames.
    s->SetPitch(2.0f);
    s->Play();
    Step(13);  // 0.867 s of clip
    EXPECT_TRUE(s->isPlaying());
    Step(1);  // 0.933 s
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(AudioSourceTest, FadeOutLowersTheVolumeOverGameTimeThenStops) {
    auto* s = MakeSource(ToneClip("Sounds/f", 3.0));
    s->SetVolume(0.8f);
    s->Play();
    Step();
    s->FadeOut(0.4f);
    EXPECT_TRUE(s->isFading());
    Step(6);
    // The fade is a straight line from the volume at the call to zero. It takes 12 frames, so 6 of
    // them leave half of 0.8, and 11 leave one twelfth.
    EXPECT_NEAR(s->volume(), 0.4f, 1e-4f);
    EXPECT_TRUE(s->isPlaying());
    Step(5);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->volume(), 0.8f / 12.0f, 1e-4f);
    Step(1);  // 12 frames = 0.4 s
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->isFading());
    EXPECT_FLOAT_EQ(s->volume(), 0.0f);
}

TEST_P(AudioSourceTest, FadeIsFrozenWhileGameTimeStandsButThePlaybackGoesOn) {
    auto* s = MakeSource(ToneClip("Sounds/g", 3.0));
    s->Play();
    s->FadeOut(0.4f);
    // With the scale at 0 the fade gets no time, but the sound still moves on by 1 s in 30 frames.
    Time::SetTimeScale(0.0f);
    Step(30);
    EXPECT_FLOAT_EQ(s->volume(), 1.0f);
    EXPECT_NEAR(s->time(), 1.0f, 2e-3f);
    Time::SetTimeScale(0.5f);
    // At half speed 24 frames are 0.8 s of playback. The sound has then played 1.8 s of its 3 s,
    // so it is the fade that ended it and not the clip.
    Step(24);  // 0.4 s of game time
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(AudioSourceTest, PlayEndsAFadeAndAStoppedSourceHasNothingToFade) {
    auto* s = MakeSource(ToneClip("Sounds/h", 2.0));
    // Nothing is playing yet, so this call must not leave a fade waiting for the next Play.
    s->FadeOut(0.4f);
    EXPECT_FALSE(s->isFading());
    s->Play();
    s->FadeOut(0.4f);
    Step(3);
    s->Play();
    EXPECT_FALSE(s->isFading());
    s->SetVolume(1.0f);
    // 20 frames are 0.667 s, longer than the 0.4 s fade that Play cancelled, so a leftover fade
    // would have stopped the sound by now. The clip itself lasts 2 s.
    Step(20);
    EXPECT_TRUE(s->isPlaying());
    // A fade of zero length takes effect within the call, with no Step needed.
    s->FadeOut(0.0f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->volume(), 0.0f);
}

TEST_P(AudioSourceTest, SetClipStopsAndPlayWithoutAClipDoesNothing) {
    auto* s = MakeSource(nullptr);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    s->SetClip(ToneClip("Sounds/i", 1.0));
    s->Play();
    Step(3);
    s->SetClip(ToneClip("Sounds/j", 0.2));
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    // 5 frames are 0.167 s and the sixth reaches 0.2 s, the end of the second clip; the first
    // would have lasted 30 frames.
    Step(5);
    EXPECT_TRUE(s->isPlaying());
    Step(1);
    EXPECT_FALSE(s->isPlaying()) << "plays the new, shorter clip";
}

TEST_P(AudioSourceTest, DisablingStopsTheSound) {
    auto* s = MakeSource(ToneClip("Sounds/k", 1.0));
    s->Play();
    Step();
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    // Activating the object again does not bring the sound back; it takes a new Play.
    s->gameObject()->SetActive(true);
    Step();
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(AudioSourceTest, VolumeAndPitchAreClamped) {
    auto* s = MakeSource(nullptr);
    s->SetVolume(2.0f);
    EXPECT_FLOAT_EQ(s->volume(), 1.0f);
    s->SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(s->volume(), 0.0f);
    // NaN compares false with both limits, so an ordinary clamp may let it through. Here it has to
    // become full volume.
    s->SetVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(s->volume(), 1.0f);
    // Zero is raised to the lowest pitch, so the rate cannot stand still.
    s->SetPitch(0.0f);
    EXPECT_FLOAT_EQ(s->pitch(), AudioSource::kMinPitch);
    s->SetPitch(10.0f);
    EXPECT_FLOAT_EQ(s->pitch(), AudioSource::kMaxPitch);
}

TEST_P(AudioSourceTest, ManySourcesPlayTogetherAndDestroyingOneLeavesTheOthers) {
    // One clip is shared by all twelve sources, each with its own playing position.
    auto clip = ToneClip("Sounds/m", 0.5);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 12; ++i) {
        sources.push_back(MakeSource(clip));
        sources.back()->Play();
    }
    Step(3);
    // The vector still holds the pointer to the destroyed source, so both loops below have to skip
    // index 4.
    Destroy(sources[4]->gameObject());
    Step(1);
    for (size_t i = 0; i < sources.size(); ++i) {
        if (i != 4) {
            EXPECT_TRUE(sources[i]->isPlaying()) << i;
        }
    }
    // 3 + 1 + 11 frames make 15, exactly the 0.5 s of the clip, so the remaining sources end on
    // this step.
    Step(11);
    for (size_t i = 0; i < sources.size(); ++i) {
        if (i != 4) {
            EXPECT_FALSE(sources[i]->isPlaying()) << i;
        }
    }
}

// The generator turns the mode into a readable suffix, so a failing test's name tells which
// backend it ran on.
INSTANTIATE_TEST_SUITE_P(Backends, AudioSourceTest, ::testing::Values(AudioMode::Loopback, AudioMode::Disabled),
                         [](const auto& info) { return info.param == AudioMode::Loopback ? "Loopback" : "Disabled"; });

}  // namespace
}  // namespace kestrix::engine
