/*
 * Plays a clip through an OpenAL source when the audio system can give one, and otherwise counts
 * the play position itself. Volume, pitch and loop live in fields, so they can be set before a
 * source exists and are copied to it on creation. Each play decides anew which of the two ways it
 * uses. Awake must run first, since it finds the audio system that the rest relies on.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace kestrix::engine {
namespace {
// Frame times summed as doubles drift below exact sums; without slack a
// 0.4 s fade at 30 fps would take 13 frames instead of 12.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// Without Awake there is nothing to undo. Unregistering comes first, so the system's frame loop no
// longer holds this pointer.
AudioSource::~AudioSource() {
    if (system_ == nullptr) return;
    system_->Unregister(this);
    system_->DeleteSource(source_);
}

void AudioSource::Awake() {
    system_ = &World::Current()->Service<AudioSystem>();
    system_->Register(this);
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    // Must come before the buffer is detached: OpenAL refuses to change AL_BUFFER on a playing or
    // paused source.
    Stop();
    if (clip == clip_) return;
    clip_ = std::move(clip);
    if (bufferAttached_ && source_ != 0) {
        system_->Bind();
        alSourcei(source_, AL_BUFFER, 0);
    }
    bufferAttached_ = false;
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::isfinite(volume) ? Mathf::Clamp01(volume) : 1.0f;
    ApplyGain();
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = std::isfinite(pitch) ? Mathf::Clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
    if (source_ != 0) {
        system_->Bind();
        alSourcef(source_, AL_PITCH, pitch_);
    }
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (source_ != 0) {
        system_->Bind();
        alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
    }
}

void AudioSource::ApplyGain() const {
    if (source_ == 0) return;
    system_->Bind();
    alSourcef(source_, AL_GAIN, volume_);
}

// False means this play has to keep its own time. A source made before the buffer failed is kept,
// and the next Play goes on from there.
bool AudioSource::EnsureSource() {
    if (system_ == nullptr || !system_->usesOpenAl()) return false;
    if (source_ == 0) {
        source_ = system_->CreateSource();
        if (source_ == 0) return false;
        system_->Bind();
        alSourcef(source_, AL_GAIN, volume_);
        alSourcef(source_, AL_PITCH, pitch_);
        alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
    }
    if (!bufferAttached_) {
        unsigned buffer = system_->BufferFor(clip_);
        if (buffer == 0) return false;
        system_->Bind();
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer));
        bufferAttached_ = true;
    }
    return true;
}

void AudioSource::Play() {
    fading_ = false;
    if (!clip_) {
        Stop();
        return;
    }
    position_ = 0.0;
    state_ = State::Playing;
    unmixed_ = !EnsureSource();
    if (!unmixed_) {
        system_->Bind();
        // Playing a paused source would only resume it; rewinding makes it start from the
        // beginning.
        alSourceRewind(source_);
        alSourcePlay(source_);
    }
}

void AudioSource::Stop() {
    fading_ = false;
    state_ = State::Stopped;
    position_ = 0.0;
    if (source_ != 0) {
        system_->Bind();
        alSourceStop(source_);
    }
}

void AudioSource::Pause() {
    // Asks OpenAL as well, so a clip that has just run out is not marked as paused.
    if (!isPlaying()) return;
    state_ = State::Paused;
    if (mixed()) {
        system_->Bind();
        alSourcePause(source_);
    }
}

void AudioSource::Resume() {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    if (mixed()) {
        system_->Bind();
        alSourcePlay(source_);
    }
}

bool AudioSource::OpenAlPlaying() const {
    system_->Bind();
    ALint st = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &st);
    return st == AL_PLAYING;
}

bool AudioSource::isPlaying() const {
    if (state_ != State::Playing) return false;
    return mixed() ? OpenAlPlaying() : true;
}

float AudioSource::time() const {
    if (state_ == State::Stopped) return 0.0f;
    if (!mixed()) return static_cast<float>(position_);
    system_->Bind();
    ALfloat offset = 0.0f;
    alGetSourcef(source_, AL_SEC_OFFSET, &offset);
    return offset;
}

void AudioSource::FadeOut(float seconds) {
    if (state_ == State::Stopped) return;
    // Written as a negation so that NaN also stops at once.
    if (!(seconds > 0.0f)) {
        volume_ = 0.0f;
        ApplyGain();
        Stop();
        return;
    }
    fading_ = true;
    fadeFrom_ = volume_;
    fadeElapsed_ = 0.0;
    fadeDuration_ = seconds;
}

void AudioSource::AdvanceFade(double gameSeconds) {
    if (!fading_) return;
    fadeElapsed_ += gameSeconds;
    if (fadeElapsed_ + kTimeEpsilon >= fadeDuration_) {
        volume_ = 0.0f;
        ApplyGain();
        Stop();
        return;
    }
    volume_ = fadeFrom_ * static_cast<float>(1.0 - fadeElapsed_ / fadeDuration_);
    ApplyGain();
}

void AudioSource::AdvanceUnmixed(double realSeconds) {
    if (state_ != State::Playing || mixed() || !clip_) return;
    const double length = clip_->lengthSeconds();
    // Pitch scales the clip's time: at pitch 2, 0.05 real seconds move it on by 0.1.
    position_ += realSeconds * pitch_;
    if (position_ + kTimeEpsilon < length) return;
    // An empty clip ends even when looping, as fmod by zero gives NaN.
    if (loop_ && length > 0.0) {
        // Drops whole laps after a long frame: 3.2 s into a 1.5 s clip becomes 0.2 s. A remainder
        // within the slack of the end counts as the start of the next lap.
        position_ = std::fmod(position_, length);
        if (position_ + kTimeEpsilon >= length) position_ = 0.0;
        return;
    }
    state_ = State::Stopped;
    position_ = 0.0;
}

// OpenAL ends a mixed clip by itself; this brings state_ in line with it.
void AudioSource::SyncState() {
    if (state_ == State::Playing && mixed() && !OpenAlPlaying()) state_ = State::Stopped;
}

}  // namespace kestrix::engine
