#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"

namespace kestrix::engine {

class AudioClip;
class AudioSource;

/// What a world's audio runs on.
enum class AudioBackend : uint8_t {
    Device,    ///< the sound card, through OpenAL
    Loopback,  ///< OpenAL's loopback device: mixed sample-exactly each frame, output thrown away
    Disabled,  ///< no OpenAL at all: sources keep time from their clip's length
};

[[nodiscard]] const char* AudioBackendName(AudioBackend backend);

/// The process-wide request, read when a world's AudioSystem is made.
enum class AudioMode : uint8_t {
    Auto,      ///< the sound card if one opens, else loopback
    Loopback,  ///< loopback even if a sound card is there (headless runs, tests)
    Disabled,  ///< no OpenAL (the match simulator's worlds on many threads)
};

/// A world's audio: its own OpenAL device and context (or none), the OpenAL
/// buffers of the clips its sources play, and the per-frame work in
/// FramePhase::EndFrame: fades, then playback of the disabled backend, then
/// mixing the loopback device for the frame's real time.
///
/// Each world has its own device and makes its context current per thread
/// (ALC_EXT_thread_local_context), so worlds on different threads never see
/// each other's sources and loopback time stays per world.
///
/// Playback follows real frame time (a paused game, time scale 0, keeps
/// playing sounds going; pause them explicitly). Fades follow game time.
class AudioSystem : public WorldSystem {
public:
    static constexpr int kLoopbackFrequency = 48000;

    /// Applies to worlds whose audio is made from now on. Until set, the
    /// environment decides: KESTRIX_AUDIO = "loopback", "off" (also
    /// "disabled", "none"), or "auto" / unset.
    static void SetMode(AudioMode mode);
    [[nodiscard]] static AudioMode Mode();
    /// "auto" / "device", "loopback", "off" / "disabled" / "none"; nothing for anything else.
    [[nodiscard]] static std::optional<AudioMode> ParseMode(std::string_view text);
    /// The output device asked for in Auto mode (empty: the default one).
    static void SetDeviceName(std::string name);

    /// The current world's audio (made on first use). Needs a current world.
    static AudioSystem& Get();

    AudioSystem();
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    [[nodiscard]] AudioBackend backend() const { return backend_; }
    /// Output rate of the device (0 when disabled).
    [[nodiscard]] int frequency() const { return frequency_; }

    /// Scales every source (the listener's volume), 0..1.
    void SetMasterVolume(float volume);
    [[nodiscard]] float masterVolume() const { return masterVolume_; }

    // Loopback meters, for tests: what the last frame's mix put out.
    [[nodiscard]] int64_t renderedFrames() const { return renderedFrames_; }
    [[nodiscard]] float lastPeak() const { return lastPeak_; }
    [[nodiscard]] float lastRms() const { return lastRms_; }
    /// The last mixed block, interleaved stereo (up to 4096 frames of the last frame).
    [[nodiscard]] std::span<const float> lastMix() const { return {scratch_.data(), lastMixSamples_}; }

    void OnPhase(FramePhase phase) override;

    // ---- for AudioSource ----------------------------------------------------
    [[nodiscard]] bool usesOpenAl() const { return backend_ != AudioBackend::Disabled; }
    /// Makes this world's context current on the calling thread.
    void Bind() const;
    /// An OpenAL source, or 0 (logged once per world) when none is left.
    [[nodiscard]] unsigned CreateSource();
    void DeleteSource(unsigned source);
    /// The OpenAL buffer holding `clip`, made on first use; 0 when it has no samples.
    [[nodiscard]] unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    void ListenerAdded();
    void ListenerRemoved();

private:
    void OpenBackend();
    bool OpenDevice();
    bool OpenLoopback();
    bool MakeContext(const int* attributes);
    void CloseBackend();
    void Render(double seconds);

    struct Handles;  // OpenAL device and context; kept out of this header
    std::unique_ptr<Handles> al_;
    AudioBackend backend_ = AudioBackend::Disabled;
    int frequency_ = 0;
    float masterVolume_ = 1.0f;

    struct BufferEntry {
        std::shared_ptr<const AudioClip> clip;  // keeps the key alive while its buffer exists
        unsigned buffer = 0;
    };
    std::unordered_map<const AudioClip*, BufferEntry> buffers_;
    std::vector<AudioSource*> sources_;  // registered by each source, removed in its destructor

    double pendingFrames_ = 0.0;
    std::vector<float> scratch_;
    size_t lastMixSamples_ = 0;
    int64_t renderedFrames_ = 0;
    float lastPeak_ = 0.0f;
    float lastRms_ = 0.0f;
    bool reportedNoSources_ = false;
    int listeners_ = 0;
    bool reportedListeners_ = false;
};

}  // namespace kestrix::engine
