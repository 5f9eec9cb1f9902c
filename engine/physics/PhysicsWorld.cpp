/*
 * Holds the Box2D world behind the collision queries, using it as a search structure and not as a
 * simulation. Colliders register a kinematic body each; transform changes queue them, and
 * SyncTransforms brings the queued ones up to date before a query searches. A query checks its
 * arguments, syncs, lets a collector callback fill scratch_, sorts that if needed and copies the
 * hits out. Since scratch_ is shared by all queries, one must finish copying before the next
 * begins. Lengths and points are scaled on the way into Box2D and back.
 */
#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Quad2D.h"

namespace kestrix::engine {
namespace {

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
// Between our units and Box2D's, for points (directions and fractions need no scaling).
b2Vec2 ToB2(Vector2 v) { return {v.x * PhysicsWorld::kToBox2D, v.y * PhysicsWorld::kToBox2D}; }
Vector2 FromB2(b2Vec2 v) { return {v.x * PhysicsWorld::kFromBox2D, v.y * PhysicsWorld::kFromBox2D}; }

// SyncBody stores the collider's address in the fixture's user data; this reads it back, so the
// two must agree on the type.
BoxCollider2D* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<BoxCollider2D*>(fixture->GetUserData().pointer);
}

/// Shared by every query: what a mask and the object's state let through.
bool Accept(const BoxCollider2D* c, uint32_t layerMask) {
    if (c == nullptr || !c->HasShape() || c->IsDestroyPending()) return false;
    const GameObject* go = c->gameObject();
    if (go == nullptr || go->IsDestroyPending() || !c->isActiveAndEnabled()) return false;
    return Layers::InMask(go->layer(), layerMask);
}

// Overlaps all have fraction 0, so the distance from the query's centre to the contact decides
// between them: a squared distance of 4 beats 9. On a full tie the lower sequence wins, which
// keeps results independent of the order Box2D visits fixtures in.
bool Before(const PhysicsWorld::Found& x, const PhysicsWorld::Found& y) {
    if (x.hit.fraction != y.hit.fraction) return x.hit.fraction < y.hit.fraction;
    if (x.centreDistanceSq != y.centreDistanceSq) return x.centreDistanceSq < y.centreDistanceSq;
    return x.sequence < y.sequence;
}

}  // namespace

// ---- Box2D callbacks --------------------------------------------------------

// The query callbacks' window on a collider's private state.
struct PhysicsWorldAccess {
    // The collectors below are not friends of BoxCollider2D, so this befriended struct reads the
    // private fields for them.
    static uint64_t Sequence(const BoxCollider2D* c) { return c->sequence_; }
    static const Quad2D& QuadOf(const BoxCollider2D* c) { return c->worldQuad_; }
};

namespace {

// Gathers ray hits through Box2D's return codes: -1 ignores the fixture, 1 keeps the ray at full
// length, and a fraction cuts the ray off there.
class RayCollector final : public b2RayCastCallback {
public:
    // The origin is in Box2D units for TestPoint, but the length is in ours, so that hit distances
    // need no conversion.
    RayCollector(std::vector<PhysicsWorld::Found>& out, b2Vec2 origin, float length, uint32_t mask, bool nearestOnly)
        : out_(out), origin_(origin), length_(length), mask_(mask), nearestOnly_(nearestOnly) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        BoxCollider2D* c = ColliderOf(fixture);
        if (!Accept(c, mask_)) return -1.0f;
        // A ray cast from inside a box (a blast's own collider) passes out of it unseen.
        if (fixture->TestPoint(origin_)) return -1.0f;
        PhysicsWorld::Found f;
        f.hit.collider = c;
        f.hit.gameObject = c->gameObject();
        f.hit.point = FromB2(point);
        f.hit.normal = {normal.x, normal.y};
        f.hit.fraction = fraction;
        // A hit at fraction 0.25 of a ray 200 long lies at distance 50.
        f.hit.distance = fraction * length_;
        f.sequence = PhysicsWorldAccess::Sequence(c);
        if (!nearestOnly_) {
            out_.push_back(f);
            return 1.0f;
        }
        // Box2D reports fixtures in tree order, not by distance, so the first hit is only a
        // candidate. One at the same fraction may still arrive after the cut, and Before then
        // settles the tie.
        if (out_.empty()) {
            out_.push_back(f);
        } else if (Before(f, out_.front())) {
            out_.front() = f;
        }
        return fraction;  // only nearer hits from here on
    }

private:
    std::vector<PhysicsWorld::Found>& out_;
    b2Vec2 origin_;
    float length_;
    uint32_t mask_;
    bool nearestOnly_;
};

// Takes the fixtures whose bounds met the query's bounds and tests each box exactly against the
// collider's last synced world corners. It relies on SyncTransforms having run first.
class BoxCollector final : public b2QueryCallback {
public:
    BoxCollector(std::vector<PhysicsWorld::Found>& out, const Quad2D& query, Vector2 translation, float length,
                 uint32_t mask)
        : out_(out),
          query_(query),
          centre_(query.Centre()),
          translation_(translation),
          length_(length),
          mask_(mask),
          sweep_(translation.x != 0.0f || translation.y != 0.0f) {}

    bool ReportFixture(b2Fixture* fixture) override {
        BoxCollider2D* c = ColliderOf(fixture);
        // Returning true means "go on"; false would end the whole search and lose the remaining
        // boxes.
        if (!Accept(c, mask_)) return true;
        const Quad2D& target = PhysicsWorldAccess::QuadOf(c);
        QuadTest::Contact contact;
        // Stays 0 for a plain overlap, which makes the hit's distance 0 as well.
        float fraction = 0.0f;
        bool hit = sweep_ ? QuadTest::Sweep(query_, translation_, target, fraction, contact)
                          : QuadTest::Overlap(query_, target, contact);
        if (!hit) return true;
        PhysicsWorld::Found f;
        f.hit.collider = c;
        f.hit.gameObject = c->gameObject();
        f.hit.point = contact.point;
        f.hit.normal = contact.normal;
        f.hit.fraction = fraction;
        f.hit.distance = fraction * length_;
        // Measured from the query box's starting centre, even for a sweep.
        f.centreDistanceSq = (contact.point - centre_).SqrMagnitude();
        f.sequence = PhysicsWorldAccess::Sequence(c);
        out_.push_back(f);
        return true;
    }

private:
    std::vector<PhysicsWorld::Found>& out_;
    // Only a reference, so the caller's quad must outlive the collector.
    const Quad2D& query_;
    Vector2 centre_;
    Vector2 translation_;
    float length_;
    uint32_t mask_;
    bool sweep_;
};

}  // namespace

// ---- the world --------------------------------------------------------------

Transform* RaycastHit2D::transform() const { return gameObject != nullptr ? gameObject->transform() : nullptr; }

namespace {
// Bounds how many moves may pile up when queries keep syncing without a PhysicsSync phase in
// between.
constexpr int kFlushAfterMoves = 4096;

// Compares exactly, without a tolerance, so even the smallest change to the matrix reaches the
// body.
bool SameMatrix(const Matrix2D& x, const Matrix2D& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}
}  // namespace

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(b2Vec2{0.0f, 0.0f})) {
    entries_.reserve(64);
    queued_.reserve(64);
    scratch_.reserve(32);
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders can outlive us only while their world tears down; they must
    // not reach back into a freed Box2D world.
    for (Entry& e : entries_) {
        BoxCollider2D* c = e.collider;
        // As each entry is visited, the watcher chains are taken apart completely and no transform
        // calls into a collider on our behalf again.
        if (Transform* t = c->transform()) t->SetWatcher(nullptr);
        c->nextWatcher_ = nullptr;
        c->syncQueued_ = false;
        // With this null, the collider's OnDisable and destructor skip Unregister. The bodies are
        // not destroyed one by one, as the b2World frees them itself.
        c->physics_ = nullptr;
        c->body_ = nullptr;
        c->fixture_ = nullptr;
    }
    entries_.clear();
    queued_.clear();
}

PhysicsWorld* PhysicsWorld::Current() {
    World* w = World::Current();
    return w != nullptr ? &w->Service<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::OnPhase(FramePhase phase) {
    if (phase != FramePhase::PhysicsSync) return;
    SyncTransforms();
    // Once per sync phase even a single pending move is flushed; SyncTransforms alone waits for
    // the threshold.
    if (pendingMoves_ > 0) FlushMoves();
}

void PhysicsWorld::Queue(BoxCollider2D* c) {
    // The flag mirrors membership of queued_, so a box whose transform changes ten times before a
    // sync is still listed once.
    if (c->syncQueued_ || c->physics_ != this) return;
    c->syncQueued_ = true;
    queued_.push_back(c);
}

// Must run before a collider goes away, or queued_ would keep a pointer to it.
void PhysicsWorld::Dequeue(BoxCollider2D* c) {
    if (!c->syncQueued_) return;
    c->syncQueued_ = false;
    std::erase(queued_, c);
}

void PhysicsWorld::SyncTransforms() {
    if (!queued_.empty()) {
        // Registry order, so Box2D sees the same moves in the same order as a pass over every box.
        if (queued_.size() > 1) {
            std::sort(queued_.begin(), queued_.end(), [](const BoxCollider2D* x, const BoxCollider2D* y) {
                return x->registryIndex_ < y->registryIndex_;
            });
        }
        // Boxes that are still dirty are packed to the front in place. With three queued and only
        // the second lacking area, kept ends at 1 and the queue holds just that box.
        size_t kept = 0;
        for (BoxCollider2D* c : queued_) {
            Entry& e = entries_[c->registryIndex_];
            const Matrix2D& m = e.transform->localToWorldMatrix();
            // A transform that moved and came back to the same matrix needs no work unless the box
            // was also marked dirty.
            if (e.dirty || !SameMatrix(m, e.synced)) {
                e.synced = m;
                // A box with no area stays dirty, to be rebuilt once it has some again.
                e.dirty = !c->SyncBody(m);
            }
            if (e.dirty) {
                // Its syncQueued_ stays true, matching its place in the queue, so the next sync
                // tries it again.
                queued_[kept++] = c;
            } else {
                c->syncQueued_ = false;
            }
        }
        queued_.resize(kept);
    }
    if (pendingMoves_ >= kFlushAfterMoves) FlushMoves();
}

void PhysicsWorld::FlushMoves() {
    // Kinematic bodies never touch each other, so this step finds no contacts
    // and moves nothing; it only lets Box2D forget the moves.
    world_->Step(0.0f, 0, 0);
    pendingMoves_ = 0;
}

void PhysicsWorld::Register(BoxCollider2D* c) {
    // Registering twice is harmless; a second body would otherwise be made and the first one lost.
    if (c->physics_ == this) return;
    b2BodyDef def;
    def.type = b2_kinematicBody;  // placed by hand, never simulated
    def.userData.pointer = reinterpret_cast<uintptr_t>(c);
    // Both physics_ and body_ must be set before SyncBody runs below: it uses the first and does
    // nothing without the second.
    c->physics_ = this;
    c->body_ = world_->CreateBody(&def);
    c->fixture_ = nullptr;
    c->rebuildFixture_ = true;
    // Taken anew on each registration, so a box that was disabled and enabled again counts as the
    // youngest in ties.
    c->sequence_ = nextSequence_++;
    // The index the entry will get from push_back below; nothing may be added to entries_ in
    // between.
    c->registryIndex_ = entries_.size();
    Entry e;
    e.collider = c;
    e.transform = c->transform();
    // Boxes on one transform chain their watch, newest first.
    Transform* t = c->transform();
    c->nextWatcher_ = t->watcher();
    t->SetWatcher(c);
    e.synced = e.transform->localToWorldMatrix();
    e.dirty = !c->SyncBody(e.synced);
    entries_.push_back(e);
    // A box that starts without area is queued at once, so that it is retried even if its
    // transform never reports a change.
    if (e.dirty) Queue(c);
}

void PhysicsWorld::Unregister(BoxCollider2D* c) {
    if (c->physics_ != this) return;
    Dequeue(c);
    if (Transform* t = c->transform()) {
        // The head of the chain is replaced on the transform itself, while a box further down is
        // unlinked from the one before it. The casts require every watcher on the chain to be a
        // BoxCollider2D.
        if (t->watcher() == c) {
            t->SetWatcher(c->nextWatcher_);
        } else {
            for (auto* w = static_cast<BoxCollider2D*>(t->watcher()); w != nullptr;
                 w = static_cast<BoxCollider2D*>(w->nextWatcher_)) {
                if (w->nextWatcher_ == c) {
                    w->nextWatcher_ = c->nextWatcher_;
                    break;
                }
            }
        }
    }
    c->nextWatcher_ = nullptr;
    // Has to come before physics_ is cleared, since DestroyBody reaches the Box2D world through
    // it.
    c->DestroyBody();
    size_t i = c->registryIndex_;
    if (i < entries_.size() && entries_[i].collider == c) {
        // The last entry fills the gap, so removal moves only one entry: taking B from A, B, C, D
        // leaves A, D, C with D's index now 1. Registry order is therefore not enable order, which
        // is why ties use sequence_. Removing the last entry just assigns it to itself.
        entries_[i] = entries_.back();
        entries_[i].collider->registryIndex_ = i;
        entries_.pop_back();
    }
    c->physics_ = nullptr;
}

// ---- collection ---------------------------------------------------------------

int PhysicsWorld::CollectRay(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask, bool nearestOnly) {
    // Cleared before the checks, so a refused query leaves no hits from an earlier one behind.
    scratch_.clear();
    // An infinite distance is accepted and capped below; NaN, zero and negative ones find nothing.
    if (!Finite(origin) || !Finite(direction) || std::isnan(distance) || !(distance > 0.0f)) return 0;
    float len = direction.Magnitude();
    // Finite components can still overflow to an infinite length, which would turn the scaling
    // below into zero.
    if (!(len > 0.0f) || !std::isfinite(len)) return 0;
    distance = std::min(distance, kMaxDistance);
    const b2Vec2 p1 = ToB2(origin);
    // The direction needn't be a unit vector: (3, 4) has length 5, so a distance of 10 scales it
    // by 2 to (6, 8).
    const b2Vec2 p2 = ToB2(origin + direction * (distance / len));
    // Box2D asserts on a zero-length ray; a tiny one far from the origin can round to zero.
    if (!((p2 - p1).LengthSquared() > 0.0f)) return 0;
    SyncTransforms();
    RayCollector collector(scratch_, p1, distance, layerMask, nearestOnly);
    world_->RayCast(&collector, p1, p2);
    // Nearest-only collection holds one hit at most, so there is nothing to sort.
    if (!nearestOnly) std::sort(scratch_.begin(), scratch_.end(), Before);
    return static_cast<int>(scratch_.size());
}

int PhysicsWorld::CollectBox(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction, float distance,
                             uint32_t layerMask) {
    scratch_.clear();
    if (!Finite(center) || !Finite(size) || !std::isfinite(angleDegrees)) return 0;
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) return 0;
    Vector2 translation{};
    float length = 0.0f;
    float dirLen = Finite(direction) ? direction.Magnitude() : 0.0f;
    // An unusable direction or distance, NaN included, turns the cast into a plain overlap instead
    // of an empty result, unlike for a ray.
    if (distance > 0.0f && dirLen > 0.0f && std::isfinite(dirLen)) {
        length = std::min(distance, kMaxDistance);
        translation = direction * (length / dirLen);
    }
    SyncTransforms();
    const Quad2D query = Quad2D::Box(center, size, angleDegrees);
    b2AABB box;
    box.lowerBound = ToB2(center);
    box.upperBound = box.lowerBound;
    for (Vector2 p : query.corners) {
        // The box moves in a straight line without turning, so the bounds of its start and end
        // cover the whole path. A 2 by 2 box at the origin cast 10 to the right spans x from -1 to
        // 11 before scaling.
        for (Vector2 q : {p, p + translation}) {
            box.lowerBound = b2Min(box.lowerBound, ToB2(q));
            box.upperBound = b2Max(box.upperBound, ToB2(q));
        }
    }
    BoxCollector collector(scratch_, query, translation, length, layerMask);
    // Box2D compares padded bounds only, so boxes that don't touch may be reported; the
    // collector's exact test drops them.
    world_->QueryAABB(&collector, box);
    std::sort(scratch_.begin(), scratch_.end(), Before);
    return static_cast<int>(scratch_.size());
}

int PhysicsWorld::CopyOut(int found, std::span<RaycastHit2D> out) const {
    // A short span keeps the best hits, because scratch_ is already sorted: 5 found with room for
    // 3 writes the first 3 and returns 3.
    int n = std::min(found, static_cast<int>(out.size()));
    for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = scratch_[static_cast<size_t>(i)].hit;
    return n;
}

int PhysicsWorld::CopyOut(int found, std::vector<RaycastHit2D>& out) const {
    // Emptying keeps the vector's capacity, so a reused buffer soon stops allocating.
    out.clear();
    for (int i = 0; i < found; ++i) out.push_back(scratch_[static_cast<size_t>(i)].hit);
    return found;
}

HitList2D PhysicsWorld::CopyOut(int found) const {
    HitList2D list;
    // When total exceeds count, the list's fixed storage was too small and the later hits were
    // left out.
    list.total = found;
    list.count = CopyOut(found, std::span<RaycastHit2D>(list.hits));
    return list;
}

// ---- queries ------------------------------------------------------------------

RaycastHit2D PhysicsWorld::Raycast(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask) {
    return CollectRay(origin, direction, distance, layerMask, true) > 0 ? scratch_.front().hit : RaycastHit2D{};
}

int PhysicsWorld::RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask,
                             std::span<RaycastHit2D> out) {
    return CopyOut(CollectRay(origin, direction, distance, layerMask, false), out);
}

int PhysicsWorld::RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask,
                             std::vector<RaycastHit2D>& out) {
    return CopyOut(CollectRay(origin, direction, distance, layerMask, false), out);
}

HitList2D PhysicsWorld::RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask) {
    return CopyOut(CollectRay(origin, direction, distance, layerMask, false));
}

RaycastHit2D PhysicsWorld::OverlapBox(Vector2 center, Vector2 size, float angleDegrees, uint32_t layerMask) {
    // The zero direction and distance select the overlap test in CollectBox. The front hit is the
    // one whose contact lies closest to the centre.
    return CollectBox(center, size, angleDegrees, {}, 0.0f, layerMask) > 0 ? scratch_.front().hit : RaycastHit2D{};
}

int PhysicsWorld::OverlapBoxAll(Vector2 center, Vector2 size, float angleDegrees, uint32_t layerMask,
                                std::span<RaycastHit2D> out) {
    return CopyOut(CollectBox(center, size, angleDegrees, {}, 0.0f, layerMask), out);
}

int PhysicsWorld::OverlapBoxAll(Vector2 center, Vector2 size, float angleDegrees, uint32_t layerMask,
                                std::vector<RaycastHit2D>& out) {
    return CopyOut(CollectBox(center, size, angleDegrees, {}, 0.0f, layerMask), out);
}

HitList2D PhysicsWorld::OverlapBoxAll(Vector2 center, Vector2 size, float angleDegrees, uint32_t layerMask) {
    return CopyOut(CollectBox(center, size, angleDegrees, {}, 0.0f, layerMask));
}

RaycastHit2D PhysicsWorld::BoxCast(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction, float distance,
                                   uint32_t layerMask) {
    // After the sort the front is the box touched first along the sweep; one already overlapped at
    // the start has fraction 0 and so comes before those met later.
    return CollectBox(center, size, angleDegrees, direction, distance, layerMask) > 0 ? scratch_.front().hit
                                                                                      : RaycastHit2D{};
}

int PhysicsWorld::BoxCastAll(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction, float distance,
                             uint32_t layerMask, std::span<RaycastHit2D> out) {
    return CopyOut(CollectBox(center, size, angleDegrees, direction, distance, layerMask), out);
}

int PhysicsWorld::BoxCastAll(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction, float distance,
                             uint32_t layerMask, std::vector<RaycastHit2D>& out) {
    return CopyOut(CollectBox(center, size, angleDegrees, direction, distance, layerMask), out);
}

HitList2D PhysicsWorld::BoxCastAll(Vector2 center, Vector2 size, float angleDegrees, Vector2 direction, float distance,
                                   uint32_t layerMask) {
    return CopyOut(CollectBox(center, size, angleDegrees, direction, distance, layerMask));
}

}  // namespace kestrix::engine
