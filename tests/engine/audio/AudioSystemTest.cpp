/*
 * Steps a World by hand and checks what AudioSystem mixes through its rendered frame count, peak,
 * RMS and last mix, so the loopback tests need no sound card. The fixture starts in loopback mode;
 * a test that wants another backend drops the world, sets the static mode and then builds a new
 * world. A default Step is 1/30 s, which at 48 kHz is 1600 frames, the number behind the expected
 * counts. Level tests compare with a baseline measured in the same test, so absolute gain does not
 * matter. The last two tests run whole worlds on parallel threads.
 */
#include "engine/audio/AudioSystem.h"

#include "AudioTestSupport.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace kestrix::engine {
namespace {

class AudioSystemTest : public test::AudioFixture {
protected:
    // A 48 kHz tone needs no resampling, so the mix level is the gain times the tone.
    std::shared_ptr<const AudioClip> Tone48k(double seconds) {
        // Built from samples in memory, so no file is written. Amplitude 0.5 peaks at 16383, which
        // leaves room for two such tones to add up without clipping.
        return AudioClip::FromSamples("tone", 48000, 1, test::Tone(48000, 1, seconds, 0.5));
    }
};

TEST_F(AudioSystemTest, FallsBackToLoopbackWhenTheDeviceCannotOpen) {
    // The fixture has already built a loopback world, so it goes before the static settings change
    // and the new world is made under them.
    world.reset();
    AudioSystem::SetMode(AudioMode::Auto);
    AudioSystem::SetDeviceName("kestrix-no-such-output-device");
    world = std::make_unique<World>();
    // Capturing starts before the service is first asked for, so the one fallback message falls
    // inside it.
    LogCapture log;
    AudioSystem& audio = world->Service<AudioSystem>();
    EXPECT_EQ(audio.backend(), AudioBackend::Loopback);
    EXPECT_EQ(audio.frequency(), AudioSystem::kLoopbackFrequency);
    EXPECT_EQ(log.Count("loopback"), 1u);
    // And the fallback really mixes.
    auto* s = MakeSource(ToneClip("Sounds/a", 0.2));
    s->Play();
    Step(2);
    EXPECT_EQ(audio.renderedFrames(), 2 * 1600);
    EXPECT_GT(audio.lastPeak(), 0.05f);
}

TEST_F(AudioSystemTest, OpenAlsNullOutputCountsAsNoDevice) {
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    // The null test comes first because building a std::string from a null pointer is undefined.
    // The driver list is chosen outside the process, so without it the test skips instead of
    // failing.
    if (drivers == nullptr || std::string(drivers) != "null") GTEST_SKIP() << "needs ALSOFT_DRIVERS=null";
    world.reset();
    AudioSystem::SetMode(AudioMode::Auto);
    world = std::make_unique<World>();
    EXPECT_EQ(world->Service<AudioSystem>().backend(), AudioBackend::Loopback);
}

TEST_F(AudioSystemTest, ModeNames) {
    struct Case {
        const char* text;
        std::optional<AudioMode> mode;
    };
    // Matching is case-sensitive and has no default: "Loopback" and an empty text give nullopt,
    // while "device" is another word for Auto.
    const Case cases[] = {
        {"auto", AudioMode::Auto},         {"device", AudioMode::Auto},
        {"loopback", AudioMode::Loopback}, {"off", AudioMode::Disabled},
        {"none", AudioMode::Disabled},     {"disabled", AudioMode::Disabled},
        {"Loopback", std::nullopt},        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AudioSystem::ParseMode(c.text), c.mode) << c.text;
}

TEST_F(AudioSystemTest, LoopbackMixesSampleExactlyFromRealFrameTime) {
    AudioSystem& audio = Audio();
    auto* s = MakeSource(Tone48k(1.0));
    s->Play();
    Step(3);
    EXPECT_EQ(audio.renderedFrames(), 3 * 1600);
    // Frames that do not divide the rate carry their remainder.
    Step(3, 1.0 / 7.0);
    // One such frame is worth 6857.14 samples and three are worth 20571.43. The integer division
    // gives 20571, with the 0.43 still waiting to become a whole sample.
    EXPECT_EQ(audio.renderedFrames(), 3 * 1600 + 3 * 48000 / 7);
    // Scale 0 stops game time, so the 1600 frames added by the next Step can come only from
    // unscaled time.
    Time::SetTimeScale(0.0f);
    Step(1);
    EXPECT_EQ(audio.renderedFrames(), 3 * 1600 + 3 * 48000 / 7 + 1600) << "a frozen game still mixes";
}

TEST_F(AudioSystemTest, VolumeIsAppliedToTheMix) {
    AudioSystem& audio = Audio();
    auto* s = MakeSource(Tone48k(2.0));
    s->Play();
    Step(3);
    const float full = audio.lastRms();
    // An assert, not an expect, because the next check divides by this level.
    ASSERT_GT(full, 0.05f);
    s->SetVolume(0.5f);
    Step(2);  // the first frame after a change ramps to the new gain
    EXPECT_NEAR(audio.lastRms() / full, 0.5f, 0.02f);
    s->SetVolume(0.0f);
    Step(2);
    EXPECT_LT(audio.lastRms(), 1e-4f);
}

TEST_F(AudioSystemTest, TwoSourcesAddUpInTheMix) {
    AudioSystem& audio = Audio();
    auto clip = Tone48k(2.0);
    auto* a = MakeSource(clip, "a");
    a->Play();
    Step(3);
    const float one = audio.lastRms();
    auto* b = MakeSource(clip, "b");
    b->Play();
    a->Play();  // same phase as b
    Step(3);
    // Equal tones in phase add amplitude for amplitude, so the RMS doubles. Half a cycle apart
    // they would cancel, so the ratio also shows that both starts line up.
    EXPECT_NEAR(audio.lastRms() / one, 2.0f, 0.05f);
}

TEST_F(AudioSystemTest, PitchIsAppliedToTheMix) {
    AudioSystem& audio = Audio();
    // Zero crossings of the left channel over one frame: pitch 2 doubles the 440 Hz tone.
    auto crossings = [&] {
        auto mix = audio.lastMix();
        int n = 0;
        // The mix is interleaved stereo, so a stride of 2 stays on the left channel, and starting
        // at 2 keeps i - 2 in range. An empty mix counts 0.
        for (size_t i = 2; i < mix.size(); i += 2) n += (mix[i - 2] < 0.0f) != (mix[i] < 0.0f) ? 1 : 0;
        return n;
    };
    auto* s = MakeSource(Tone48k(2.0));
    s->Play();
    Step(3);
    ASSERT_EQ(audio.lastMix().size(), 2u * 1600u);
    const int normal = crossings();
    // A sine crosses zero twice per cycle: 880 crossings a second over 1/30 s is 29 in integer
    // arithmetic. The tolerance covers where in the cycle the frame begins.
    EXPECT_NEAR(normal, 2 * 440 / 30, 2);
    s->SetPitch(2.0f);
    Step(2);
    EXPECT_NEAR(crossings(), 2 * normal, 3);
}

TEST_F(AudioSystemTest, ListenerVolumeScalesEverySource) {
    AudioSystem& audio = Audio();
    auto* s = MakeSource(Tone48k(2.0));
    s->Play();
    Step(3);
    const float full = audio.lastRms();
    auto* listener = GameObject::Create("camera")->AddComponent<AudioListener>();
    listener->SetVolume(0.25f);
    // The listener's volume reaches the system at once, before any Step; only the mix needs frames
    // to follow.
    EXPECT_FLOAT_EQ(audio.masterVolume(), 0.25f);
    Step(2);
    EXPECT_NEAR(audio.lastRms() / full, 0.25f, 0.02f);
    EXPECT_FLOAT_EQ(s->volume(), 1.0f) << "the source's own volume is untouched";
}

TEST_F(AudioSystemTest, SecondListenerWarnsOnce) {
    LogCapture log;
    GameObject::Create("l1")->AddComponent<AudioListener>();
    GameObject::Create("l2")->AddComponent<AudioListener>();
    GameObject::Create("l3")->AddComponent<AudioListener>();
    // Two listeners too many still give one message, so the warning is not repeated for each extra
    // one.
    EXPECT_EQ(log.Count("audio listeners"), 1u);
}

TEST_F(AudioSystemTest, DisabledModeTouchesNoOpenAl) {
    world.reset();
    AudioSystem::SetMode(AudioMode::Disabled);
    world = std::make_unique<World>();
    AudioSystem& audio = world->Service<AudioSystem>();
    EXPECT_EQ(audio.backend(), AudioBackend::Disabled);
    EXPECT_EQ(audio.frequency(), 0);
    auto* s = MakeSource(ToneClip("Sounds/x", 0.32));
    s->Play();
    // Nine frames are 0.300 s of the 0.32 s clip and the tenth reaches 0.333 s. A disabled system
    // therefore still ends clips on time, though it renders nothing.
    Step(9);
    EXPECT_TRUE(s->isPlaying());
    Step(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(audio.renderedFrames(), 0);
}

// Many worlds on many threads, as the match simulator runs them.
void RunWorldsOnThreads(AudioMode mode, int threads, std::shared_ptr<const AudioClip> clip) {
    // The mode is static and shared by the threads, so it is set before the first one starts.
    AudioSystem::SetMode(mode);
    std::atomic<int> failures{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        // t is copied because the loop goes on changing it. The rest is captured by reference,
        // which holds because the threads are joined before this function returns.
        pool.emplace_back([&, t] {
            // GameObject::Create takes no world, so the objects below must land in the world made
            // on this same thread.
            World world;
            auto* s = GameObject::Create("s")->AddComponent<AudioSource>();
            auto* loop = GameObject::Create("l")->AddComponent<AudioSource>();
            s->SetClip(clip);
            loop->SetClip(clip);
            loop->SetLoop(true);
            loop->Play();
            for (int round = 0; round < 5; ++round) {
                s->SetPitch(1.0f + 0.1f * static_cast<float>(t % 3));
                // Back to 1 before playing, or the frame counts below would not hold: at 1.2 the
                // clip lasts 0.375 s and would end on the 12th frame.
                s->SetPitch(1.0f);
                s->Play();
                // 0.45 s clip: 13 frames playing, stopped on the 14th.
                for (int f = 0; f < 13; ++f) world.Step(1.0 / 30.0);
                if (!s->isPlaying()) ++failures;
                world.Step(1.0 / 30.0);
                if (s->isPlaying()) ++failures;
            }
            if (!loop->isPlaying()) ++failures;
            auto& audio = world.Service<AudioSystem>();
            // Five rounds of 14 frames give 112000 rendered frames. Time leaking in from another
            // thread's world would change the total.
            if (mode == AudioMode::Loopback && audio.renderedFrames() != 5 * 14 * 1600) ++failures;
        });
    }
    for (auto& th : pool) th.join();
    // Workers only add to the atomic; the single expectation runs here, after every thread has
    // been joined.
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(AudioSystemTest, EightDisabledWorldsOnEightThreads) {
    RunWorldsOnThreads(AudioMode::Disabled, 8, ToneClip("Sounds/t", 0.45));
}

TEST_F(AudioSystemTest, LoopbackWorldsOnSeveralThreadsKeepTheirOwnTime) {
    RunWorldsOnThreads(AudioMode::Loopback, 4, ToneClip("Sounds/t", 0.45));
}

}  // namespace
}  // namespace kestrix::engine
