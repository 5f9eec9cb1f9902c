#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonDrawer.h"
#include "engine/skeleton/SkeletonMesh.h"

namespace kestrix::engine {

/// A skeleton on a scene object: one or more skeleton sets (body types that
/// share animation names), one of them active. The active set's animation
/// advances in Update with the game clock, so a headless run plays the same
/// events as a window. The pose is a pure function of the track, skin and
/// flip, so it is computed only when something reads it (drawing, after-images,
/// skeleton()); a headless fight never pays for it. Drawn on the Fighters
/// sorting layer unless told otherwise.
class SkeletonAnimation : public Renderer {
public:
    static constexpr float kFlashOutlineLuma = 0.09f;

    SkeletonAnimation();
    ~SkeletonAnimation() override;

    /// Adds a set from resource path "Skeletons/<name>"; returns its index,
    /// or -1 after one log line. The first set added becomes active.
    int AddSkeletonSet(std::string_view resourcePath);
    int AddSkeletonSet(std::shared_ptr<const SkeletonData> data);
    /// Adds every set listed in a set index ({"sets": ["Skeletons/slim", ...]});
    /// returns how many were added. A listed set that does not load is left out
    /// (see ListedSet).
    int AddSkeletonSets(std::string_view indexPath = "Skeletons/SkeletonSets");
    /// The set made from entry `position` of the set indexes added so far, in listing
    /// order: -1 when that entry did not load or there is no such entry. Content names
    /// sets by their place in the index, which a set that failed to load must not shift.
    [[nodiscard]] int ListedSet(int position) const;
    [[nodiscard]] int listedCount() const { return static_cast<int>(listed_.size()); }

    [[nodiscard]] int setCount() const { return static_cast<int>(sets_.size()); }
    [[nodiscard]] int activeSet() const { return active_; }
    /// Only the active set advances, fires events and draws. Out of range:
    /// one log line, no change.
    bool SetActiveSet(int index);

    /// The active set's skeleton, posed as of now, and track (null when no set
    /// was added). The writable track is taken as changed: the next read poses again.
    [[nodiscard]] Skeleton* skeleton();
    [[nodiscard]] const Skeleton* skeleton() const;
    [[nodiscard]] AnimationState* state();
    [[nodiscard]] const AnimationState* state() const;
    /// Any set as it stands (only the active one is ever posed).
    [[nodiscard]] Skeleton* skeleton(int set);
    [[nodiscard]] AnimationState* state(int set);

    /// On the active set; see AnimationState::SetAnimation.
    const TrackEntry* SetAnimation(std::string_view name, bool loop, bool forceRestart = false);
    /// Name of the active set's current animation ("" when none).
    [[nodiscard]] std::string_view currentAnimation() const;
    /// Applies a skin to the active set and resets its slots to the setup pose.
    bool SetSkin(std::string_view name);
    /// Applied to every set.
    void SetTimeScale(float scale);
    [[nodiscard]] float timeScale() const { return timeScale_; }

    void SetColor(Color tint) { color_ = tint; }
    [[nodiscard]] Color color() const { return color_; }
    /// A struck body lights up: its drawn colours lean towards `color` by
    /// `strength` (0..1) at once, easing back to nothing over `seconds` of game
    /// time (so it holds through a pause). Colours as dark as an outline
    /// (luma below kFlashOutlineLuma) keep theirs. A new flash replaces the one
    /// running. Drawing only; bone poses and events are untouched.
    void Flash(Color color, float strength, float seconds);
    /// How far the drawing leans towards the flash colour now (0 when none).
    [[nodiscard]] float flashAmount() const;
    [[nodiscard]] Color flashColor() const { return flashColor_; }
    /// Shifts the drawn body (and the after-images taken from it) by `offset`
    /// world units without moving the object: staging, not placement.
    void SetDrawOffset(Vector2 offset) { drawOffset_ = offset; }
    [[nodiscard]] Vector2 drawOffset() const { return drawOffset_; }
    void SetFlipX(bool flip);
    [[nodiscard]] bool flipX() const { return flipX_; }
    /// Size of one skeleton unit in the object's local space (skeletons are
    /// authored in world units; a node scaled by 15 would use 1/15).
    void SetSkeletonScale(float scale) { skeletonScale_ = scale; }
    [[nodiscard]] float skeletonScale() const { return skeletonScale_; }

    /// Skeleton space to world space for the active set, as drawn (draw offset included).
    [[nodiscard]] Matrix2D SkeletonToWorld() const;
    /// The active set's current pose as world-space triangles.
    void BuildMesh(SkeletonMesh& out, Color tint) const;
    /// Brings the pose up to date with the track without advancing time.
    void RefreshPose() const;

    // Forwarded from the active set's track.
    Event<const TrackEntry&> OnStart;
    Event<const TrackEntry&> OnEnd;
    Event<const TrackEntry&> OnComplete;
    Event<const TrackEntry&, const SkeletonEvent&> OnEvent;

    void Update() override;
    /// Renderer: the active set's pose, tinted by color().
    void Submit(DrawList& list) override;

private:
    struct Set {
        std::unique_ptr<Skeleton> skeleton;
        std::unique_ptr<AnimationState> state;
    };
    void Pose(const Set& set) const;
    [[nodiscard]] Skeleton* activeSkeleton() const;
    [[nodiscard]] AnimationState* activeState() const;

    std::vector<Set> sets_;
    std::vector<int> listed_;  // set index per entry of the set indexes, -1 for one that failed
    int active_ = -1;
    // The pose is a cache of the track's state; reading it through a const path may refresh it.
    mutable uint32_t posedSerial_ = 0;
    mutable bool poseDirty_ = true;
    Color color_{};
    Color flashColor_{};
    float flashStrength_ = 0.0f;
    float flashSeconds_ = 0.0f;
    double flashStart_ = 0.0;
    Vector2 drawOffset_{0, 0};
    bool flipX_ = false;
    float skeletonScale_ = 1.0f;
    float timeScale_ = 1.0f;
    SkeletonMesh scratch_;  // rebuilt every drawn frame, capacity kept
    SkeletonDrawer drawer_;
    int sortingOrder_ = 0;
};

}  // namespace kestrix::engine
