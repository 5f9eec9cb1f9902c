/*
 * Checks box geometry: corner order and outward normals, overlap with its contact, and sweeps
 * along a translation. The overlap and sweep tables run query boxes against one 10 by 10 target
 * centred on the origin, so its faces lie at plus and minus 5. Sweep results are fed back into
 * Overlap, so the two must agree on what counts as touching.
 */
#include "engine/physics/Quad2D.h"

#include <gtest/gtest.h>

using namespace kestrix::engine;

namespace {

TEST(Quad2D, FromCornersOrdersCounterClockwiseAndRejectsFlatShapes) {
    Quad2D q;
    // Clockwise input (what a mirrored box gives) comes out counter-clockwise.
    ASSERT_TRUE(Quad2D::FromCorners({Vector2{0, 0}, Vector2{0, 2}, Vector2{4, 2}, Vector2{4, 0}}, q));
    // The cross product of two successive edges is positive for a left turn. It is 8 at each
    // corner of this 4 by 2 box, and the modulo wraps the last edges back to the first corner.
    for (size_t i = 0; i < 4; ++i) {
        Vector2 a = q.corners[i];
        Vector2 b = q.corners[(i + 1) % 4];
        Vector2 c = q.corners[(i + 2) % 4];
        float turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        EXPECT_GT(turn, 0.0f);
        // Normals point away from the centre.
        EXPECT_GT(Vector2::Dot(q.normals[i], a - q.Centre()), 0.0f);
    }
    // A refused call must leave its output as it was, so this copy is compared after both
    // degenerate inputs.
    Quad2D untouched = q;
    EXPECT_FALSE(Quad2D::FromCorners({Vector2{0, 0}, Vector2{1, 0}, Vector2{2, 0}, Vector2{3, 0}}, q));
    EXPECT_FALSE(Quad2D::FromCorners({Vector2{1, 1}, Vector2{1, 1}, Vector2{1, 1}, Vector2{1, 1}}, q));
    EXPECT_EQ(q.corners, untouched.corners);
}

TEST(Quad2D, OverlapCases) {
    const Quad2D target = Quad2D::Box({0, 0}, {10, 10}, 0);
    struct Case {
        const char* what;
        Quad2D query;
        bool expected;
    };
    // Turned by 45 degrees, the box reaches 7.071 from its centre: from 11.9 its corner is at
    // 4.829, inside the face at 5, and from 12.2 at 5.129, outside. The diamond at (9, 9) overlaps
    // the target in x and y, so the gap shows just along its own slanted normal: 7.728 against
    // 7.071.
    const Case cases[] = {
        {"edges touching exactly", Quad2D::Box({10, 0}, {10, 10}, 0), true},
        {"corners touching exactly", Quad2D::Box({10, 10}, {10, 10}, 0), true},
        {"a hair apart", Quad2D::Box({10.001f, 0}, {10, 10}, 0), false},
        {"diamond corner into the face", Quad2D::Box({11.9f, 0}, {10, 10}, 45), true},
        {"diamond corner short of the face", Quad2D::Box({12.2f, 0}, {10, 10}, 45), false},
        {"diamond beside the corner", Quad2D::Box({9, 9}, {10, 10}, 45), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuadTest::Contact contact;
        EXPECT_EQ(QuadTest::Overlap(c.query, target, contact), c.expected);
    }
}

TEST(Quad2D, TouchingContactIsTheMiddleOfTheSharedStretch) {
    const Quad2D target = Quad2D::Box({0, 0}, {10, 10}, 0);  // right face x = 5, y in [-5, 5]
    const Quad2D query = Quad2D::Box({7, 3}, {4, 6}, 0);     // left face x = 5, y in [0, 6]
    QuadTest::Contact contact;
    ASSERT_TRUE(QuadTest::Overlap(query, target, contact));
    EXPECT_NEAR(contact.point.x, 5.0f, 1e-3f);
    // The two faces share y from 0 to 5, hence 2.5.
    EXPECT_NEAR(contact.point.y, 2.5f, 1e-3f);
    EXPECT_NEAR(contact.normal.x, 1.0f, 1e-6f);
}

TEST(Quad2D, SweepCases) {
    const Quad2D target = Quad2D::Box({0, 0}, {10, 10}, 0);
    struct Case {
        const char* what;
        Quad2D query;
        Vector2 translation;
        bool hit;
        float fraction;
        Vector2 normal;
    };
    // The fraction is free distance over travel: head-on, the right side goes from -19 to -5,
    // which is 14 of 20. At 0.7 the first diagonal has drifted to x = -3.5 and lands on the face,
    // while the second is at -7 with its right side at -6, past the target's edge.
    const Case cases[] = {
        {"head-on from the left", Quad2D::Box({-20, 0}, {2, 2}, 0), {20, 0}, true, 0.7f, {-1, 0}},
        {"from above, diagonal", Quad2D::Box({0, 20}, {2, 2}, 0), {-5, -20}, true, 0.7f, {0, 1}},
        {"diagonal that misses the corner", Quad2D::Box({0, 20}, {2, 2}, 0), {-10, -20}, false, 0, {}},
        {"passes beside", Quad2D::Box({-20, 7}, {2, 2}, 0), {40, 0}, false, 0, {}},
        {"stops short", Quad2D::Box({-20, 0}, {2, 2}, 0), {10, 0}, false, 0, {}},
        {"moves away", Quad2D::Box({-20, 0}, {2, 2}, 0), {-10, 0}, false, 0, {}},
        {"starts inside", Quad2D::Box({0, 0}, {2, 2}, 0), {50, 0}, true, 0.0f, {}},
        {"diamond corner first",
         Quad2D::Box({-20, 0}, {2, 2}, 45),
         {20, 0},
         true,
         (15.0f - 1.41421356f) / 20.0f,
         {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float fraction = -1.0f;
        QuadTest::Contact contact;
        bool hit = QuadTest::Sweep(c.query, c.translation, target, fraction, contact);
        ASSERT_EQ(hit, c.hit);
        if (!hit) continue;
        EXPECT_NEAR(fraction, c.fraction, 1e-5f);
        // A zero normal in the table marks a start inside, where no direction is expected.
        if (c.normal.x != 0.0f || c.normal.y != 0.0f) {
            EXPECT_NEAR(contact.normal.x, c.normal.x, 1e-5f);
            EXPECT_NEAR(contact.normal.y, c.normal.y, 1e-5f);
        }
        // The moved box really touches there, and a little less travel does not.
        QuadTest::Contact at;
        EXPECT_TRUE(QuadTest::Overlap(c.query.Translated(c.translation * fraction), target, at));
        // A start inside has fraction 0, and backing off from there would still overlap.
        if (fraction > 0.01f) {
            EXPECT_FALSE(QuadTest::Overlap(c.query.Translated(c.translation * (fraction - 0.01f)), target, at));
        }
    }
}

}  // namespace
