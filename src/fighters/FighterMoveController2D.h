#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "battle/NodeRef.h"

namespace kestrix::engine {
class BoxCollider2D;
class GameObject;
class Transform;
}  // namespace kestrix::engine

namespace kestrix {

class MapInfo;

/// Moves the fighter inside the map's rectangle (no gravity), stops attack
/// lunges at the opponent's body, keeps the last velocity and reports each
/// frame which edges the fighter touches.
class FighterMoveController2D : public engine::Component {
public:
    /// Distance within which the box counts as touching an edge.
    static constexpr float checkMapValue = 2.0f;

    struct CharacterCollisionState2D {
        bool right = false;
        bool left = false;
        bool above = false;
        bool below = false;
        bool becameGroundedThisFrame = false;
        bool wasGroundedLastFrame = false;

        void reset() { right = left = above = below = becameGroundedThisFrame = false; }
        [[nodiscard]] bool hasCollision() const { return right || left || above || below; }
    };

    engine::Ref<MapInfo> mapInfo;
    uint32_t EnemyMask = 0;
    engine::Vector2 colliderSize{0, 0};
    engine::Ref<engine::BoxCollider2D> bodyBoxCollider;
    engine::Ref<engine::GameObject> shadowObj;
    NodeRef _mTrans;
    CharacterCollisionState2D collisionState;
    engine::Vector2 velocity{0, 0};

    [[nodiscard]] bool isGrounded() const { return collisionState.below; }
    [[nodiscard]] bool becameGroundedThisFrame() const { return collisionState.becameGroundedThisFrame; }
    [[nodiscard]] bool wasGroundedLastFrame() const { return collisionState.wasGroundedLastFrame; }
    [[nodiscard]] bool hitWall() const { return collisionState.left || collisionState.right; }
    [[nodiscard]] bool hitSky() const { return collisionState.above; }

    void Awake() override;
    void Start() override;
    void Update() override;

    /// Free movement, clamped to the map.
    void move(engine::Vector2 deltaMovement);
    /// Attack movement: clamped to the map, then stopped short of the opponent's body.
    void moveATK(engine::Vector2 deltaMovement);
    /// A random offset of length 20 (zero when both draws are 0) to add to the opponent's position.
    [[nodiscard]] engine::Vector2 CalDashPosition(engine::Vector2 opPos);

    /// The flag refresh (run by Update; public for tests).
    void UpdateCollisionState();
    /// The map clamp of a displacement (public for tests).
    [[nodiscard]] engine::Vector2 ClampToMap(engine::Vector2 delta) const;

private:
    void Translate(engine::Vector2 delta);
    void FindMap();
};

}  // namespace kestrix
