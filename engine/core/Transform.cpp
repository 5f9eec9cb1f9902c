/*
 * Keeps a tree of transforms whose world matrix, z, rotation and scale are cached and rebuilt when
 * read. Setters change local values and call MarkDirty, which flags the subtree and tells
 * watchers; localToWorldMatrix climbs to the nearest clean ancestor and refreshes the chain below
 * it. World setters convert to local values through the parent, and SetParent also carries active
 * state and scene down to the moved object.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace kestrix::engine {

void Transform::MarkDirty() {
    // Descendants of a dirty node are dirty already, and its watcher was told
    // when it went dirty: reading a matrix cleans the node and its ancestors only.
    if (dirty_) return;
    dirty_ = true;
    if (watcher_ != nullptr) watcher_->OnTransformChanged(*this);
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    // Cleared so MarkDirty doesn't stop at its early return: the watcher hears of this change even
    // if nobody has read the matrix since the last one. Children that are still dirty end the walk
    // there.
    dirty_ = false;
    MarkDirty();
}

void Transform::SetLocalEulerZ(float degrees) {
    localRotation_ = degrees;
    dirty_ = false;
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    dirty_ = false;
    MarkDirty();
}

const Matrix2D& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Matrix2D local = Matrix2D::TRS(localPosition_.XY(), localRotation_, {localScale_.x, localScale_.y});
        if (parent_ != nullptr) {
            // This call also refreshes the parent's z, rotation and scale, so it has to come
            // before the three lines that read them.
            world_ = parent_->localToWorldMatrix() * local;
            worldZ_ = parent_->worldZ_ + localPosition_.z;
            worldRotation_ = parent_->worldRotation_ + localRotation_;
            lossyScale_ = Vector3::Scale(parent_->lossyScale_, localScale_);
        } else {
            world_ = local;
            worldZ_ = localPosition_.z;
            worldRotation_ = localRotation_;
            lossyScale_ = localScale_;
        }
        dirty_ = false;
    }
    return world_;
}

Vector3 Transform::position() const {
    const Matrix2D& m = localToWorldMatrix();
    return {m.tx, m.ty, worldZ_};
}

void Transform::SetPosition(Vector3 worldPosition) {
    if (parent_ == nullptr) {
        SetLocalPosition(worldPosition);
        return;
    }
    // The inverse of the parent's placement gives x and y; z is kept apart from the matrix and
    // just adds up along the chain, so a subtraction is enough.
    Vector2 local = parent_->localToWorldMatrix().Inverse().TransformPoint(worldPosition.XY());
    parent_->EnsureWorld();
    SetLocalPosition({local.x, local.y, worldPosition.z - parent_->worldZ_});
}

float Transform::eulerZ() const {
    EnsureWorld();
    return worldRotation_;
}

void Transform::SetEulerZ(float degrees) {
    float parentRot = 0.0f;
    if (parent_ != nullptr) {
        parent_->EnsureWorld();
        parentRot = parent_->worldRotation_;
    }
    SetLocalEulerZ(degrees - parentRot);
}

Vector3 Transform::lossyScale() const {
    EnsureWorld();
    return lossyScale_;
}

Vector2 Transform::right() const { return localToWorldMatrix().TransformVector({1, 0}).Normalized(); }
Vector2 Transform::up() const { return localToWorldMatrix().TransformVector({0, 1}).Normalized(); }

Vector3 Transform::TransformPoint(Vector3 local) const {
    // The matrix read comes first because it may refresh worldZ_, used below.
    Vector2 p = localToWorldMatrix().TransformPoint(local.XY());
    return {p.x, p.y, worldZ_ + local.z};
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector2 p = localToWorldMatrix().Inverse().TransformPoint(world.XY());
    return {p.x, p.y, world.z - worldZ_};
}

void Transform::DetachFromParent() {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent != nullptr && parent->IsChildOf(this)) return;  // would make a cycle
    // Read before the link changes, while the old chain still gives the world placement.
    Vector3 worldPos = position();
    float worldRot = eulerZ();
    Vector3 worldScale = lossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    dirty_ = false;
    MarkDirty();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetEulerZ(worldRot);
        Vector3 ps = parent_ != nullptr ? parent_->lossyScale() : Vector3::One();
        // A parent scale of 0 can't be divided out, so the world value is stored as it is.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    // A root counts as having an active parent.
    gameObject_->RefreshActiveInHierarchy(parent_ == nullptr || parent_->gameObject()->activeInHierarchy());
    // A child lives in its parent's scene.
    if (parent_ != nullptr) AdoptScene(parent_->gameObject_->scene_);
}

void Transform::AdoptScene(Scene* scene) {
    gameObject_->scene_ = scene;
    for (Transform* c : children_) c->AdoptScene(scene);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Matches one name per level: "BODY/SPRITE" looks for BODY among the children, then SPRITE below
// it. The first of several equal names wins, without going back to the others; a missing part or
// an empty path gives null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* node = this;
    while (!path.empty() && node != nullptr) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : node->children_) {
            if (c->gameObject_->name() == part) {
                next = c;
                break;
            }
        }
        node = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(node == this ? nullptr : node);
}

int Transform::GetSiblingIndex() const {
    if (parent_ == nullptr) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_ == nullptr) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, when size() is the last valid position: of three siblings, index
    // 5 becomes 2, the end. SetAsLastSibling relies on this with its huge index.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform* other) const {
    // Starts at this transform itself, so a transform counts as a child of itself.
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == other) return true;
    }
    return false;
}

}  // namespace kestrix::engine
