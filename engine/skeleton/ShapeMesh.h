#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace kestrix::engine::shape {

// Outlines are counter-clockwise closed point lists (last point not repeated).

/// Points per full turn for a radius, unless `segments` asks for a count.
[[nodiscard]] int SegmentsFor(float radius, int segments);

void Ellipse(Vector2 centre, float rx, float ry, float rotationDeg, int segments, std::vector<Vector2>& out);
/// Box of the given size centred at `centre`, corners rounded by `radius`.
void RoundBox(Vector2 centre, float width, float height, float radius, float rotationDeg, int segments,
              std::vector<Vector2>& out);
/// Hull of two circles (a limb that may taper from `r1` at `a` to `r2` at `b`).
void Capsule(Vector2 a, float r1, Vector2 b, float r2, int segments, std::vector<Vector2>& out);

/// Makes `points` counter-clockwise and drops repeated points. Returns false
/// when fewer than three distinct points remain or the area is zero.
[[nodiscard]] bool Normalize(std::vector<Vector2>& points);
/// No two non-adjacent edges touch (the outline does not cross itself).
[[nodiscard]] bool IsSimple(const std::vector<Vector2>& points);
/// Moves every edge of a counter-clockwise polygon outwards by `distance`
/// (mitred corners, limited so spikes stay finite).
void Grow(std::vector<Vector2>& points, float distance);
/// Triangulates a simple counter-clockwise polygon by ear clipping; appends
/// indices relative to the polygon's first point.
[[nodiscard]] bool Triangulate(const std::vector<Vector2>& points, std::vector<uint16_t>& triangles);
/// Triangle fan over a convex outline.
void Fan(size_t count, std::vector<uint16_t>& triangles);

[[nodiscard]] float SignedArea(const std::vector<Vector2>& points);

}  // namespace kestrix::engine::shape
