#pragma once

#include <cstdint>

namespace kestrix::engine {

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
    static int frameCount();
    static float timeScale();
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
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    int targetFrameRate = 30;

    /// Starts a frame that took `realSeconds` of real time.
    void Advance(double realSeconds);
};

}  // namespace kestrix::engine
