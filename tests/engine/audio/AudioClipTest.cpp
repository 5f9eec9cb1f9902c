/*
 * Checks how sound files become AudioClip objects and how those are shared. Tests write small
 * generated tones into the fixture's content folder, load them by resource path without extension,
 * and compare shape, length and samples. Others cover the cache, refused files and clips built
 * straight from samples. A refusal gives a null clip and a log line, which LogCapture counts.
 */
#include "engine/audio/AudioClip.h"

#include "AudioTestSupport.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace kestrix::engine {
namespace {

class AudioClipTest : public test::AudioFixture {};

TEST_F(AudioClipTest, LoadsAWavByResourcePathWithItsShapeAndLength) {
    auto samples = test::Tone(22050, 1, 0.25);
    ASSERT_TRUE(
        test::WriteSound(content.Path() / "Sounds/beep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, samples));
    auto clip = AudioClip::Load("Sounds/beep");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "Sounds/beep");
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->samples(), static_cast<int64_t>(samples.size()));
    // A quarter second at 22050 Hz is 5512.5 frames, so the length can be off by half a frame,
    // about 0.00002 s, well inside the tolerance.
    EXPECT_NEAR(clip->length(), 0.25f, 1e-4f);
    EXPECT_EQ(clip->Pcm(), samples) << "16-bit WAV comes back sample for sample";
}

TEST_F(AudioClipTest, OggIsPreferredAndDecodes) {
    // The two files differ in rate, channels and length, so the values checked below show which
    // one was read.
    auto wav = test::Tone(22050, 1, 0.5);
    auto ogg = test::Tone(32000, 2, 1.5);
    ASSERT_TRUE(test::WriteSound(content.Path() / "Music/theme.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, wav));
    ASSERT_TRUE(test::WriteSound(content.Path() / "Music/theme.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 32000, 2, ogg));
    auto clip = AudioClip::Load("Music/theme");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 32000);
    EXPECT_NEAR(clip->length(), 1.5f, 1e-3f);
    // samples() counts frames for one channel, while Pcm() holds the channels interleaved, hence
    // twice as many values in stereo.
    ASSERT_EQ(clip->Pcm().size(), static_cast<size_t>(clip->samples()) * 2);
    int16_t peak = 0;
    for (int16_t s : clip->Pcm()) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    // Vorbis does not return the exact samples, so a floor is used: half of full scale is about
    // 16384, and 12000 leaves room for the loss.
    EXPECT_GT(peak, 12000) << "lossy, but the 0.5 tone is there";
}

TEST_F(AudioClipTest, SameFileGivesTheSameClipAcrossThreads) {
    ASSERT_TRUE(ToneClip("Sounds/hit", 0.1));
    std::shared_ptr<const AudioClip> a;
    std::shared_ptr<const AudioClip> b;
    std::thread t1([&] { a = AudioClip::Load("Sounds/hit"); });
    std::thread t2([&] { b = AudioClip::Load("Sounds/hit"); });
    // Both threads have to finish before a and b are read, since each is written by its own
    // thread.
    t1.join();
    t2.join();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, AudioClip::Load("Sounds/hit"));
    AudioClip::ClearCache();
    auto c = AudioClip::Load("Sounds/hit");
    // The first clip is still held by a, so the new one cannot reuse its address and the pointers
    // are bound to differ when the file is read again.
    EXPECT_NE(c, a) << "a cleared cache reads the file again";
    EXPECT_EQ(a->samples(), c->samples()) << "the old clip stays usable";
}

TEST_F(AudioClipTest, MissingOrBrokenFilesGiveNullAndOneLogLine) {
    std::filesystem::create_directories(content.Path() / "Sounds");
    std::ofstream(content.Path() / "Sounds/junk.wav") << "this is not a sound";
    struct Case {
        const char* path;
        const char* logged;
    };
    // The cases are a file that is not there, one that is not a sound, and a path leading out of
    // the content folder. Each must log exactly once, and that line must name the path or file.
    const Case cases[] = {
        {"Sounds/none", "Sounds/none"},
        {"Sounds/junk", "junk.wav"},
        {"../outside", "outside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        EXPECT_EQ(AudioClip::Load(c.path), nullptr);
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count(c.logged), 1u);
    }
}

TEST_F(AudioClipTest, MoreThanTwoChannelsAreRefused) {
    auto quad = test::Tone(8000, 4, 0.1);
    ASSERT_TRUE(test::WriteSound(content.Path() / "quad.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 4, quad));
    LogCapture log;
    EXPECT_EQ(AudioClip::Load("quad"), nullptr);
    EXPECT_EQ(log.Count("unsupported shape"), 1u);
}

TEST_F(AudioClipTest, FromSamplesChecksTheShape) {
    // 16000 interleaved values in 2 channels are 8000 frames, which at 8000 Hz is 1 second.
    auto ok = AudioClip::FromSamples("gen", 8000, 2, std::vector<int16_t>(16000, 0));
    ASSERT_TRUE(ok);
    EXPECT_NEAR(ok->length(), 1.0f, 1e-6f);
    EXPECT_EQ(ok->Pcm().size(), 16000u);
    LogCapture log;
    // Three values cannot be split into whole stereo frames. The next two calls fail on a zero
    // rate and a zero channel count, giving one log line each.
    EXPECT_EQ(AudioClip::FromSamples("odd", 8000, 2, std::vector<int16_t>(3, 0)), nullptr);
    EXPECT_EQ(AudioClip::FromSamples("rate", 0, 1, std::vector<int16_t>(3, 0)), nullptr);
    EXPECT_EQ(AudioClip::FromSamples("chan", 8000, 0, std::vector<int16_t>(3, 0)), nullptr);
    EXPECT_EQ(log.Lines().size(), 3u);
}

TEST(AudioClipContentTest, AuthoredSoundsLoadWhenPresent) {
    // The content folder's own sounds, if this checkout has them.
    Resources::SetContentRoot({});
    const auto paths = Resources::ListDir("Sounds/Fighter");
    // An empty listing means there is nothing to check, which is reported as a skip and not a
    // failure.
    if (paths.empty()) GTEST_SKIP() << "no authored sounds in this checkout";
    auto clip = AudioClip::Load(paths.front());
    ASSERT_TRUE(clip) << paths.front();
    EXPECT_GT(clip->length(), 0.0f);
    EXPECT_FALSE(clip->Pcm().empty());
    // Drops the real content from the shared cache, so it does not carry over to tests that follow
    // in the same process.
    AudioClip::ClearCache();
}

}  // namespace
}  // namespace kestrix::engine
