/*
 * Builds 2D outlines for ellipses, rounded boxes and capsules, and turns outlines into triangle
 * indices. The shape builders append points to the caller's list, with the point count taken from
 * SegmentsFor. Normalize fixes the winding and drops repeats, which Grow and Triangulate depend
 * on, since both read a left turn as a convex corner. The functions keep no state between calls.
 */
#include "engine/skeleton/ShapeMesh.h"

#include "engine/resources/NumberCast.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrix::engine::shape {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Twice the signed area of triangle o, a, b: positive when b lies left of the line from o to a, 0
// when the three are in line.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Needs a, b, c counter-clockwise; for a clockwise triangle the inside would give negative values.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    // Points on an edge count as inside so touching vertices block the ear.
    float d1 = Cross(a, b, p);
    float d2 = Cross(b, c, p);
    float d3 = Cross(c, a, p);
    return d1 >= -1e-6f && d2 >= -1e-6f && d3 >= -1e-6f;
}

// Adds both end points, so n steps give n + 1 points. A quarter turn at 16 per full turn takes 4
// steps and adds 5 points.
void Arc(Vector2 c, float r, float from, float to, int fullSegments, std::vector<Vector2>& out) {
    float span = to - from;
    int n = std::max(1, SaturatingCast<int>(std::ceil(std::fabs(span) / kTwoPi * static_cast<float>(fullSegments))));
    for (int i = 0; i <= n; ++i) {
        float a = from + span * static_cast<float>(i) / static_cast<float>(n);
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
}

}  // namespace

// A count below 3 cannot enclose an area and means automatic. Radius 3 gives 25.1, rounded up to
// 26; radius 1 gives 9, raised to 16; radius 8 gives 68, cut to 64.
int SegmentsFor(float radius, int segments) {
    if (segments >= 3) return std::min(segments, 256);
    // About one point per 0.75 units of rim: round at the close-up zoom, still cheap at the far one.
    // Saturating: a radius of any size (or NaN, which ends at the minimum) gives a count in range.
    int n = SaturatingCast<int>(std::ceil(kTwoPi * std::fabs(radius) / 0.75f));
    return std::clamp(n, 16, 64);
}

// Shoelace sum: positive for counter-clockwise, 0 for an empty list. The unit square sums to 2 and
// halves to 1. Doubles limit the loss when large products nearly cancel.
float SignedArea(const std::vector<Vector2>& p) {
    double a = 0.0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const Vector2& u = p[i];
        const Vector2& v = p[(i + 1) % n];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return static_cast<float>(a * 0.5);
}

void Ellipse(Vector2 centre, float rx, float ry, float rotationDeg, int segments, std::vector<Vector2>& out) {
    // The larger radius sets the count, so a long thin ellipse still gets enough points along its
    // length.
    int n = SegmentsFor(std::max(rx, ry), segments);
    float cr = std::cos(rotationDeg * kDeg2Rad), sr = std::sin(rotationDeg * kDeg2Rad);
    for (int i = 0; i < n; ++i) {
        float a = kTwoPi * static_cast<float>(i) / static_cast<float>(n);
        float x = rx * std::cos(a), y = ry * std::sin(a);
        out.push_back({centre.x + x * cr - y * sr, centre.y + x * sr + y * cr});
    }
}

void RoundBox(Vector2 centre, float width, float height, float radius, float rotationDeg, int segments,
              std::vector<Vector2>& out) {
    float hw = std::fabs(width) * 0.5f, hh = std::fabs(height) * 0.5f;
    // The radius stops at half the shorter side, as larger corners would overlap. At that limit
    // neighbouring arcs meet in one spot, so a 4 by 4 box with radius 2 holds repeated points.
    float r = std::clamp(radius, 0.0f, std::min(hw, hh));
    std::vector<Vector2> local;
    if (r <= 1e-4f) {
        local = {{hw, -hh}, {hw, hh}, {-hw, hh}, {-hw, -hh}};
    } else {
        int full = SegmentsFor(r, segments);
        const float q = kTwoPi * 0.25f;
        // Corners run bottom right, top right, top left, bottom left (y up). The straight sides
        // need no points of their own: they join the end of one arc to the start of the next.
        Arc({hw - r, -hh + r}, r, -q, 0.0f, full, local);
        Arc({hw - r, hh - r}, r, 0.0f, q, full, local);
        Arc({-hw + r, hh - r}, r, q, 2 * q, full, local);
        Arc({-hw + r, -hh + r}, r, 2 * q, 3 * q, full, local);
    }
    float cr = std::cos(rotationDeg * kDeg2Rad), sr = std::sin(rotationDeg * kDeg2Rad);
    for (Vector2 p : local) out.push_back({centre.x + p.x * cr - p.y * sr, centre.y + p.x * sr + p.y * cr});
}

void Capsule(Vector2 a, float r1, Vector2 b, float r2, int segments, std::vector<Vector2>& out) {
    r1 = std::fabs(r1);
    r2 = std::fabs(r2);
    Vector2 axis = b - a;
    float d = axis.Magnitude();
    int full = SegmentsFor(std::max(r1, r2), segments);
    // With one circle inside the other there is no outer tangent, and the acos below would have no
    // valid input. SegmentsFor passes the finished count through unchanged, as it is already
    // between 3 and 256.
    if (d <= std::fabs(r1 - r2) + 1e-4f) {
        // One circle holds the other: the hull is the bigger circle.
        Ellipse(r1 >= r2 ? a : b, std::max(r1, r2), std::max(r1, r2), 0.0f, full, out);
        return;
    }
    float theta = std::atan2(axis.y, axis.x);
    // Angle between the axis and the radius to the point where the outer tangent touches. Equal
    // radii give 90 degrees and two half circles; radii 2 and 1 at distance 2 give 60, so the
    // first arc spans 240 degrees and the second 120. The clamp absorbs rounding.
    float phi = std::acos(std::clamp((r1 - r2) / d, -1.0f, 1.0f));
    // Far side of the first circle, then far side of the second.
    Arc(a, r1, theta + phi, theta + kTwoPi - phi, full, out);
    Arc(b, r2, theta - phi, theta + phi, full, out);
}

bool Normalize(std::vector<Vector2>& p) {
    std::vector<Vector2> clean;
    clean.reserve(p.size());
    for (const Vector2& v : p) {
        // The limit is squared: points within 0.0001 of the last kept one are dropped.
        if (clean.empty() || (v - clean.back()).SqrMagnitude() > 1e-8f) clean.push_back(v);
    }
    while (clean.size() > 1 && (clean.front() - clean.back()).SqrMagnitude() <= 1e-8f) clean.pop_back();
    if (clean.size() < 3) return false;
    float area = SignedArea(clean);
    if (std::fabs(area) < 1e-6f) return false;
    // From here on the area is known to be non-zero, so its sign gives the winding. The caller's
    // list is replaced only on success and stays as it was on false.
    if (area < 0) std::reverse(clean.begin(), clean.end());
    p = std::move(clean);
    return true;
}

// Compares each pair of non-adjacent edges, so the cost grows with the square of the point count.
// A pair counts as crossing only when each edge has its ends strictly on opposite sides of the
// other; a mere touch gives side 0 and passes.
bool IsSimple(const std::vector<Vector2>& p) {
    size_t n = p.size();
    auto side = [](Vector2 a, Vector2 b, Vector2 c) {
        float v = Cross(a, b, c);
        return v > 1e-7f ? 1 : (v < -1e-7f ? -1 : 0);
    };
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = p[i], b = p[(i + 1) % n];
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // the closing edge shares point 0
            Vector2 c = p[j], d = p[(j + 1) % n];
            int s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
            if (s1 * s2 < 0 && s3 * s4 < 0) return false;
        }
    }
    return true;
}

// A negative distance moves the edges inwards.
void Grow(std::vector<Vector2>& p, float distance) {
    if (distance == 0.0f || p.size() < 3) return;
    size_t n = p.size();
    // A separate list is needed because each corner reads the old positions of both neighbours.
    std::vector<Vector2> out(n);
    for (size_t i = 0; i < n; ++i) {
        Vector2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
        Vector2 e1 = (cur - prev).Normalized(), e2 = (next - cur).Normalized();
        Vector2 n1{e1.y, -e1.x}, n2{e2.y, -e2.x};  // outward for counter-clockwise
        Vector2 bis = (n1 + n2).Normalized();
        float c = Vector2::Dot(bis, n1);
        // Moving along the bisector by distance / c shifts both edges by exactly distance. At a
        // square corner c is 0.707, so a distance of 1 moves the point 1.414. The clamp below cuts
        // sharper spikes at twice the distance.
        float m = c > 1e-3f ? distance / c : distance;
        m = std::clamp(m, -2.0f * std::fabs(distance), 2.0f * std::fabs(distance));
        // The normals cancel where the outline doubles back on itself; the first edge's normal
        // then serves as the direction.
        if (bis.SqrMagnitude() < 1e-6f) bis = n1;
        out[i] = cur + bis * m;
    }
    p = std::move(out);
}

// Each pass removes one index from idx, either a clipped ear or a point in line, until three are
// left. For a square, corner 0 goes first as (3, 0, 1) and the rest forms (1, 2, 3). The size
// limit comes from the 16-bit indices. On false, tris may already hold some of the ears.
bool Triangulate(const std::vector<Vector2>& p, std::vector<uint16_t>& tris) {
    size_t n = p.size();
    if (n < 3 || n > 65535) return false;
    std::vector<uint16_t> idx(n);
    for (size_t i = 0; i < n; ++i) idx[i] = static_cast<uint16_t>(i);
    size_t guard = 0;
    while (idx.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        size_t m = idx.size();
        for (size_t i = 0; i < m; ++i) {
            uint16_t ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
            Vector2 a = p[ia], b = p[ib], c = p[ic];
            float cr = Cross(a, b, c);
            if (cr <= 1e-7f) {
                // A collinear point adds no area: drop it.
                if (std::fabs(cr) <= 1e-7f) {
                    idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
                    clipped = true;
                    break;
                }
                continue;  // reflex corner
            }
            bool blocked = false;
            for (uint16_t k : idx) {
                if (k == ia || k == ib || k == ic) continue;
                if (InTriangle(p[k], a, b, c)) {
                    blocked = true;
                    break;
                }
            }
            // Another corner lies in this triangle, so cutting it off would cover area outside the
            // outline.
            if (blocked) continue;
            tris.insert(tris.end(), {ia, ib, ic});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) return false;  // self-intersecting outline
    }
    if (idx.size() == 3 && Cross(p[idx[0]], p[idx[1]], p[idx[2]]) > 1e-7f)
        tris.insert(tris.end(), {idx[0], idx[1], idx[2]});
    return !tris.empty();
}

// Five points give (0, 1, 2), (0, 2, 3) and (0, 3, 4); fewer than three give nothing.
void Fan(size_t count, std::vector<uint16_t>& tris) {
    for (size_t i = 1; i + 1 < count; ++i) {
        tris.insert(tris.end(), {0, static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1)});
    }
}

}  // namespace kestrix::engine::shape
