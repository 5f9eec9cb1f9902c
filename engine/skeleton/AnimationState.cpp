/*
 * Plays one animation at a time and reports its starts, ends, loop ends and events. SetAnimation
 * gives each new entry a fresh serial, Update moves the clock and has FireEvents report the span
 * just covered, and Apply poses a skeleton at the resulting time. Listeners may change the track
 * from inside a callback, so they get copies of the entry, and the serial is compared before work
 * on it goes on.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/skeleton/Skeleton.h"

namespace kestrix::engine {

namespace {
// A frame longer than this many loops skips the older turns (their events
// would all land on one frame anyway).
constexpr double kMaxTurnsPerUpdate = 64.0;
}  // namespace

// Loops wrap: 2.5 s into a 1 s loop gives 0.5, and exactly 1 s gives 0. A zero-length loop must
// not reach fmod, so it takes the min below and stays at 0.
float TrackEntry::animationTime() const {
    float d = animation->duration;
    if (loop && d > 0.0f) return std::fmod(trackTime, d);
    return std::min(trackTime, d);
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

const TrackEntry* AnimationState::SetAnimation(std::string_view name, bool loop, bool forceRestart) {
    const AnimationData* anim = data_->FindAnimation(name);
    if (anim == nullptr) {
        Log::Warning("skeleton %s: no animation \"%.*s\", keeping \"%s\"", data_->name().c_str(),
                     static_cast<int>(name.size()), name.data(), hasCurrent_ ? current_.name().c_str() : "");
        return current();
    }
    if (hasCurrent_ && current_.animation == anim && current_.loop == loop && !forceRestart) return &current_;

    TrackEntry old = current_;
    bool hadOld = hasCurrent_;
    // The new entry is in place before any listener runs, so current() already returns it inside
    // OnEnd.
    current_ = TrackEntry{};
    current_.animation = anim;
    current_.loop = loop;
    current_.serial = ++nextSerial_;
    hasCurrent_ = true;
    uint32_t serial = current_.serial;
    if (hadOld) {
        OnEnd.Invoke(old);
        // An OnEnd listener may have replaced or cleared this entry; its OnStart must not follow
        // then.
        if (!StillCurrent(serial)) return current();
    }
    TrackEntry snapshot = current_;
    OnStart.Invoke(snapshot);
    return current();
}

void AnimationState::ClearTrack() {
    if (!hasCurrent_) return;
    TrackEntry old = current_;
    // Cleared before OnEnd, so an animation set by a listener is not wiped afterwards.
    hasCurrent_ = false;
    current_ = TrackEntry{};
    OnEnd.Invoke(old);
}

bool AnimationState::FireEvents(float from, float to, bool inclusiveFrom, uint32_t serial) {
    const auto& events = current_.animation->events;
    const auto& defs = data_->events();
    for (size_t i = 0; i < events.size(); ++i) {
        const EventKey& k = events[i];
        // Stopping at the first later key relies on keys sorted by time.
        if (k.time > to) break;
        if (k.time < from || (k.time == from && !inclusiveFrom)) continue;
        SkeletonEvent ev;
        ev.data = &defs[static_cast<size_t>(k.event)];
        ev.time = k.time;
        ev.intValue = k.intValue;
        ev.stringValue = k.stringValue;
        TrackEntry snapshot = current_;
        OnEvent.Invoke(snapshot, ev);
        if (!StillCurrent(serial)) return false;
    }
    return true;
}

void AnimationState::Update(float deltaSeconds) {
    if (!hasCurrent_) return;
    float dt = std::isfinite(deltaSeconds) ? std::max(0.0f, deltaSeconds) * timeScale_ : 0.0f;
    TrackEntry& e = current_;
    const uint32_t serial = e.serial;
    const bool first = e.lastTrackTime < 0.0f;
    const double prev = first ? 0.0 : e.lastTrackTime;
    const double now = static_cast<double>(e.trackTime) + dt;
    e.trackTime = static_cast<float>(now);
    e.lastTrackTime = e.trackTime;
    const double dur = e.duration();

    if (!e.loop || dur <= 0.0) {
        double to = std::min(now, dur);
        double from = std::min(prev, dur);
        // The first update fires keys at time 0 even for a zero step. Once the end is held, to
        // equals from and nothing fires again.
        if (first || to > from) {
            if (!FireEvents(static_cast<float>(from), static_cast<float>(to), first, serial)) return;
        }
        if (e.completions == 0 && now >= dur) {
            e.completions = 1;
            TrackEntry snapshot = e;
            OnComplete.Invoke(snapshot);
        }
        return;
    }

    double start = prev;
    bool inclusive = first;
    if (now - start > kMaxTurnsPerUpdate * dur) {
        start = now - kMaxTurnsPerUpdate * dur;
        inclusive = false;
    }
    double turn = std::floor(start / dur);
    // With a 1 s loop going from 0.75 to 2.25, the spans are (0.75, 1], (-0.25, 1] and (-1.25,
    // 0.25], with completions after the first two.
    for (double base = turn * dur; base <= now; base += dur) {
        double from = start - base;  // negative for every turn after the first: its time 0 counts
        double to = std::min(now - base, dur);
        bool inc = inclusive && base <= start;
        if (!FireEvents(static_cast<float>(from), static_cast<float>(to), inc, serial)) return;
        double end = base + dur;
        // The second test keeps a loop end that lies at or before the start from being counted
        // twice.
        if (end <= now && end > start) {
            ++current_.completions;
            TrackEntry snapshot = current_;
            OnComplete.Invoke(snapshot);
            if (!StillCurrent(serial)) return;
        }
    }
}

void AnimationState::Apply(Skeleton& skeleton) const {
    if (!hasCurrent_) return;
    if (&skeleton.data() != data_.get()) {
        Log::Error("skeleton %s: animation state applied to skeleton %s", data_->name().c_str(),
                   skeleton.data().name().c_str());
        return;
    }
    // Without the reset, whatever this animation does not key would keep the values of the one
    // before.
    skeleton.SetBonesToSetupPose();
    skeleton.SetSlotsToSetupPose();
    current_.animation->Apply(skeleton, current_.animationTime());
}

}  // namespace kestrix::engine
