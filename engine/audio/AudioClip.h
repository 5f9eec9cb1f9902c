#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix::engine {

/// A sound: 16-bit PCM, mono or stereo, loaded from `content/<path>.ogg` or
/// `.wav` through libsndfile. Clips are immutable and shared: a process-wide
/// cache (behind a mutex) hands every world the same clip for a file, so
/// worlds on several threads decode each file once. The samples are decoded
/// on first use; a world with audio disabled only ever reads the header.
class AudioClip {
public:
    static constexpr int kMaxChannels = 2;
    static constexpr int64_t kMaxFrames = int64_t{48000} * 60 * 20;  // 20 minutes at 48 kHz

    /// The clip at resource path `path` (".ogg" first, then ".wav"), cached.
    /// Null after one log line when the file is missing or not a usable sound.
    [[nodiscard]] static std::shared_ptr<const AudioClip> Load(std::string_view path);
    /// A clip made from interleaved samples (generated sounds, tests). Null
    /// after one log line when the shape is not usable.
    [[nodiscard]] static std::shared_ptr<const AudioClip> FromSamples(std::string name, int frequency, int channels,
                                                                      std::vector<int16_t> samples);
    /// Drops every cached clip (clips in use stay alive with their users).
    static void ClearCache();

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int channels() const { return channels_; }
    [[nodiscard]] int frequency() const { return frequency_; }
    /// Sample frames (one sample per channel each).
    [[nodiscard]] int64_t samples() const { return frames_; }
    /// Seconds.
    [[nodiscard]] float length() const { return static_cast<float>(lengthSeconds()); }
    [[nodiscard]] double lengthSeconds() const {
        return frequency_ > 0 ? static_cast<double>(frames_) / frequency_ : 0.0;
    }

    /// The interleaved samples, decoded on first call (thread-safe). Empty,
    /// after one log line, when decoding fails.
    [[nodiscard]] const std::vector<int16_t>& Pcm() const;

    // Made by Load / FromSamples only.
    struct Token {
        explicit Token() = default;
    };
    AudioClip(Token, std::string name, std::filesystem::path file, int frequency, int channels, int64_t frames);

private:
    void Decode() const;

    std::string name_;
    std::filesystem::path file_;  // empty for clips made from samples
    int frequency_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
    mutable std::once_flag decoded_;
    mutable std::vector<int16_t> pcm_;
};

}  // namespace kestrix::engine
