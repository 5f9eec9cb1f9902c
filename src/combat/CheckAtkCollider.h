#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "battle/NodeRef.h"

namespace kestrix::engine {
class BoxCollider2D;
class Transform;
}  // namespace kestrix::engine

namespace kestrix {

class BaseCharacter;

/// The melee attack box ("ATK_COLLIDER"). Armed by an animation's "Hit" event
/// (its object is activated); lands at most one hit per arming.
class CheckAtkCollider : public engine::Component {
public:
    engine::Ref<BaseCharacter> parent;
    engine::Ref<engine::BoxCollider2D> collider;
    uint32_t opMask = 0;
    NodeRef _trans;
    bool isChecked = false;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    /// The overlap test of the box (authored size, object's position and z rotation).
    void CheckHit();
};

/// Marks a fighter's body box: projectiles find the fighter through it.
class HitboxArea : public engine::Component {
public:
    engine::Ref<BaseCharacter> parent;

    void Awake() override;
};

}  // namespace kestrix
