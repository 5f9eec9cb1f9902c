#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestrix::engine {

/// Who holds a request on the world's time scale. Each owner holds at most one
/// request and changes or drops only its own, so one can never undo another's.
enum class TimeScaleOwner : uint8_t {
    Pause,     ///< the pause menu: while held, its scale (0) overrides all others
    KnockOut,  ///< the knock-out slow motion
    Tutorial,  ///< the tutorial's slow-down and freeze
    Manual,    ///< tools and tests (Time::SetTimeScale)
    Count,
};

/// Frame timing of the current world. Game code reads it; only the world's
/// frame loop advances it.
class Time {
public:
    /// Scaled frame time in seconds (real frame time x timeScale, capped).
    static float deltaTime();
    static float unscaledDeltaTime();
    /// Scaled seconds since the world started.
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    /// Real seconds since start-up (virtual and exact in headless runs).
    static float realtimeSinceStartup();
    static double realtimeAsDouble();
    /// Real seconds of frames that ran with no pause held: a real-time schedule
    /// on this clock waits through a pause instead of running out under it.
    static double unpausedRealtimeAsDouble();
    /// Whether this frame's time was advanced while a pause was held.
    static bool frameWasPaused();
    static int frameCount();
    /// The scale the held requests make now (1 with none); the next frame runs at it.
    static float timeScale();
    /// Holds (or changes) `owner`'s request; negative reads as 0.
    static void RequestScale(TimeScaleOwner owner, float scale);
    static void ReleaseScale(TimeScaleOwner owner);
    [[nodiscard]] static bool HoldsScale(TimeScaleOwner owner);
    /// The Manual owner's request (tools and tests): 1 releases it.
    static void SetTimeScale(float scale);
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    /// A stall longer than this counts as this long, so nothing jumps across the map.
    static float maximumDeltaTime();
};

struct TimeState {
    double time = 0.0;
    double unscaledTime = 0.0;
    double realtime = 0.0;
    double unpausedRealtime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    int targetFrameRate = 30;
    bool pausedFrame = false;

    /// Starts a frame that took `realSeconds` of real time.
    void Advance(double realSeconds);

    /// A held pause gives its own scale; otherwise the slowest held request
    /// wins (a freeze beats a slow motion); with none the scale is 1.
    [[nodiscard]] float timeScale() const { return scale_; }
    void RequestScale(TimeScaleOwner owner, float scale);
    void ReleaseScale(TimeScaleOwner owner);
    [[nodiscard]] bool Holds(TimeScaleOwner owner) const { return (held_ & Bit(owner)) != 0; }
    [[nodiscard]] float RequestOf(TimeScaleOwner owner) const { return requests_[static_cast<std::size_t>(owner)]; }

private:
    static constexpr uint8_t Bit(TimeScaleOwner owner) {
        return static_cast<uint8_t>(1u << static_cast<unsigned>(owner));
    }
    void Recompute();

    std::array<float, static_cast<std::size_t>(TimeScaleOwner::Count)> requests_{};
    uint8_t held_ = 0;
    float scale_ = 1.0f;
};

/// One owner's request for as long as this lives (or until Release): a routine
/// holding one gives its request back even when it is stopped midway.
class ScopedTimeScale {
public:
    ScopedTimeScale(TimeScaleOwner owner, float scale);
    ~ScopedTimeScale() { Release(); }
    ScopedTimeScale(const ScopedTimeScale&) = delete;
    ScopedTimeScale& operator=(const ScopedTimeScale&) = delete;

    void Set(float scale);
    void Release();

private:
    TimeState* state_;  // the world it was made in, even if another is current when it ends
    TimeScaleOwner owner_;
};

}  // namespace kestrix::engine
