/*
 * Advances a world's clocks by one frame and settles its time scale from the requests held by
 * several owners. The Time functions forward to the state of the thread's current world: with
 * none, reads see a default state and writes are dropped. TimeState keeps the outcome of the
 * requests in scale_, which Advance applies to the next frame.
 */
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
TimeState* MutableState() {
    World* w = World::Current();
    return w != nullptr ? &w->time() : nullptr;
}
}  // namespace

void TimeState::Advance(double realSeconds) {
    if (realSeconds < 0.0) realSeconds = 0.0;
    realtime += realSeconds;
    pausedFrame = Holds(TimeScaleOwner::Pause);
    if (!pausedFrame) unpausedRealtime += realSeconds;
    // The cap spares realtime and unpausedRealtime, which take the whole stall. With the 1/3 s cap
    // and scale 0.5, a 1 s stall adds 1 to realtime, 1/3 to unscaledTime and 1/6 to time.
    double capped = std::min(realSeconds, static_cast<double>(maximumDeltaTime));
    unscaledDeltaTime = static_cast<float>(capped);
    deltaTime = static_cast<float>(capped * scale_);
    unscaledTime += capped;
    time += capped * scale_;
    ++frameCount;
}

void TimeState::RequestScale(TimeScaleOwner owner, float scale) {
    // Count and above have no slot in requests_.
    if (owner >= TimeScaleOwner::Count) return;
    requests_[static_cast<size_t>(owner)] = std::max(0.0f, scale);
    held_ = static_cast<uint8_t>(held_ | Bit(owner));
    Recompute();
}

void TimeState::ReleaseScale(TimeScaleOwner owner) {
    if (owner >= TimeScaleOwner::Count) return;
    held_ = static_cast<uint8_t>(held_ & ~Bit(owner));
    requests_[static_cast<size_t>(owner)] = 0.0f;
    Recompute();
}

// Must follow each change to held_ or requests_, since timeScale() and Advance read only scale_.
// Held requests of 0.3 and 0.5 give 0.3; the first one taken replaces the default 1, so a lone 2
// gives 2.
void TimeState::Recompute() {
    if (Holds(TimeScaleOwner::Pause)) {
        scale_ = RequestOf(TimeScaleOwner::Pause);
        return;
    }
    float scale = 1.0f;
    bool any = false;
    for (size_t i = 0; i < requests_.size(); ++i) {
        if ((held_ & (1u << i)) == 0) continue;
        scale = any ? std::min(scale, requests_[i]) : requests_[i];
        any = true;
    }
    scale_ = scale;
}

float Time::deltaTime() { return State().deltaTime; }
float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(State().time); }
double Time::timeAsDouble() { return State().time; }
float Time::unscaledTime() { return static_cast<float>(State().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(State().realtime); }
double Time::realtimeAsDouble() { return State().realtime; }
double Time::unpausedRealtimeAsDouble() { return State().unpausedRealtime; }
bool Time::frameWasPaused() { return State().pausedFrame; }
int Time::frameCount() { return State().frameCount; }
float Time::timeScale() { return State().timeScale(); }
int Time::targetFrameRate() { return State().targetFrameRate; }
float Time::maximumDeltaTime() { return State().maximumDeltaTime; }

void Time::RequestScale(TimeScaleOwner owner, float scale) {
    if (TimeState* t = MutableState()) t->RequestScale(owner, scale);
}

void Time::ReleaseScale(TimeScaleOwner owner) {
    if (TimeState* t = MutableState()) t->ReleaseScale(owner);
}

bool Time::HoldsScale(TimeScaleOwner owner) { return State().Holds(owner); }

void Time::SetTimeScale(float scale) {
    // Released rather than held at 1, which would cap another owner's 2 at 1.
    if (scale == 1.0f) {
        ReleaseScale(TimeScaleOwner::Manual);
    } else {
        RequestScale(TimeScaleOwner::Manual, scale);
    }
}

void Time::SetTargetFrameRate(int fps) {
    if (World* w = World::Current()) w->time().targetFrameRate = std::max(1, fps);
}

ScopedTimeScale::ScopedTimeScale(TimeScaleOwner owner, float scale) : state_(MutableState()), owner_(owner) {
    Set(scale);
}

void ScopedTimeScale::Set(float scale) {
    if (state_ != nullptr) state_->RequestScale(owner_, scale);
}

void ScopedTimeScale::Release() {
    if (state_ == nullptr) return;
    state_->ReleaseScale(owner_);
    // Makes a second call, such as the destructor's, leave alone a request the owner has made
    // since.
    state_ = nullptr;
}

}  // namespace kestrix::engine
