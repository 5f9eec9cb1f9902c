/*
 * Keeps one box collider's Box2D body and fixture in step with its transform, size, offset and
 * trigger flag. Enabling registers the box with the PhysicsWorld of its object's world; from then
 * on transform and shape changes only queue or mark it, and SyncBody does the work when that world
 * next syncs. The world corners saved there serve the exact box tests, while the fixture serves
 * ray casts and the broad phase. Size, offset and trigger flag can be set while unregistered, and
 * the first fixture picks them up.
 */
#include "engine/physics/BoxCollider2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace kestrix::engine {
namespace {

// The tolerance grows with q, so rounding at large coordinates doesn't force a rebuild: at 0 it is
// 0.00001, at 99 it is 0.001.
bool Near(Vector2 p, Vector2 q) {
    auto close = [](float u, float v) { return std::fabs(u - v) <= 1e-5f * (1.0f + std::fabs(v)); };
    return close(p.x, q.x) && close(p.y, q.y);
}

std::array<Vector2, 4> Corners(const Matrix2D& m, Vector2 size, Vector2 offset) {
    Vector2 h = size * 0.5f;
    return {m.TransformPoint(offset + Vector2{-h.x, -h.y}), m.TransformPoint(offset + Vector2{h.x, -h.y}),
            m.TransformPoint(offset + Vector2{h.x, h.y}), m.TransformPoint(offset + Vector2{-h.x, h.y})};
}

}  // namespace

BoxCollider2D::~BoxCollider2D() {
    if (physics_ != nullptr) physics_->Unregister(this);
}

void BoxCollider2D::SetSize(Vector2 size) {
    size_ = size;
    MarkShapeDirty();
}

void BoxCollider2D::SetOffset(Vector2 offset) {
    offset_ = offset;
    MarkShapeDirty();
}

// SyncTransforms skips a clean box whose matrix is unchanged, and a new size or offset doesn't
// touch the matrix, hence the explicit mark.
void BoxCollider2D::MarkShapeDirty() {
    rebuildFixture_ = true;
    if (physics_ != nullptr) physics_->MarkDirty(registryIndex_);
}

void BoxCollider2D::SetIsTrigger(bool value) {
    isTrigger_ = value;
    if (fixture_ != nullptr) fixture_->SetSensor(value);
}

int BoxCollider2D::layer() const { return gameObject()->layer(); }
const std::string& BoxCollider2D::tag() const { return gameObject()->tag(); }
bool BoxCollider2D::CompareTag(std::string_view tag) const { return gameObject()->CompareTag(tag); }

std::array<Vector2, 4> BoxCollider2D::WorldCorners() const {
    return Corners(transform()->localToWorldMatrix(), size_, offset_);
}

Vector2 BoxCollider2D::WorldCenter() const { return transform()->localToWorldMatrix().TransformPoint(offset_); }

void BoxCollider2D::OnEnable() { gameObject()->world()->Service<PhysicsWorld>().Register(this); }

void BoxCollider2D::OnDisable() {
    if (physics_ != nullptr) physics_->Unregister(this);
}

// The transform calls only the head of the chain, so each box must pass the call on or the other
// boxes on the transform would go stale.
void BoxCollider2D::OnTransformChanged(Transform& t) {
    if (physics_ != nullptr) physics_->Queue(this);
    if (nextWatcher_ != nullptr) nextWatcher_->OnTransformChanged(t);
}

bool BoxCollider2D::SyncBody(const Matrix2D& m) {
    if (body_ == nullptr) return true;
    Quad2D quad;
    if (!Quad2D::FromCorners(Corners(m, size_, offset_), quad)) {
        // Squeezed to a line or a point by its size or scale: nothing to find
        // (and Box2D asserts on degenerate polygons).
        if (fixture_ != nullptr) body_->DestroyFixture(fixture_);
        fixture_ = nullptr;
        rebuildFixture_ = true;
        return false;
    }
    // Saved before the early return below, because box queries must see the new place even when
    // the fixture is kept.
    worldQuad_ = quad;

    // The body carries the world rotation (mirroring turns the x axis round),
    // so a fighter that only moves or turns keeps its fixture.
    float angle = (m.a != 0.0f || m.b != 0.0f) ? std::atan2(m.b, m.a) : 0.0f;
    const float s = PhysicsWorld::kToBox2D;
    const b2Vec2 position{m.tx * s, m.ty * s};
    body_->SetTransform(position, angle);
    physics_->CountMove();
    const b2Rot rot(angle);
    std::array<Vector2, 4> local;
    bool same = !rebuildFixture_ && fixture_ != nullptr;
    for (size_t i = 0; i < 4; ++i) {
        // Taken back into the body's frame, where a plain move or turn leaves the corners as they
        // were.
        b2Vec2 v = b2MulT(rot, b2Vec2{quad.corners[i].x * s, quad.corners[i].y * s} - position);
        local[i] = {v.x, v.y};
        same = same && Near(local[i], bodyCorners_[i]);
    }
    if (same) return true;
    bodyCorners_ = local;
    rebuildFixture_ = false;

    b2PolygonShape shape;
    shape.m_count = 4;
    b2Vec2 centre{0.0f, 0.0f};
    for (size_t i = 0; i < 4; ++i) {
        shape.m_vertices[i] = {local[i].x, local[i].y};
        centre += shape.m_vertices[i];
    }
    for (size_t i = 0; i < 4; ++i) {
        b2Vec2 edge = shape.m_vertices[(i + 1) % 4] - shape.m_vertices[i];
        // Points outwards only for counter-clockwise corners: a bottom edge of (2, 0) gives (0,
        // -2), then (0, -1) once normalized.
        b2Vec2 normal{edge.y, -edge.x};
        normal.Normalize();
        shape.m_normals[i] = normal;
    }
    shape.m_centroid = 0.25f * centre;
    // Box2D pads polygons with a 0.01 skin for its contact solver; queries
    // want the box as authored, so the skin goes (fighters are tens of
    // units tall, so it would hardly matter either way).
    shape.m_radius = 0.0f;

    b2FixtureDef def;
    def.shape = &shape;
    def.density = 0.0f;
    def.isSensor = isTrigger_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // The old fixture has to go, or queries would report this box twice. CreateFixture clones the
    // shape, so the local one may go out of scope.
    if (fixture_ != nullptr) body_->DestroyFixture(fixture_);
    fixture_ = body_->CreateFixture(&def);
    return true;
}

void BoxCollider2D::DestroyBody() {
    if (body_ != nullptr && physics_ != nullptr && physics_->world_ != nullptr) physics_->world_->DestroyBody(body_);
    // Box2D frees the fixtures along with their body, so both pointers are dropped together.
    body_ = nullptr;
    fixture_ = nullptr;
}

}  // namespace kestrix::engine
