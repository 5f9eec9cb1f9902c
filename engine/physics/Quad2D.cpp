/*
 * Builds convex quads and tests pairs of them, still or moving, by separating axes. Both tests
 * project the two quads onto their edge normals: a gap rules out an overlap, while in a sweep it
 * becomes the time at which it closes. The axis with the least depth, or the one that closes last,
 * supplies the contact normal. Only then is the contact point worked out, by clipping the query to
 * the target and taking the middle of what is left. The tests rely on unit outward normals and
 * counter-clockwise corners, which Box and FromCorners set up; nothing is kept between calls.
 */
#include "engine/physics/Quad2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrix::engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Sutherland-Hodgman grows a quad by at most one corner per clipping edge.
constexpr int kMaxClipped = 12;

float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

void Project(const Quad2D& q, Vector2 axis, float& lo, float& hi) {
    lo = kInf;
    hi = -kInf;
    for (Vector2 p : q.corners) {
        float d = Vector2::Dot(axis, p);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

/// Slack for "touching": a few hundred float steps at the coordinates in play,
/// so faces that meet exactly after a sweep are not lost to rounding.
float Tolerance(const Quad2D& a, const Quad2D& b) {
    float extent = 0.0f;
    for (const Quad2D* q : {&a, &b}) {
        for (Vector2 p : q->corners) extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
    }
    // The 1 keeps the slack above zero near the origin. With a largest coordinate of 999 it is
    // 2e-5 * 1000 = 0.02.
    return 2e-5f * (1.0f + extent);
}

/// Clips `subject` to the inside of `clip` (grown by `tol`); returns the vertex count.
int Clip(const Quad2D& subject, const Quad2D& clip, float tol, Vector2 (&out)[kMaxClipped]) {
    Vector2 bufA[kMaxClipped];
    Vector2 bufB[kMaxClipped];
    int n = 4;
    for (int i = 0; i < 4; ++i) bufA[i] = subject.corners[static_cast<size_t>(i)];
    Vector2* in = bufA;
    Vector2* next = bufB;
    for (size_t e = 0; e < 4 && n > 0; ++e) {
        Vector2 normal = clip.normals[e];
        float offset = Vector2::Dot(normal, clip.corners[e]) + tol;
        int m = 0;
        for (int i = 0; i < n; ++i) {
            Vector2 a = in[i];
            Vector2 b = in[(i + 1) % n];
            float da = Vector2::Dot(normal, a) - offset;
            float db = Vector2::Dot(normal, b) - offset;
            if (da <= 0.0f && m < kMaxClipped) next[m++] = a;
            // The signs differ here, so da - db cannot be zero. With da = -1 and db = 3 the edge
            // is cut at -1 / -4 = 0.25 of the way from a to b.
            if ((da <= 0.0f) != (db <= 0.0f) && m < kMaxClipped) next[m++] = a + (b - a) * (da / (da - db));
        }
        n = m;
        // After the swap `in` holds the latest polygon, so the copy below is right however many
        // edges ran.
        std::swap(in, next);
    }
    for (int i = 0; i < n; ++i) out[i] = in[i];
    return n;
}

/// Area centre of a clipped polygon; for a sliver no thicker than `tol`
/// (quads that only touch) the middle of its extent across `normal`.
Vector2 Middle(const Vector2* pts, int n, Vector2 normal, float tol) {
    // Relative to the first corner: cross products of far-out coordinates
    // would cancel away the area of a thin sliver.
    const Vector2 base = pts[0];
    float area2 = 0.0f;
    Vector2 weighted{};
    float lo = kInf;
    float hi = -kInf;
    Vector2 loPoint{};
    Vector2 hiPoint{};
    const Vector2 tangent{-normal.y, normal.x};
    for (int i = 0; i < n; ++i) {
        Vector2 a = pts[i] - base;
        Vector2 b = pts[(i + 1) % n] - base;
        float c = Cross(a, b);
        area2 += c;
        weighted += (a + b) * c;
        float t = Vector2::Dot(tangent, pts[i]);
        if (t < lo) {
            lo = t;
            loPoint = pts[i];
        }
        if (t > hi) {
            hi = t;
            hiPoint = pts[i];
        }
    }
    const float span = hi - lo;
    // Area divided by length gives the mean thickness; a single point has no span and counts as
    // zero.
    const float thickness = span > 0.0f ? 0.5f * std::fabs(area2) / span : 0.0f;
    // area2 is twice the area, hence 3 * area2 for the usual 6 * area. The sign of the winding
    // cancels out.
    if (thickness > 4.0f * tol && area2 != 0.0f) return base + weighted / (3.0f * area2);
    return (loPoint + hiPoint) * 0.5f;
}

Vector2 ContactPoint(const Quad2D& query, const Quad2D& target, Vector2 normal) {
    Vector2 pts[kMaxClipped];
    const float tol = Tolerance(query, target);
    int n = Clip(query, target, tol, pts);
    // Rounding can leave nothing to clip even though the axes found contact; halfway between the
    // centres stands in.
    if (n == 0) return (query.Centre() + target.Centre()) * 0.5f;
    return Middle(pts, n, normal, tol);
}

}  // namespace

Quad2D Quad2D::Box(Vector2 center, Vector2 size, float degrees) {
    float r = degrees * kDeg2Rad;
    Vector2 ax{std::cos(r), std::sin(r)};
    Vector2 ay{-ax.y, ax.x};
    // Taking the absolute size keeps the corners counter-clockwise when one side is negative.
    Vector2 hx = ax * (std::fabs(size.x) * 0.5f);
    Vector2 hy = ay * (std::fabs(size.y) * 0.5f);
    Quad2D q;
    q.corners = {center - hx - hy, center + hx - hy, center + hx + hy, center - hx + hy};
    q.normals = {-ay, ax, ay, -ax};
    return q;
}

bool Quad2D::FromCorners(const std::array<Vector2, 4>& corners, Quad2D& out) {
    float area2 = 0.0f;
    float longest = 0.0f;
    for (size_t i = 0; i < 4; ++i) {
        Vector2 a = corners[i];
        Vector2 b = corners[(i + 1) % 4];
        area2 += Cross(a - corners[0], b - corners[0]);
        longest = std::max(longest, (b - a).Magnitude());
    }
    // The limit scales with the shape: a longest edge of 100 needs area2 above 0.01. Written as
    // negated comparisons so that NaN is refused too.
    if (!(longest > 0.0f) || !(std::fabs(area2) > 1e-6f * longest * longest)) return false;
    Quad2D q;
    q.corners = corners;
    // Swapping two opposite corners reverses the winding and keeps corner 0 first.
    if (area2 < 0.0f) std::swap(q.corners[1], q.corners[3]);
    for (size_t i = 0; i < 4; ++i) {
        Vector2 e = q.corners[(i + 1) % 4] - q.corners[i];
        float len = e.Magnitude();
        // Two equal neighbouring corners can still enclose a triangle, but their edge has no
        // normal.
        if (!(len > 0.0f)) return false;
        q.normals[i] = Vector2{e.y, -e.x} / len;
    }
    out = q;
    return true;
}

Vector2 Quad2D::Centre() const { return (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f; }

Quad2D Quad2D::Translated(Vector2 by) const {
    Quad2D q = *this;
    for (Vector2& p : q.corners) p += by;
    return q;
}

namespace QuadTest {

bool Overlap(const Quad2D& query, const Quad2D& target, Contact& contact) {
    float bestDepth = kInf;
    Vector2 bestNormal{};
    auto axis = [&](Vector2 n) {
        float qlo, qhi, tlo, thi;
        Project(query, n, qlo, qhi);
        Project(target, n, tlo, thi);
        // Strict comparisons, so quads whose edges just meet count as overlapping.
        if (qhi < tlo || thi < qlo) return false;
        // Depth to push the query out on either side; the shallower side is the face it is met on.
        float below = qhi - tlo;
        float above = thi - qlo;
        float depth = std::min(below, above);
        // With the query over 0..4 and the target over 3..10, below is 1 and above is 10, so the
        // normal is -n, pointing back to the query. On a tie the axis tested first stays.
        if (depth < bestDepth) {
            bestDepth = depth;
            bestNormal = below < above ? -n : n;
        }
        return true;
    };
    for (Vector2 n : query.normals) {
        if (!axis(n)) return false;
    }
    for (Vector2 n : target.normals) {
        if (!axis(n)) return false;
    }
    contact.normal = bestNormal;
    contact.point = ContactPoint(query, target, bestNormal);
    return true;
}

bool Sweep(const Quad2D& query, Vector2 translation, const Quad2D& target, float& fraction, Contact& contact) {
    float tFirst = -kInf;
    float tLast = kInf;
    Vector2 firstNormal{};
    // Narrows the time window in which the quads overlap on the axes seen so far; false once it is
    // empty. With the query over 0..2, the target over 5..6 and v = 10, contact lasts from 0.3 to
    // 0.6.
    auto axis = [&](Vector2 n) {
        float qlo, qhi, tlo, thi;
        Project(query, n, qlo, qhi);
        Project(target, n, tlo, thi);
        float v = Vector2::Dot(n, translation);
        float t0;
        float t1;
        if (qhi < tlo) {
            if (v <= 0.0f) return false;
            t0 = (tlo - qhi) / v;
            t1 = (thi - qlo) / v;
        } else if (qlo > thi) {
            if (v >= 0.0f) return false;
            t0 = (thi - qlo) / v;
            t1 = (tlo - qhi) / v;
        } else {
            t0 = -kInf;
            // Already overlapping here, so this axis only limits when they part; with no motion
            // along it, they never do.
            t1 = v > 0.0f ? (thi - qlo) / v : (v < 0.0f ? (tlo - qhi) / v : kInf);
        }
        // The last gap to close decides the moment of contact and the face. An axis that starts
        // overlapping has t0 at -kInf and can't set the normal.
        if (t0 > tFirst) {
            tFirst = t0;
            firstNormal = v > 0.0f ? -n : n;
        }
        tLast = std::min(tLast, t1);
        return tFirst <= tLast;
    };
    for (Vector2 n : query.normals) {
        if (!axis(n)) return false;
    }
    for (Vector2 n : target.normals) {
        if (!axis(n)) return false;
    }
    // No axis had a gap, so the quads overlap at the start and the normal comes from the least
    // depth instead.
    if (tFirst == -kInf) {
        fraction = 0.0f;
        return Overlap(query, target, contact);
    }
    if (tFirst > 1.0f) return false;
    fraction = tFirst;
    contact.normal = firstNormal;
    // The query is moved to the moment of contact first, where the quads merely touch; the clip's
    // slack keeps that thin strip from vanishing.
    contact.point = ContactPoint(query.Translated(translation * tFirst), target, firstNormal);
    return true;
}

}  // namespace QuadTest
}  // namespace kestrix::engine
