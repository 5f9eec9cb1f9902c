#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "fighters/FighterEnums.h"

namespace kestrix::engine {
class SkeletonAnimation;
class GameObject;
struct TrackEntry;
struct SkeletonEvent;
}  // namespace kestrix::engine

namespace kestrix {

class BaseCharacter;

/// Plays the fighter's animations by index and turns the active skeleton's
/// "Hit" events into an armed attack box (the descendant "ATK_COLLIDER").
class FighterAnimator : public engine::Component {
public:
    std::vector<engine::Ref<engine::SkeletonAnimation>> mSkeletonAnimation;
    engine::Ref<engine::GameObject> mAttackCollider;
    engine::Ref<BaseCharacter> mCharacter;
    int32_t mActiveIndex = 0;
    AnimationIndex::eAnimationIndex mCurrentAnimationIndex = AnimationIndex::IDLE;

    void Awake() override;
    void OnDestroy() override;

    /// Activates skeleton `activeIndex` (set 0 when out of range, with one log line) and listens
    /// to its animation events; HasSkeleton() tells whether that set is there to play.
    void Init(int activeIndex);
    /// Never restarts the animation already playing; only the idle loop loops.
    void Play(const std::string& name);
    /// An empty custom name plays the index's default name.
    void Play(AnimationIndex::eAnimationIndex index, const std::string& customAniName);
    /// Plays `preferred` when the active skeleton has it, else the index's default name
    /// (a set made before the animation existed still plays the old one).
    void PlayPreferred(AnimationIndex::eAnimationIndex index, std::string_view preferred);
    void ChangeSkin(const std::string& name);

    /// The active skeleton (null when none).
    [[nodiscard]] engine::SkeletonAnimation* ActiveSkeleton() const;
    /// Init found the skeleton set it was asked for (or the fallback for an index out of range) loaded.
    [[nodiscard]] bool HasSkeleton() const { return skeletonReady_; }
    /// Name of the animation playing on the active skeleton ("" when none).
    [[nodiscard]] std::string CurrentAnimationName() const;
    /// Whether the active skeleton has an animation of this name.
    [[nodiscard]] bool HasAnimation(std::string_view name) const;

    /// The hit an animation's "Hit" event deals (NONE when it deals none).
    [[nodiscard]] static HitDataIndexName HitForAnimation(AnimationIndex::eAnimationIndex index);
    /// What the "Hit" event does (public for tests that have no skeleton).
    void OnHitEvent();

private:
    void PlayName(std::string_view name);
    void Unsubscribe();
    engine::Ref<engine::SkeletonAnimation> subscribed_;
    uint32_t startToken_ = 0, eventToken_ = 0, endToken_ = 0;
    bool subscribedAny_ = false;
    bool skeletonReady_ = false;
};

}  // namespace kestrix
