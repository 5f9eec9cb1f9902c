#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/physics/Quad2D.h"

class b2Body;
class b2Fixture;

namespace kestrix::engine {

class PhysicsWorld;

/// A box on its object, found by the queries of Physics2D while the component
/// is enabled and its object active. The box is `size` wide and high around
/// `offset`, both in the object's local space, so the object's world
/// position, rotation and scale (mirrored too) carry it. The layer and tag
/// are the object's. Triggers are found by queries like any other box.
///
/// Each enabled collider owns one never-simulated Box2D body in its world's
/// PhysicsWorld; the body follows the transform at PhysicsSync and, when the
/// transform changed, right before any query.
class BoxCollider2D : public Component, public TransformWatcher {
public:
    BoxCollider2D() = default;
    explicit BoxCollider2D(Vector2 size, Vector2 offset = {}) : size_(size), offset_(offset) {}
    ~BoxCollider2D() override;

    [[nodiscard]] Vector2 size() const { return size_; }
    void SetSize(Vector2 size);
    [[nodiscard]] Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 offset);
    [[nodiscard]] bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);

    [[nodiscard]] int layer() const;
    [[nodiscard]] const std::string& tag() const;
    [[nodiscard]] bool CompareTag(std::string_view tag) const;

    /// The box's corners in world space from the transform as it is now,
    /// counter-clockwise on screen unless mirrored.
    [[nodiscard]] std::array<Vector2, 4> WorldCorners() const;
    [[nodiscard]] Vector2 WorldCenter() const;
    /// Whether queries can find this box: registered, with a usable shape
    /// (a box squeezed to nothing by its size or scale has none).
    [[nodiscard]] bool HasShape() const { return fixture_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    /// The physics re-syncs this box before the next query.
    void OnTransformChanged(Transform& transform) override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldAccess;

    /// Places the body at world matrix `m`, rebuilding the fixture only when
    /// the box's shape in the body frame changed (size, offset, scale, skew).
    /// False when the box has no area there (then it has no fixture).
    bool SyncBody(const Matrix2D& m);
    void MarkShapeDirty();
    void DestroyBody();

    Vector2 size_{1.0f, 1.0f};
    Vector2 offset_{};
    bool isTrigger_ = false;

    PhysicsWorld* physics_ = nullptr;
    b2Body* body_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    size_t registryIndex_ = 0;
    uint64_t sequence_ = 0;  // enable order: ties between equal hits go to the older box
    bool rebuildFixture_ = true;
    bool syncQueued_ = false;                  // in the physics' list of boxes to re-sync
    TransformWatcher* nextWatcher_ = nullptr;  // another box on the same transform
    Quad2D worldQuad_{};                       // the box as last synced, for the exact box tests
    std::array<Vector2, 4> bodyCorners_{};     // the fixture's corners in the body frame
};

}  // namespace kestrix::engine
