#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kestrix::engine {
class SkeletonAnimation;
}

namespace kestrix {

class BaseCharacter;
struct BattleEvent;
struct HitFlashLook;
struct HitFlashSet;

/// How one fighter's drawing shows who hits whom, without touching the fight:
/// the struck body flashes (a look per kind of hit, from the fighter's effect
/// set), the attacking fighter is drawn in front of the other, and two bodies
/// standing closer than they can be drawn side by side are drawn apart. It
/// listens to the battle's events and writes only drawing state (the
/// skeleton's flash, sorting order and draw offset), so a fight plays the
/// same with it or without it.
class FightStaging : public engine::Component {
public:
    /// What a hit did to the fighter that took it, as the drawing tells it apart.
    enum class Impact : uint8_t { Normal, Hard, Broken, Block, Counter };

    /// Drawn distance two facing bodies keep (a fighter is about 22 units wide at the waist).
    static constexpr float kStandGap = 32.0f;
    /// Below this real distance the push apart fades out, so bodies that pass
    /// through each other swap sides without a jump.
    static constexpr float kPassGap = 8.0f;
    /// Sorting order of the body in front; the other keeps 0 (auras sit at -1 behind both).
    static constexpr int kFrontOrder = 3;

    /// How far each body is drawn away from the other when their centres are
    /// `gap` world units apart horizontally (0 when they stand apart anyway).
    [[nodiscard]] static float SeparationAt(float gap);
    /// The look of `kind` in a fighter's set.
    [[nodiscard]] static const HitFlashLook& LookOf(Impact kind, const HitFlashSet& set);

    /// The kind of the last hit this fighter took and when (game time; negative before any).
    [[nodiscard]] Impact lastImpact() const { return lastImpact_; }
    [[nodiscard]] double struckAt() const { return struckAt_; }
    /// When this fighter last landed a blow (blocked ones included).
    [[nodiscard]] double strikeAt() const { return strikeAt_; }
    /// Whether this fighter is drawn in front of its opponent now.
    [[nodiscard]] bool inFront() const { return inFront_; }

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnEvent(const BattleEvent& e);
    void Flash(Impact kind);
    [[nodiscard]] engine::SkeletonAnimation* Skeleton();
    [[nodiscard]] static bool Attacking(const BaseCharacter& fighter);

    engine::Ref<BaseCharacter> fighter_;
    engine::Ref<engine::SkeletonAnimation> skeleton_;
    int eventToken_ = 0;
    Impact lastImpact_ = Impact::Normal;
    double struckAt_ = -1.0;
    double strikeAt_ = -1.0;
    bool inFront_ = false;
};

}  // namespace kestrix
