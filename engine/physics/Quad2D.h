#pragma once

#include <array>

#include "engine/core/Math.h"

namespace kestrix::engine {

/// A convex quadrilateral in world space (a box after rotation, scale and
/// skew): corners counter-clockwise, and each edge's outward unit normal
/// (normals[i] belongs to the edge corners[i] -> corners[i + 1]).
struct Quad2D {
    std::array<Vector2, 4> corners{};
    std::array<Vector2, 4> normals{};

    /// A box of full `size` around `center`, turned by `degrees`.
    static Quad2D Box(Vector2 center, Vector2 size, float degrees);
    /// From four corners in order around the shape, either way round; false
    /// (and `out` untouched) when they enclose no area.
    static bool FromCorners(const std::array<Vector2, 4>& corners, Quad2D& out);

    [[nodiscard]] Vector2 Centre() const;
    [[nodiscard]] Quad2D Translated(Vector2 by) const;
};

/// The exact tests behind box queries: separating axes over both quads'
/// edge normals (in 2D these are all the axes there are).
namespace QuadTest {

struct Contact {
    /// Centre of the area both quads cover; for quads that only touch, the
    /// middle of the touching stretch.
    Vector2 point{};
    /// Unit normal of `target`'s surface, pointing towards `query`.
    Vector2 normal{};
};

/// Whether the quads overlap or touch; fills `contact` when they do.
bool Overlap(const Quad2D& query, const Quad2D& target, Contact& contact);

/// Moves `query` by `translation`: false if it never meets `target`.
/// Otherwise `fraction` (0..1) is how far along it first touches, 0 when it
/// starts overlapping, and `contact` is where and on which face.
bool Sweep(const Quad2D& query, Vector2 translation, const Quad2D& target, float& fraction, Contact& contact);

}  // namespace QuadTest

}  // namespace kestrix::engine
