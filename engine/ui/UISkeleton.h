#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"
#include "engine/skeleton/SkeletonDrawer.h"
#include "engine/skeleton/SkeletonMesh.h"
#include "engine/ui/Graphic.h"

namespace kestrix::engine {

class AnimationState;
class Skeleton;
class SkeletonData;
struct TrackEntry;

/// Where a fitted skeleton sits in its rectangle.
enum class UISkeletonAnchor : uint8_t {
    Feet,    // its lowest point on the rectangle's lower margin, centred across
    Centre,  // its middle on the rectangle's middle
};

enum class UISkeletonFit : uint8_t {
    Contain,     // scaled so its setup pose fills `fill` of the rectangle on the tighter side
    FixedScale,  // `fixedScale` canvas units per skeleton unit (bodies keep their relative sizes)
};

/// A skeleton drawn as an interface element: a fighter preview or portrait in
/// a RectTransform. It holds one or more skeleton sets (body types that share
/// animation and skin names; the same sets a fighter carries), shows one,
/// plays a looped animation on real time (menus animate while the game is
/// paused) or game time, and draws in the UI's order, clipped by the masks above
/// it and faded by its groups. The size it fits by is the active set's setup
/// pose with the current skin, so a playing animation neither jitters nor rescales.
/// The pose is computed only when the element is drawn. Not a pointer target unless
/// `raycastTarget` is set.
class UISkeleton : public Graphic {
public:
    UISkeleton();
    ~UISkeleton() override;

    /// Adds a set from resource path "Skeletons/<name>"; returns its index, or
    /// -1 after one log line. The first set added becomes active.
    int AddSkeletonSet(std::string_view resourcePath);
    int AddSkeletonSet(std::shared_ptr<const SkeletonData> data);
    /// Every set of a set index ({"sets": [...]}); returns how many loaded.
    int AddSkeletonSets(std::string_view indexPath = "Skeletons/SkeletonSets");
    /// The set made from entry `position` of the set indexes (a record's
    /// skeleton_set_index), or -1 when that entry did not load or does not exist.
    [[nodiscard]] int ListedSet(int position) const;
    [[nodiscard]] int setCount() const { return static_cast<int>(sets_.size()); }
    [[nodiscard]] int activeSet() const { return active_; }
    /// Out of range: one log line, no change.
    bool SetActiveSet(int index);

    /// Applies a skin to the active set and puts its slots in the setup pose.
    bool SetSkin(std::string_view name);
    /// Plays `name` on the active set (a preview loops by default).
    const TrackEntry* SetAnimation(std::string_view name, bool loop = true, bool forceRestart = false);
    [[nodiscard]] std::string_view currentAnimation() const;
    /// Bones and slots to the setup pose; a playing animation starts again from its beginning.
    void ResetPose();
    /// A portrait: the set listed at `listedPosition`, with `skin`, pose reset.
    /// False (after a log line) when the set or the skin is missing; the view then keeps what it showed.
    bool ShowLook(int listedPosition, std::string_view skin);

    UISkeletonAnchor anchor = UISkeletonAnchor::Feet;
    UISkeletonFit fit = UISkeletonFit::Contain;
    /// Share of the rectangle a contained skeleton takes (the rest is margin).
    float fill = 0.9f;
    float fixedScale = 1.0f;
    /// Real time (default: previews move in a paused game) or game time.
    bool unscaledTime = true;
    float timeScale = 1.0f;
    /// Mirrored around its middle (an opponent facing the player).
    bool flipX = false;
    /// Drawn in shades of grey (a locked fighter).
    bool greyscale = false;

    /// The active set's skeleton and track (null without sets).
    [[nodiscard]] const Skeleton* skeleton() const;
    [[nodiscard]] AnimationState* state();
    /// The setup-pose box the fit uses, in skeleton units (empty without a set).
    [[nodiscard]] RectF fitBounds() const;
    /// Skeleton units to canvas units as drawn now.
    [[nodiscard]] Matrix2D SkeletonToCanvas() const;

    void Update() override;
    void Draw(UIDrawContext& ctx) override;

private:
    struct Set;
    [[nodiscard]] Set* Active() const;

    std::vector<std::unique_ptr<Set>> sets_;
    std::vector<int> listed_;
    int active_ = -1;
    mutable RectF bounds_{};
    mutable bool boundsDirty_ = true;
    mutable SkeletonMesh mesh_;  // capacity kept: drawing does not allocate once warm
    SkeletonDrawer drawer_;
};

}  // namespace kestrix::engine
