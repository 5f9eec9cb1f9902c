#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace kestrix::engine {

class GameObject;
class Scene;
class Transform;

/// Told when a transform's world placement goes stale: a change to it or
/// anywhere up its chain. Lets a system keep its own copies of placements
/// (the physics' bodies) without re-reading every transform on every query.
class TransformWatcher {
public:
    virtual void OnTransformChanged(Transform& transform) = 0;

protected:
    ~TransformWatcher() = default;
};

/// Position, z rotation (degrees) and scale of a GameObject, relative to its
/// parent. World matrices are cached and rebuilt only after a change up the chain.
class Transform {
public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] GameObject* gameObject() const { return gameObject_; }

    [[nodiscard]] Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    [[nodiscard]] float localEulerZ() const { return localRotation_; }
    void SetLocalEulerZ(float degrees);
    [[nodiscard]] Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);

    [[nodiscard]] Vector3 position() const;
    void SetPosition(Vector3 worldPosition);
    /// World z rotation in degrees (sum of the chain; mirrored scale not folded in).
    [[nodiscard]] float eulerZ() const;
    void SetEulerZ(float degrees);
    /// Scale in world space, component-wise product of the chain.
    [[nodiscard]] Vector3 lossyScale() const;
    /// The local x axis in world space (unit length).
    [[nodiscard]] Vector2 right() const;
    [[nodiscard]] Vector2 up() const;

    void Translate(Vector3 delta) { SetLocalPosition(localPosition_ + delta); }

    [[nodiscard]] const Matrix2D& localToWorldMatrix() const;
    [[nodiscard]] Matrix2D worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    [[nodiscard]] Vector3 TransformPoint(Vector3 local) const;
    [[nodiscard]] Vector3 InverseTransformPoint(Vector3 world) const;

    [[nodiscard]] Transform* parent() const { return parent_; }
    /// Re-parents; with worldPositionStays the world placement is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
    [[nodiscard]] Transform* GetChild(int index) const;
    [[nodiscard]] const std::vector<Transform*>& children() const { return children_; }
    /// Finds a descendant by a path of child names, "BODY/SPRITE".
    [[nodiscard]] Transform* Find(std::string_view path) const;
    [[nodiscard]] int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    [[nodiscard]] Transform* root();
    [[nodiscard]] bool IsChildOf(const Transform* other) const;

    /// One watcher per transform (nullptr for none); it is told at every
    /// change after its last read of the matrix, and may be told more often.
    void SetWatcher(TransformWatcher* watcher) { watcher_ = watcher; }
    [[nodiscard]] TransformWatcher* watcher() const { return watcher_; }

private:
    friend class GameObject;
    friend class World;
    void MarkDirty();
    void EnsureWorld() const { (void)localToWorldMatrix(); }
    void DetachFromParent();
    void AdoptScene(Scene* scene);

    GameObject* gameObject_;
    TransformWatcher* watcher_ = nullptr;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    float localRotation_ = 0.0f;
    Vector3 localScale_{1, 1, 1};
    mutable Matrix2D world_{};
    mutable float worldZ_ = 0.0f;
    mutable float worldRotation_ = 0.0f;
    mutable Vector3 lossyScale_{1, 1, 1};
    mutable bool dirty_ = true;
};

}  // namespace kestrix::engine
