#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/skeleton/SkeletonData.h"

namespace kestrix::engine {

class Skeleton;

/// The animation playing on a track and how far it has got.
struct TrackEntry {
    const AnimationData* animation = nullptr;
    bool loop = false;
    float trackTime = 0.0f;       // scaled seconds since it was set
    float lastTrackTime = -1.0f;  // end of the span already handled; negative before the first update
    int completions = 0;          // loops finished (at most 1 for a play-once animation)
    uint32_t serial = 0;          // tells replaced entries apart

    [[nodiscard]] const std::string& name() const { return animation->name; }
    [[nodiscard]] float duration() const { return animation->duration; }
    /// The pose time: wrapped for loops, held at the end for play-once animations.
    [[nodiscard]] float animationTime() const;
    /// A play-once animation that reached its end (it holds the last pose).
    [[nodiscard]] bool IsComplete() const { return !loop && completions > 0; }
};

/// An animation event as it fires.
struct SkeletonEvent {
    const EventData* data = nullptr;
    float time = 0.0f;  // time within the animation
    int intValue = 0;
    std::string_view stringValue;

    [[nodiscard]] const std::string& name() const { return data->name; }
};

/// One animation track over a skeleton's data.
///
/// Events fire for times in (last update, this update]; the first update
/// also covers time 0. A loop fires its events again every turn; a play-once
/// animation fires each event once, completes once and then holds its last pose.
/// Callbacks: OnStart when an animation is set, OnEnd when it is replaced or
/// cleared, OnComplete at each loop end (once for play-once), OnEvent.
/// Callbacks may set another animation; the old one then stops at once.
class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    /// Plays `name`. If it is already current with the same loop flag nothing
    /// happens (it is not restarted) unless `forceRestart`. An unknown name
    /// logs one line and keeps the current animation. Returns the current entry.
    const TrackEntry* SetAnimation(std::string_view name, bool loop, bool forceRestart = false);
    /// Stops the track (OnEnd fires); Apply leaves the skeleton alone afterwards.
    void ClearTrack();

    [[nodiscard]] const TrackEntry* current() const { return hasCurrent_ ? &current_ : nullptr; }
    [[nodiscard]] bool IsPlaying(std::string_view name) const { return hasCurrent_ && current_.name() == name; }

    /// Advances by `deltaSeconds` x timeScale and fires events and completions.
    void Update(float deltaSeconds);
    /// Poses `skeleton` for the current time: setup pose first, then the
    /// animation's timelines. Does not update world transforms.
    void Apply(Skeleton& skeleton) const;

    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    [[nodiscard]] float timeScale() const { return timeScale_; }

    [[nodiscard]] const SkeletonData& data() const { return *data_; }

    Event<const TrackEntry&> OnStart;
    Event<const TrackEntry&> OnEnd;
    Event<const TrackEntry&> OnComplete;
    Event<const TrackEntry&, const SkeletonEvent&> OnEvent;

private:
    [[nodiscard]] bool StillCurrent(uint32_t serial) const { return hasCurrent_ && current_.serial == serial; }
    bool FireEvents(float from, float to, bool inclusiveFrom, uint32_t serial);

    std::shared_ptr<const SkeletonData> data_;
    TrackEntry current_{};
    bool hasCurrent_ = false;
    uint32_t nextSerial_ = 0;
    float timeScale_ = 1.0f;
};

}  // namespace kestrix::engine
