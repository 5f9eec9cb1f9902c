#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/physics/Layers.h"
#include "engine/physics/RaycastHit2D.h"

class b2World;

namespace kestrix::engine {

class BoxCollider2D;
class Transform;

/// The collision queries of one World: a Box2D world holding one body per
/// enabled BoxCollider2D, used for queries only (nothing is ever stepped).
/// Game code usually goes through Physics2D.
///
/// Placement: bodies follow their transforms at FramePhase::PhysicsSync, and
/// every query first re-syncs the colliders whose transform or box changed,
/// so a fighter moved in Update is seen where it is by a cast in the same
/// Update. Each box watches its transform, so a query only looks at the boxes
/// moved since the last one (in registry order, as a full pass would), not
/// at every box: a hundred blasts each casting once a frame stay linear. Box2D remembers every moved box until its world steps, so the
/// world takes an empty (zero-time) step after each frame's sync, and
/// whenever many moves have piled up between frames.
///
/// Filtering: a collider is found when its component is enabled, its object
/// active and neither is being destroyed, and its object's layer is in the
/// query's mask (read at query time, so SetLayer needs no re-sync).
/// Triggers are found like any other box.
///
/// Order: rays and sweeps report the nearest hit first; overlaps the hit
/// whose contact point is closest to the query box's centre first; equal
/// hits go to the collider enabled first. Every run is the same.
///
/// Box2D finds the candidates (its tree and its ray test); the box-against-
/// box tests are our own separating-axis tests. Box2D's b2TestOverlap and
/// b2Distance bump process-wide counters without a lock, which would race
/// when several worlds query on different threads.
class PhysicsWorld : public WorldSystem {
public:
    /// Rays asked to go on forever stop here.
    static constexpr float kMaxDistance = 1.0e6f;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    /// World units per Box2D unit is 64 (a power of two, so the scaling is
    /// exact). Box2D refiles a box in its tree whenever it leaves a margin of
    /// 0.1 of its units around it; at this scale that margin is 6.4 of ours,
    /// so a fighter drifting a few units a frame stays filed where it is.
    static constexpr float kToBox2D = 1.0f / 64.0f;
    static constexpr float kFromBox2D = 64.0f;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The current world's physics, created on first use; null with no world.
    static PhysicsWorld* Current();

    void OnPhase(FramePhase phase) override;

    /// Brings every changed collider's body to its transform now.
    void SyncTransforms();
    [[nodiscard]] int ColliderCount() const { return static_cast<int>(entries_.size()); }

    // ---- rays (direction need not be unit length; a zero direction or a
    // distance <= 0 finds nothing). A collider containing the origin is
    // skipped, so a ray cast from inside a projectile never strikes it.
    [[nodiscard]] RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask);
    /// Every hit along the ray, nearest first, into `out`; returns how many were written.
    int RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask, std::span<RaycastHit2D> out);
    /// Every hit, nearest first; `out` is cleared, and grows only past its capacity.
    int RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask,
                   std::vector<RaycastHit2D>& out);

    // ---- boxes: `size` (full width and height) around `center`, turned by
    // `angleDegrees`. A box with a side <= 0 finds nothing.
    [[nodiscard]] RaycastHit2D OverlapBox(Vector2 center, Vector2 size, float angleDegrees, uint32_t layerMask);
    int OverlapBoxAll(Vector2 center, Vector2 size, float angleDegrees, uint32_t layerMask,
                      std::span<RaycastHit2D> out);
    int OverlapBoxAll(Vector2 center, Vector2 size, float angleDegrees, uint32_t layerMask,
                      std::vector<RaycastHit2D>& out);

    /// Sweeps the box along `direction` over `distance`. With a zero direction
    /// or distance it is exactly OverlapBox. Boxes it starts in are hit at
    /// distance 0.
    [[nodiscard]] RaycastHit2D BoxCast(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction,
                                       float distance, uint32_t layerMask);
    int BoxCastAll(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction, float distance,
                   uint32_t layerMask, std::span<RaycastHit2D> out);
    int BoxCastAll(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction, float distance,
                   uint32_t layerMask, std::vector<RaycastHit2D>& out);

    // HitList forms: the first HitList2D::kCapacity hits, with the total found.
    [[nodiscard]] HitList2D RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask);
    [[nodiscard]] HitList2D OverlapBoxAll(Vector2 center, Vector2 size, float angleDegrees, uint32_t layerMask);
    [[nodiscard]] HitList2D BoxCastAll(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction,
                                       float distance, uint32_t layerMask);

    /// A hit with the keys it is ordered by.
    struct Found {
        RaycastHit2D hit;
        float centreDistanceSq = 0.0f;  // contact point to the query box's centre
        uint64_t sequence = 0;
    };

private:
    friend class BoxCollider2D;

    /// One enabled collider and the placement its body was last synced to,
    /// kept together so the per-query change check walks one array.
    struct Entry {
        BoxCollider2D* collider = nullptr;
        const Transform* transform = nullptr;
        Matrix2D synced{};
        bool dirty = true;
    };

    void Register(BoxCollider2D* collider);
    void Unregister(BoxCollider2D* collider);
    void MarkDirty(size_t index) {
        entries_[index].dirty = true;
        Queue(entries_[index].collider);
    }
    /// Notes a box to re-sync before the next query.
    void Queue(BoxCollider2D* collider);
    void Dequeue(BoxCollider2D* collider);
    void CountMove() { ++pendingMoves_; }
    /// Empties Box2D's record of moved boxes, which only a world step clears.
    void FlushMoves();

    /// Runs a ray or box query into scratch_, sorted; returns the hit count.
    int CollectRay(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask, bool nearestOnly);
    int CollectBox(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction, float distance,
                   uint32_t layerMask);
    int CopyOut(int found, std::span<RaycastHit2D> out) const;
    int CopyOut(int found, std::vector<RaycastHit2D>& out) const;
    HitList2D CopyOut(int found) const;

    std::unique_ptr<b2World> world_;
    std::vector<Entry> entries_;
    std::vector<BoxCollider2D*> queued_;  // boxes whose transform or shape changed since their last sync
    std::vector<Found> scratch_;          // reused by every query
    uint64_t nextSequence_ = 1;
    int pendingMoves_ = 0;
};

}  // namespace kestrix::engine
