#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"

namespace kestrix::engine {

class AudioClip;
class AudioSystem;

/// Plays one clip at a time: volume, pitch, loop, play from the start, stop,
/// pause, resume and a fade-out. Works the same on every backend: with audio
/// disabled it keeps the clip's time itself, so isPlaying() turns false when
/// the clip would have ended.
///
/// Disabling the component or its object stops it (a pooled effect put back
/// goes silent).
class AudioSource : public Component {
public:
    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 3.0f;

    AudioSource() = default;
    ~AudioSource() override;

    /// Stops the source and takes `clip` (null: nothing to play).
    void SetClip(std::shared_ptr<const AudioClip> clip);
    [[nodiscard]] const std::shared_ptr<const AudioClip>& clip() const { return clip_; }

    /// 0..1 (1 by default).
    void SetVolume(float volume);
    [[nodiscard]] float volume() const { return volume_; }
    /// Playback rate and pitch together, kMinPitch..kMaxPitch (1 by default).
    void SetPitch(float pitch);
    [[nodiscard]] float pitch() const { return pitch_; }
    void SetLoop(bool loop);
    [[nodiscard]] bool loop() const { return loop_; }

    /// Plays the clip from its start, also when it is playing or paused, and
    /// ends a running fade. Nothing happens without a clip.
    void Play();
    /// Stops and ends a running fade.
    void Stop();
    /// Holds the playing clip where it is; Resume goes on from there.
    void Pause();
    void Resume();
    /// Playing and not paused.
    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] bool isPaused() const { return state_ == State::Paused; }
    /// Seconds into the clip.
    [[nodiscard]] float time() const;

    /// Lowers the volume linearly to 0 over `seconds` of game time, then
    /// stops; the volume stays at 0 afterwards. A stopped source does nothing;
    /// `seconds` <= 0 stops at once.
    void FadeOut(float seconds);
    /// Ends a running fade where it is (the volume keeps its current value).
    void StopFade() { fading_ = false; }
    [[nodiscard]] bool isFading() const { return fading_; }

    void Awake() override;
    void OnDisable() override;

    // Called by AudioSystem each frame.
    void AdvanceFade(double gameSeconds);
    void AdvanceUnmixed(double realSeconds);
    void SyncState();

private:
    enum class State : uint8_t { Stopped, Playing, Paused };

    bool EnsureSource();
    void ApplyGain() const;
    [[nodiscard]] bool mixed() const { return source_ != 0 && bufferAttached_ && !unmixed_; }
    [[nodiscard]] bool OpenAlPlaying() const;

    AudioSystem* system_ = nullptr;
    std::shared_ptr<const AudioClip> clip_;
    unsigned source_ = 0;          // OpenAL source, made on first play
    bool bufferAttached_ = false;  // clip_'s buffer is on source_
    bool unmixed_ = true;          // this play keeps its own time (no OpenAL)
    State state_ = State::Stopped;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    double position_ = 0.0;  // seconds, when unmixed

    bool fading_ = false;
    float fadeFrom_ = 1.0f;
    double fadeElapsed_ = 0.0;
    double fadeDuration_ = 0.0;
};

}  // namespace kestrix::engine
