/*
 * Makes sine clips and a world to play them in. ToneClip computes samples, writes them as a WAV
 * file under a temporary content root and loads that file, so tests go through the real loading
 * path. The audio mode, device name and content root are static settings: the fixture sets them
 * before the base class sets up, and puts them back after it has torn down so that one test does
 * not leak into the next.
 */
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/resources/Resources.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

namespace kestrix::test {

/// A sine tone, interleaved (both channels the same when stereo).
inline std::vector<int16_t> Tone(int frequency, int channels, double seconds, double amplitude = 0.5,
                                 double hz = 440.0) {
    // Rounds to the nearest frame: 0.45 s at 22050 Hz is 9922.5, which becomes 9923.
    auto frames = static_cast<size_t>(std::llround(seconds * frequency));
    std::vector<int16_t> out(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        // Amplitude must stay within 1, because a larger value times 32767 would not fit the
        // int16_t cast below.
        double v = amplitude * std::sin(2.0 * 3.141592653589793 * hz * static_cast<double>(i) / frequency);
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<int16_t>(v * 32767.0);
    }
    return out;
}

/// Writes a sound file with libsndfile; `format` e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16.
inline bool WriteSound(const std::filesystem::path& file, int format, int frequency, int channels,
                       const std::vector<int16_t>& samples) {
    // sf_open does not create missing folders, and clip paths such as "Sounds/a" have one.
    std::filesystem::create_directories(file.parent_path());
    SF_INFO info{};
    info.samplerate = frequency;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (f == nullptr) return false;
    // libsndfile counts frames here, not single values: 200 stereo values are 100 frames. channels
    // must not be 0.
    sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
    sf_count_t wrote = sf_writef_short(f, samples.data(), frames);
    sf_close(f);
    // A short write, such as on a full disk, also counts as failure.
    return wrote == frames;
}

/// A world with its content root in a temp folder and audio on `mode`.
class AudioFixture : public WorldFixture {
protected:
    void SetUp() override { SetUpWith(engine::AudioMode::Loopback); }
    // Takes the mode as a parameter so that a derived fixture can start on another backend. The
    // static settings come before the base SetUp, which makes the world.
    void SetUpWith(engine::AudioMode mode) {
        engine::AudioSystem::SetMode(mode);
        engine::AudioSystem::SetDeviceName({});
        engine::Resources::SetContentRoot(content.Path());
        WorldFixture::SetUp();
    }
    void TearDown() override {
        WorldFixture::TearDown();
        engine::Resources::SetContentRoot({});
        // Clips are loaded by path, and tests reuse paths such as "Sounds/t", so none may stay
        // cached for the next test.
        engine::AudioClip::ClearCache();
        engine::AudioSystem::SetMode(engine::AudioMode::Loopback);
        engine::AudioSystem::SetDeviceName({});
    }

    /// Writes `content/<path>.wav` with a tone of `seconds` and loads it.
    std::shared_ptr<const engine::AudioClip> ToneClip(const std::string& path, double seconds, int frequency = 22050,
                                                      int channels = 1) {
        WriteSound(content.Path() / (path + ".wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, frequency, channels,
                   Tone(frequency, channels, seconds));
        return engine::AudioClip::Load(path);
    }

    // The returned pointer belongs to the world and dangles after world.reset(). The clip is set
    // but not started; the caller calls Play.
    engine::AudioSource* MakeSource(std::shared_ptr<const engine::AudioClip> clip, const char* name = "sound") {
        auto* source = engine::GameObject::Create(name)->AddComponent<engine::AudioSource>();
        source->SetClip(std::move(clip));
        return source;
    }

    // Looks the service up again on each call, because a test may have replaced the world.
    engine::AudioSystem& Audio() { return world->Service<engine::AudioSystem>(); }

    TempDir content;
};

}  // namespace kestrix::test
