/*
 * Forwards each static query to the physics service of whatever world is current. The world is
 * looked up again on each call and nothing is cached here, so a change of world takes effect with
 * the next query. With no current world a query returns an empty result of its own kind: a default
 * hit, a default list or a count of 0. Argument checks, syncing and sorting are left to
 * PhysicsWorld.
 */
#include "engine/physics/Physics2D.h"

namespace kestrix::engine {

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask) {
    PhysicsWorld* p = PhysicsWorld::Current();
    return p != nullptr ? p->Raycast(origin, direction, distance, layerMask) : RaycastHit2D{};
}

int Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask,
                          std::span<RaycastHit2D> out) {
    PhysicsWorld* p = PhysicsWorld::Current();
    // Without a world the span is left untouched, so callers must go by the returned count and not
    // by what the entries hold.
    return p != nullptr ? p->RaycastAll(origin, direction, distance, layerMask, out) : 0;
}

int Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask,
                          std::vector<RaycastHit2D>& out) {
    PhysicsWorld* p = PhysicsWorld::Current();
    if (p == nullptr) {
        // Cleared here because no PhysicsWorld is there to do it; hits from an earlier call would
        // otherwise pass for new ones.
        out.clear();
        return 0;
    }
    return p->RaycastAll(origin, direction, distance, layerMask, out);
}

HitList2D Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask) {
    PhysicsWorld* p = PhysicsWorld::Current();
    return p != nullptr ? p->RaycastAll(origin, direction, distance, layerMask) : HitList2D{};
}

RaycastHit2D Physics2D::OverlapBox(Vector2 center, Vector2 size, float angleDegrees, uint32_t layerMask) {
    PhysicsWorld* p = PhysicsWorld::Current();
    return p != nullptr ? p->OverlapBox(center, size, angleDegrees, layerMask) : RaycastHit2D{};
}

int Physics2D::OverlapBoxAll(Vector2 center, Vector2 size, float angleDegrees, uint32_t layerMask,
                             std::span<RaycastHit2D> out) {
    PhysicsWorld* p = PhysicsWorld::Current();
    return p != nullptr ? p->OverlapBoxAll(center, size, angleDegrees, layerMask, out) : 0;
}

int Physics2D::OverlapBoxAll(Vector2 center, Vector2 size, float angleDegrees, uint32_t layerMask,
                             std::vector<RaycastHit2D>& out) {
    PhysicsWorld* p = PhysicsWorld::Current();
    // The vector is emptied here too, so a reused buffer can be looped over without looking at the
    // count.
    if (p == nullptr) {
        out.clear();
        return 0;
    }
    return p->OverlapBoxAll(center, size, angleDegrees, layerMask, out);
}

HitList2D Physics2D::OverlapBoxAll(Vector2 center, Vector2 size, float angleDegrees, uint32_t layerMask) {
    PhysicsWorld* p = PhysicsWorld::Current();
    return p != nullptr ? p->OverlapBoxAll(center, size, angleDegrees, layerMask) : HitList2D{};
}

RaycastHit2D Physics2D::BoxCast(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction, float distance,
                                uint32_t layerMask) {
    PhysicsWorld* p = PhysicsWorld::Current();
    return p != nullptr ? p->BoxCast(center, size, angleDegrees, direction, distance, layerMask) : RaycastHit2D{};
}

int Physics2D::BoxCastAll(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction, float distance,
                          uint32_t layerMask, std::span<RaycastHit2D> out) {
    PhysicsWorld* p = PhysicsWorld::Current();
    // At most out.size() hits are written, the earliest touched first, and the returned count
    // covers only those written.
    return p != nullptr ? p->BoxCastAll(center, size, angleDegrees, direction, distance, layerMask, out) : 0;
}

HitList2D Physics2D::BoxCastAll(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction, float distance,
                                uint32_t layerMask) {
    PhysicsWorld* p = PhysicsWorld::Current();
    return p != nullptr ? p->BoxCastAll(center, size, angleDegrees, direction, distance, layerMask) : HitList2D{};
}

void Physics2D::SyncTransforms() {
    // HasShape, for one, reflects a new size or scale only after a sync, so code that reads it
    // between queries may need this call.
    if (PhysicsWorld* p = PhysicsWorld::Current()) p->SyncTransforms();
}

}  // namespace kestrix::engine
