#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit2D.h"

namespace kestrix::engine {

/// Collision queries against the current world's colliders (forwards to its
/// PhysicsWorld; see there for filtering, ordering and placement rules).
/// Without a current world every query finds nothing.
///
///     // a lunge stops at the opponent's body
///     RaycastHit2D hit = Physics2D::Raycast(origin, delta, len + half, EnemyMask);
///     // the attack box, an overlap of a turned box
///     RaycastHit2D touch = Physics2D::OverlapBox(pos, box.size(), transform->eulerZ(), opMask);
class Physics2D {
public:
    static constexpr float kInfinity = PhysicsWorld::kInfinity;

    /// The nearest collider along the ray, skipping any the ray starts in.
    [[nodiscard]] static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                              uint32_t layerMask = Layers::kAll);
    /// All colliders along the ray, nearest first; returns how many were written to `out`.
    static int RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask,
                          std::span<RaycastHit2D> out);
    static int RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask,
                          std::vector<RaycastHit2D>& out);
    [[nodiscard]] static HitList2D RaycastAll(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                              uint32_t layerMask = Layers::kAll);

    /// The first collider overlapping the box (`size` full width and height,
    /// turned by `angleDegrees` about `center`), with the contact point.
    [[nodiscard]] static RaycastHit2D OverlapBox(Vector2 center, Vector2 size, float angleDegrees,
                                                 uint32_t layerMask = Layers::kAll);
    /// Every collider overlapping the box; returns how many were written to `out`.
    static int OverlapBoxAll(Vector2 center, Vector2 size, float angleDegrees, uint32_t layerMask,
                             std::span<RaycastHit2D> out);
    static int OverlapBoxAll(Vector2 center, Vector2 size, float angleDegrees, uint32_t layerMask,
                             std::vector<RaycastHit2D>& out);
    [[nodiscard]] static HitList2D OverlapBoxAll(Vector2 center, Vector2 size, float angleDegrees,
                                                 uint32_t layerMask = Layers::kAll);

    /// The box swept along `direction` over `distance`; a zero direction or
    /// distance makes it OverlapBox. Colliders it starts in are hit at distance 0.
    [[nodiscard]] static RaycastHit2D BoxCast(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction,
                                              float distance, uint32_t layerMask = Layers::kAll);
    static int BoxCastAll(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction, float distance,
                          uint32_t layerMask, std::span<RaycastHit2D> out);
    [[nodiscard]] static HitList2D BoxCastAll(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction,
                                              float distance, uint32_t layerMask = Layers::kAll);

    /// Moves every changed collider's body to its transform now (queries do this themselves).
    static void SyncTransforms();
};

}  // namespace kestrix::engine
