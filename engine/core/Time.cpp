#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/World.h"

namespace kestrix::engine {
namespace {
// Reads with no world current return zeros rather than crashing tools that
// touch Time outside a frame.
const TimeState kNoWorld{};
const TimeState& State() {
    World* w = World::Current();
    return w != nullptr ? w->time() : kNoWorld;
}
}  // namespace

void TimeState::Advance(double realSeconds) {
    if (realSeconds < 0.0) realSeconds = 0.0;
    realtime += realSeconds;
    double capped = std::min(realSeconds, static_cast<double>(maximumDeltaTime));
    unscaledDeltaTime = static_cast<float>(capped);
    deltaTime = static_cast<float>(capped * timeScale);
    unscaledTime += capped;
    time += capped * timeScale;
    ++frameCount;
}

float Time::deltaTime() { return State().deltaTime; }
float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(State().time); }
double Time::timeAsDouble() { return State().time; }
float Time::unscaledTime() { return static_cast<float>(State().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(State().realtime); }
double Time::realtimeAsDouble() { return State().realtime; }
int Time::frameCount() { return State().frameCount; }
float Time::timeScale() { return State().timeScale; }
int Time::targetFrameRate() { return State().targetFrameRate; }
float Time::maximumDeltaTime() { return State().maximumDeltaTime; }

void Time::SetTimeScale(float scale) {
    if (World* w = World::Current()) w->time().timeScale = std::max(0.0f, scale);
}

void Time::SetTargetFrameRate(int fps) {
    if (World* w = World::Current()) w->time().targetFrameRate = std::max(1, fps);
}

}  // namespace kestrix::engine
