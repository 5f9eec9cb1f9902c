#pragma once

#include <array>
#include <cstddef>

#include "engine/core/Math.h"

namespace kestrix::engine {

class BoxCollider2D;
class GameObject;
class Transform;

/// One result of a physics query. The pointers are valid for the current
/// frame only (keep a Ref to hold on to the object).
struct RaycastHit2D {
    BoxCollider2D* collider = nullptr;
    GameObject* gameObject = nullptr;
    /// Where the query met the collider. Rays and sweeps: the first touching
    /// point. Overlaps: the centre of the area both boxes cover.
    Vector2 point{};
    /// Unit surface normal of the struck collider, facing the query.
    Vector2 normal{};
    /// Distance travelled along the query before the hit (0 for overlaps).
    float distance = 0.0f;
    /// distance / the query's length, in [0, 1].
    float fraction = 0.0f;

    [[nodiscard]] explicit operator bool() const { return collider != nullptr; }
    [[nodiscard]] Transform* transform() const;
};

/// A small fixed-capacity list of hits, returned by value so a query needs
/// no heap. `total` counts every hit found; hits past kCapacity are dropped
/// (the kept ones are the first in query order).
struct HitList2D {
    static constexpr int kCapacity = 16;

    std::array<RaycastHit2D, kCapacity> hits{};
    int count = 0;
    int total = 0;

    [[nodiscard]] int size() const { return count; }
    [[nodiscard]] bool empty() const { return count == 0; }
    [[nodiscard]] bool truncated() const { return total > count; }
    [[nodiscard]] const RaycastHit2D& operator[](int i) const { return hits[static_cast<size_t>(i)]; }
    [[nodiscard]] const RaycastHit2D* begin() const { return hits.data(); }
    [[nodiscard]] const RaycastHit2D* end() const { return hits.data() + count; }
};

}  // namespace kestrix::engine
