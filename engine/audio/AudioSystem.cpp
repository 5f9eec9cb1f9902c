/*
 * Opens an OpenAL output, a silent loopback mixer or nothing, then serves the audio sources of a
 * world with OpenAL sources and clip buffers. At the end of each frame it moves fades and
 * self-timed sources on, and in loopback it also renders the mix and measures its level. OpenAL
 * calls act on the context current on the calling thread, so Bind() goes before them. A failure to
 * open falls through to the next choice and finally to disabled, where sources keep their own
 * time.
 */
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/QuietProbe.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"

namespace kestrix::engine {
namespace {

constexpr int kNotSet = -1;
// Process-wide settings, written at start-up before worlds make their audio.
std::atomic<int> gMode{kNotSet};
// Guards gDeviceName, which is read whenever a system opens a device.
std::mutex gDeviceNameMutex;
std::string gDeviceName;

// Extension entry points; looked up once, immutable afterwards.
struct AlExtensions {
    LPALCLOOPBACKOPENDEVICESOFT loopbackOpen = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT renderFormatSupported = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    PFNALCSETTHREADCONTEXTPROC setThreadContext = nullptr;
    PFNALCGETTHREADCONTEXTPROC getThreadContext = nullptr;
};

// The static is filled once, even when several threads ask first together. An entry point the
// library does not offer stays null, so callers have to test for it.
const AlExtensions& Extensions() {
    static const AlExtensions ext = [] {
        AlExtensions e;
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_TRUE) {
            e.loopbackOpen =
                reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            e.renderFormatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
                alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
            e.renderSamples =
                reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        }
        if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") == ALC_TRUE) {
            e.setThreadContext =
                reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
            e.getThreadContext =
                reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
        }
        return e;
    }();
    return ext;
}

// Unset and empty both mean auto; an unknown word does too, after a warning.
AudioMode ModeFromEnvironment() {
    const char* v = std::getenv("KESTRIX_AUDIO");
    if (v == nullptr || *v == '\0') return AudioMode::Auto;
    if (auto mode = AudioSystem::ParseMode(v)) return *mode;
    Log::Warning("KESTRIX_AUDIO=%s is not one of auto, loopback, off; using auto", v);
    return AudioMode::Auto;
}

}  // namespace

const char* AudioBackendName(AudioBackend b) {
    switch (b) {
        case AudioBackend::Device: return "device";
        case AudioBackend::Loopback: return "loopback";
        case AudioBackend::Disabled: return "disabled";
    }
    return "?";
}

// Both are null while audio is disabled. The context belongs to the device and has to be destroyed
// before it is closed.
struct AudioSystem::Handles {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

// Matches whole lower-case words only. "device" gives Auto, so the fallback to loopback applies to
// it as well.
std::optional<AudioMode> AudioSystem::ParseMode(std::string_view text) {
    if (text == "auto" || text == "device") return AudioMode::Auto;
    if (text == "loopback") return AudioMode::Loopback;
    if (text == "off" || text == "disabled" || text == "none") return AudioMode::Disabled;
    return std::nullopt;
}

void AudioSystem::SetMode(AudioMode mode) {
    // Set-up time, before worlds (and their threads) start: the one moment the environment may change.
    if (mode != AudioMode::Disabled) audio_detail::QuietOpenAlLog();
    gMode.store(static_cast<int>(mode));
}

// The environment is read only while no mode is set. Once settled the value stays until SetMode
// changes it, and a system reads it just when it opens its backend.
AudioMode AudioSystem::Mode() {
    int m = gMode.load();
    if (m == kNotSet) {
        int fromEnv = static_cast<int>(ModeFromEnvironment());
        // First reader settles it; a concurrent SetMode wins.
        gMode.compare_exchange_strong(m, fromEnv);
        m = gMode.load();
    }
    return static_cast<AudioMode>(m);
}

void AudioSystem::SetDeviceName(std::string name) {
    std::lock_guard lock(gDeviceNameMutex);
    gDeviceName = std::move(name);
}

AudioSystem& AudioSystem::Get() { return World::Current()->Service<AudioSystem>(); }

AudioSystem::AudioSystem() : al_(std::make_unique<Handles>()) { OpenBackend(); }

AudioSystem::~AudioSystem() {
    // Sources are components: they went with their objects before the systems.
    CloseBackend();
}

void AudioSystem::OpenBackend() {
    const AudioMode mode = Mode();
    if (mode != AudioMode::Disabled) audio_detail::QuietOpenAlLog();
    // MakeContext, Bind and CloseBackend call setThreadContext without testing it, and this check
    // is what allows that. With audio disabled the first half is false, so OpenAL is not even
    // asked for its extensions.
    if (mode != AudioMode::Disabled && Extensions().setThreadContext == nullptr) {
        Log::Warning("audio: OpenAL lacks ALC_EXT_thread_local_context; audio disabled");
        backend_ = AudioBackend::Disabled;
        return;
    }
    switch (mode) {
        case AudioMode::Disabled: backend_ = AudioBackend::Disabled; return;
        case AudioMode::Auto:
            if (OpenDevice()) {
                backend_ = AudioBackend::Device;
                return;
            }
            [[fallthrough]];
        case AudioMode::Loopback:
            if (OpenLoopback()) {
                backend_ = AudioBackend::Loopback;
                return;
            }
            Log::Warning("audio: no OpenAL loopback device; audio disabled");
            backend_ = AudioBackend::Disabled;
            return;
    }
}

// On false a context may still be left in al_, so the caller has to run CloseBackend.
bool AudioSystem::MakeContext(const int* attributes) {
    al_->context = alcCreateContext(al_->device, attributes);
    if (al_->context == nullptr) return false;
    // Has to come before the settings below, which go to the context current on this thread.
    Extensions().setThreadContext(al_->context);
    // 2D: no distance attenuation; sources sit on the listener.
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, masterVolume_);
    return alGetError() == AL_NO_ERROR;
}

bool AudioSystem::OpenDevice() {
    std::string name;
    {
        // Copies the name out so that the lock is not held while the device opens.
        std::lock_guard lock(gDeviceNameMutex);
        name = gDeviceName;
    }
    std::string alsaError;
    {
        // Without a sound card ALSA and OpenAL each complain several times while probing: one line instead.
        audio_detail::QuietAlsa quiet;
        al_->device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
        alsaError = quiet.LastError();
    }
    if (al_->device == nullptr) {
        std::string where = name.empty() ? std::string() : " on " + name;
        if (!alsaError.empty()) where += " (ALSA: " + alsaError + ")";
        Log::Info("audio: no sound output%s; mixing on the loopback device (silent)", where.c_str());
        return false;
    }
    // OpenAL Soft's "No Output" backend runs on the wall clock and plays nowhere:
    // loopback is silent too but exact, so prefer it.
    const ALCchar* deviceName = alcGetString(al_->device, ALC_ALL_DEVICES_SPECIFIER);
    if (deviceName != nullptr && std::strcmp(deviceName, "No Output") == 0) {
        alcCloseDevice(al_->device);
        al_->device = nullptr;
        Log::Info("audio: only OpenAL's null output is there; mixing on the loopback device");
        return false;
    }
    if (!MakeContext(nullptr)) {
        Log::Warning("audio: the output device has no usable context; mixing on the loopback device");
        // Clears device and context, so that OpenLoopback starts from empty handles.
        CloseBackend();
        return false;
    }
    ALCint freq = 0;
    alcGetIntegerv(al_->device, ALC_FREQUENCY, 1, &freq);
    frequency_ = freq;
    const ALCchar* devName = alcGetString(al_->device, ALC_DEVICE_SPECIFIER);
    Log::Info("audio: output device %s at %d Hz", devName != nullptr ? devName : "?", frequency_);
    return true;
}

// Opening and rendering are both required, while the format query is optional. The format asked
// for, stereo floats, is what Render relies on when it reads two floats per frame.
bool AudioSystem::OpenLoopback() {
    const AlExtensions& ext = Extensions();
    if (ext.loopbackOpen == nullptr || ext.renderSamples == nullptr) return false;
    al_->device = ext.loopbackOpen(nullptr);
    if (al_->device == nullptr) return false;
    if (ext.renderFormatSupported != nullptr &&
        ext.renderFormatSupported(al_->device, kLoopbackFrequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
        CloseBackend();
        return false;
    }
    // No HRTF and no limiter: the mix stays a plain sum, so meters read gains directly.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            kLoopbackFrequency,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT,
                            ALC_FALSE,
                            0};
    if (!MakeContext(attrs)) {
        CloseBackend();
        return false;
    }
    frequency_ = kLoopbackFrequency;
    return true;
}

// The order matters: buffers go while their context is bound, the context is unbound before it is
// destroyed, and the device closes last because OpenAL refuses to close one that still has
// contexts or buffers. The handles are set to null, so a second call does nothing.
void AudioSystem::CloseBackend() {
    if (al_->context != nullptr) {
        Bind();
        for (auto& [key, entry] : buffers_) {
            // Zero marks a clip whose upload failed, so there is nothing to delete.
            if (entry.buffer != 0) alDeleteBuffers(1, &entry.buffer);
        }
        buffers_.clear();
        Extensions().setThreadContext(nullptr);
        alcDestroyContext(al_->context);
        al_->context = nullptr;
    }
    if (al_->device != nullptr) {
        alcCloseDevice(al_->device);
        al_->device = nullptr;
    }
}

// Cheap to repeat, as a context that is already current is left alone. Without the query function
// it is simply set again each time. Skipping this call could send a command to another system's
// context on the same thread.
void AudioSystem::Bind() const {
    if (al_->context == nullptr) return;
    const AlExtensions& ext = Extensions();
    if (ext.getThreadContext != nullptr && ext.getThreadContext() == al_->context) return;
    ext.setThreadContext(al_->context);
}

void AudioSystem::SetMasterVolume(float volume) {
    // Values that are not finite, both infinities included, give full volume instead of being
    // clamped.
    masterVolume_ = std::isfinite(volume) ? Mathf::Clamp01(volume) : 1.0f;
    if (usesOpenAl()) {
        Bind();
        alListenerf(AL_GAIN, masterVolume_);
    }
}

unsigned AudioSystem::CreateSource() {
    if (!usesOpenAl()) return 0;
    Bind();
    // Clears an older error: OpenAL keeps the first one until it is read, and it would look like a
    // failure of the call below.
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR || s == 0) {
        if (!reportedNoSources_) {
            reportedNoSources_ = true;
            Log::Warning("audio: out of OpenAL sources; further sounds keep time silently");
        }
        return 0;
    }
    // Fixed at the listener's own position with no rolloff, so distance never changes the gain.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
    return s;
}

// Stops and detaches before deleting, which releases the buffer: OpenAL does not delete a buffer
// that is still attached to a source.
void AudioSystem::DeleteSource(unsigned source) {
    if (source == 0 || al_->context == nullptr) return;
    Bind();
    ALuint s = source;
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    alDeleteSources(1, &s);
}

// Uploads a clip on its first use and returns the same buffer afterwards; entries stay until
// CloseBackend. The first call may also decode the file on the calling thread. Zero means there is
// nothing to play, and the source then keeps its own time.
unsigned AudioSystem::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip || !usesOpenAl()) return 0;
    if (auto it = buffers_.find(clip.get()); it != buffers_.end()) return it->second.buffer;
    const auto& pcm = clip->Pcm();
    ALuint buffer = 0;
    if (!pcm.empty()) {
        Bind();
        alGetError();
        alGenBuffers(1, &buffer);
        ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        // The size is in bytes: 2 s of stereo at 48000 Hz are 192,000 samples, so 384,000 bytes.
        // OpenAL copies them during the call.
        alBufferData(buffer, format, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->frequency());
        if (alGetError() != AL_NO_ERROR) {
            Log::Error("audio clip %s: OpenAL refused its samples", clip->name().c_str());
            if (buffer != 0) alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    }
    // A failed clip is remembered too, so it is reported once, not on every play.
    buffers_.emplace(clip.get(), BufferEntry{clip, buffer});
    return buffer;
}

void AudioSystem::Register(AudioSource* source) { sources_.push_back(source); }

// Keeps the order of the others and ignores a source that is not in the list.
void AudioSystem::Unregister(AudioSource* source) {
    auto it = std::find(sources_.begin(), sources_.end(), source);
    if (it != sources_.end()) sources_.erase(it);
}

void AudioSystem::ListenerAdded() {
    ++listeners_;
    if (listeners_ > 1 && !reportedListeners_) {
        reportedListeners_ = true;
        Log::Warning("audio: %d audio listeners are active; the last one enabled sets the volume", listeners_);
    }
}

// Never goes below zero, and leaves the master volume as it was.
void AudioSystem::ListenerRemoved() { listeners_ = std::max(0, listeners_ - 1); }

// Fades follow game time, while clip positions and the mix follow real time, so slowing the game
// does not slow its sounds.
void AudioSystem::OnPhase(FramePhase phase) {
    if (phase != FramePhase::EndFrame) return;
    World* world = World::Current();
    if (world == nullptr) return;
    const TimeState& t = world->time();
    // Index loops: a source finishing a fade only stops itself, but stays registered.
    if (backend_ != AudioBackend::Loopback) {
        // Each step only touches its own source, so one pass does all three.
        for (size_t i = 0; i < sources_.size(); ++i) {
            AudioSource* s = sources_[i];
            s->AdvanceFade(t.deltaTime);
            s->AdvanceUnmixed(t.unscaledDeltaTime);
            s->SyncState();
        }
        return;
    }
    // In loopback the passes are separate because one render mixes all sources together. Fades
    // come first so the mix has this frame's gains, and SyncState comes last because rendering is
    // what brings a clip to its end.
    for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->AdvanceFade(t.deltaTime);
    for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->AdvanceUnmixed(t.unscaledDeltaTime);
    Render(t.unscaledDeltaTime);
    for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->SyncState();
}

// Turns elapsed time into whole frames and carries the fraction over. At 48000 Hz, frames of 1/144
// s ask for 333.33 each and render 333, 333 and 334, so the sound does not drift from the clock.
void AudioSystem::Render(double seconds) {
    if (seconds <= 0.0 || al_->device == nullptr) return;
    pendingFrames_ += seconds * frequency_;
    // The slack counts a sum such as 333.9999999 as 334. The remainder is then slightly negative,
    // which is why it is reset to zero below.
    auto frames = static_cast<int64_t>(std::floor(pendingFrames_ + 1e-6));
    pendingFrames_ -= static_cast<double>(frames);
    if (pendingFrames_ < 0.0) pendingFrames_ = 0.0;
    Bind();
    // Bounds the scratch buffer at 8192 floats however long the frame was.
    constexpr int64_t kChunk = 4096;
    lastMixSamples_ = 0;
    if (scratch_.size() < static_cast<size_t>(kChunk * 2)) scratch_.resize(static_cast<size_t>(kChunk * 2));
    double sumSquares = 0.0;
    float peak = 0.0f;
    const int64_t total = frames;
    while (frames > 0) {
        int64_t n = std::min(frames, kChunk);
        Extensions().renderSamples(al_->device, scratch_.data(), static_cast<ALCsizei>(n));
        // Describes what scratch_ holds now, the last chunk only: 5000 frames render as 4096 and
        // 904, leaving 1808 samples. Peak and RMS cover all 5000.
        lastMixSamples_ = static_cast<size_t>(n * 2);
        for (int64_t i = 0; i < n * 2; ++i) {
            float v = scratch_[static_cast<size_t>(i)];
            peak = std::max(peak, std::fabs(v));
            sumSquares += static_cast<double>(v) * v;
        }
        frames -= n;
    }
    renderedFrames_ += total;
    lastPeak_ = peak;
    // Averages over both channels, hence twice the frames. A call too short for one whole frame
    // reports silence instead of dividing by zero.
    lastRms_ = total > 0 ? static_cast<float>(std::sqrt(sumSquares / static_cast<double>(total * 2))) : 0.0f;
}

}  // namespace kestrix::engine
