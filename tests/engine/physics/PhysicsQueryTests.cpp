#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "PhysicsTestHelpers.h"
#include "engine/physics/Physics2D.h"
#include "support/WorldFixture.h"

using namespace kestrix::engine;
using kestrix::test::MakeBox;
using kestrix::test::NameOf;

namespace {

class PhysicsQuery : public kestrix::test::WorldFixture {};

std::set<std::string> Names(const HitList2D& hits) {
    std::set<std::string> out;
    for (const RaycastHit2D& h : hits) out.insert(NameOf(h));
    return out;
}

// ---- overlap ------------------------------------------------------------------

TEST_F(PhysicsQuery, OverlapIsExactForTurnedBoxes) {
    // Target: the 10 x 10 box around the origin, [-5, 5] on both axes. A 10 x 10
    // box turned 45 degrees is a diamond reaching 7.07 from its centre; at
    // (9, 9) its bounding box covers the target's corner, the diamond does not.
    MakeBox("target", {0, 0}, {10, 10});
    struct Case {
        const char* what;
        Vector2 centre;
        Vector2 size;
        float degrees;
        bool expected;
    };
    const Case cases[] = {
        {"diamond near the corner, bounding boxes only", {9, 9}, {10, 10}, 45, false},
        {"diamond one unit closer overlaps", {8, 8}, {10, 10}, 45, true},
        {"axis-aligned, clearly overlapping", {7, 0}, {6, 2}, 0, true},
        {"axis-aligned, clear gap", {11, 0}, {10, 10}, 0, false},
        {"small box inside the target", {1, 1}, {1, 1}, 30, true},
        {"query box swallowing the target", {0, 0}, {40, 40}, 10, true},
        {"long thin bar turned across the target", {0, 0}, {100, 0.5f}, 60, true},
        {"thin bar turned past the target's corner", {20, 0}, {100, 0.5f}, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit2D hit = Physics2D::OverlapBox(c.centre, c.size, c.degrees, Layers::kAll);
        EXPECT_EQ(static_cast<bool>(hit), c.expected);
    }
}

TEST_F(PhysicsQuery, TurnedColliderThatOnlyTouchesByBoundingBoxIsNotFound) {
    // The collider is the diamond now; the query is axis-aligned.
    MakeBox("diamond", {0, 0}, {10, 10}, Layers::Default, 45.0f);
    EXPECT_FALSE(Physics2D::OverlapBox({-9, 9}, {10, 10}, 0, Layers::kAll));
    EXPECT_TRUE(Physics2D::OverlapBox({-8, 8}, {10, 10}, 0, Layers::kAll));
}

TEST_F(PhysicsQuery, OverlapFindsExactlyTheCollidersInTheMask) {
    MakeBox("default", {0, 0}, {10, 10}, Layers::Default);
    MakeBox("ui", {1, 0}, {10, 10}, Layers::UI);
    MakeBox("p1", {2, 0}, {10, 10}, Layers::P1Body);
    MakeBox("p2", {3, 0}, {10, 10}, Layers::P2Body);
    MakeBox("skill", {4, 0}, {10, 10}, Layers::Skill);
    MakeBox("far p2", {400, 0}, {10, 10}, Layers::P2Body);
    struct Case {
        uint32_t mask;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {Layers::kNone, {}},
        {LayerMask(Layers::P2Body), {"p2"}},
        {LayerMask(Layers::P1Body), {"p1"}},
        {LayerMask(Layers::Skill, Layers::P2Body), {"skill", "p2"}},
        {LayerMask(Layers::Default, Layers::UI), {"default", "ui"}},
        {Layers::kAll, {"default", "ui", "p1", "p2", "skill"}},
        {~LayerMask(Layers::Skill), {"default", "ui", "p1", "p2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(Names(Physics2D::OverlapBoxAll({2, 0}, {20, 20}, 0, c.mask)), c.expected);
    }
}

TEST_F(PhysicsQuery, LayerChangeIsSeenAtOnce) {
    GameObject* go = MakeBox("box", {0, 0}, {10, 10}, Layers::P1Body);
    Step();
    EXPECT_TRUE(Physics2D::OverlapBox({0, 0}, {1, 1}, 0, LayerMask(Layers::P1Body)));
    go->SetLayer(Layers::P2Body);
    EXPECT_FALSE(Physics2D::OverlapBox({0, 0}, {1, 1}, 0, LayerMask(Layers::P1Body)));
    EXPECT_TRUE(Physics2D::OverlapBox({0, 0}, {1, 1}, 0, LayerMask(Layers::P2Body)));
}

TEST_F(PhysicsQuery, OverlapContactIsTheCentreOfTheSharedArea) {
    // Target [0, 10] x [0, 10]; the query [8, 12] x [3, 7] shares [8, 10] x [3, 7].
    MakeBox("target", {5, 5}, {10, 10});
    RaycastHit2D hit = Physics2D::OverlapBox({10, 5}, {4, 4}, 0, Layers::kAll);
    ASSERT_TRUE(hit);
    EXPECT_EQ(NameOf(hit), "target");
    EXPECT_NEAR(hit.point.x, 9.0f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 5.0f, 1e-3f);
    // The face it was met on: the target's right side, facing the query.
    EXPECT_NEAR(hit.normal.x, 1.0f, 1e-5f);
    EXPECT_NEAR(hit.normal.y, 0.0f, 1e-5f);
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.fraction, 0.0f);
}

TEST_F(PhysicsQuery, OverlapsComeNearestTheQueryCentreFirst) {
    MakeBox("right", {30, 0}, {10, 10});
    MakeBox("middle", {0, 0}, {10, 10});
    MakeBox("left", {-20, 0}, {10, 10});
    HitList2D hits = Physics2D::OverlapBoxAll({0, 0}, {100, 10}, 0, Layers::kAll);
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(NameOf(hits[0]), "middle");
    EXPECT_EQ(NameOf(hits[1]), "left");
    EXPECT_EQ(NameOf(hits[2]), "right");
}

TEST_F(PhysicsQuery, BufferFormsKeepTheFirstHitsAndCountAll) {
    for (int i = 0; i < 20; ++i) MakeBox("b" + std::to_string(i), {static_cast<float>(i) * 3.0f, 0}, {2, 2});
    RaycastHit2D two[2];
    EXPECT_EQ(Physics2D::OverlapBoxAll({0, 0}, {200, 10}, 0, Layers::kAll, two), 2);
    EXPECT_EQ(NameOf(two[0]), "b0");
    EXPECT_EQ(NameOf(two[1]), "b1");

    HitList2D list = Physics2D::OverlapBoxAll({-1, 0}, {200, 10}, 0, Layers::kAll);
    EXPECT_EQ(list.size(), HitList2D::kCapacity);
    EXPECT_EQ(list.total, 20);
    EXPECT_TRUE(list.truncated());

    std::vector<RaycastHit2D> all;
    EXPECT_EQ(Physics2D::OverlapBoxAll({0, 0}, {200, 10}, 0, Layers::kAll, all), 20);
    EXPECT_EQ(all.size(), 20u);
    // The ray forms fill buffers the same way, nearest first.
    EXPECT_EQ(Physics2D::RaycastAll({-10, 0}, {1, 0}, 500, Layers::kAll, two), 2);
    EXPECT_EQ(NameOf(two[0]), "b0");
    EXPECT_EQ(NameOf(two[1]), "b1");
}

TEST_F(PhysicsQuery, TriggersAreFound) {
    GameObject* go = MakeBox("sensor", {0, 0}, {10, 10}, Layers::Skill);
    go->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    EXPECT_TRUE(Physics2D::OverlapBox({0, 0}, {2, 2}, 0, Layers::kAll));
    EXPECT_TRUE(Physics2D::Raycast({-20, 0}, {1, 0}, 40, Layers::kAll));
}

TEST_F(PhysicsQuery, DegenerateQueryBoxesFindNothing) {
    MakeBox("target", {0, 0}, {10, 10});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Physics2D::OverlapBox({0, 0}, {0, 5}, 0, Layers::kAll));
    EXPECT_FALSE(Physics2D::OverlapBox({0, 0}, {5, -1}, 0, Layers::kAll));
    EXPECT_FALSE(Physics2D::OverlapBox({nan, 0}, {5, 5}, 0, Layers::kAll));
    EXPECT_FALSE(Physics2D::OverlapBox({0, 0}, {5, 5}, nan, Layers::kAll));
}

// ---- rays ---------------------------------------------------------------------

TEST_F(PhysicsQuery, RayStartingInsideAColliderSkipsItAndHitsTheNext) {
    // A blast's ray starts inside its own collider, which lies on a layer of
    // its own mask; it must strike the opposing blast, not itself.
    MakeBox("own blast", {0, 0}, {10, 10}, Layers::Skill);
    MakeBox("opposing blast", {30, 0}, {10, 10}, Layers::Skill);
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {1, 0}, 100, LayerMask(Layers::Skill));
    ASSERT_TRUE(hit);
    EXPECT_EQ(NameOf(hit), "opposing blast");
    EXPECT_NEAR(hit.point.x, 25.0f, 1e-4f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.distance, 25.0f, 1e-4f);
    EXPECT_NEAR(hit.fraction, 0.25f, 1e-6f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
    // With nothing beyond, the ray from inside finds nothing at all.
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {-1, 0}, 100, LayerMask(Layers::Skill)));
    // RaycastAll skips it too.
    HitList2D all = Physics2D::RaycastAll({0, 0}, {1, 0}, 100, Layers::kAll);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(NameOf(all[0]), "opposing blast");
    // A start exactly on a box's face counts as inside it.
    RaycastHit2D fromFace = Physics2D::Raycast({-5, 0}, {1, 0}, 100, LayerMask(Layers::Skill));
    ASSERT_TRUE(fromFace);
    EXPECT_EQ(NameOf(fromFace), "opposing blast");
}

TEST_F(PhysicsQuery, RayHitsComeNearestFirst) {
    // Made out of order, so creation order cannot pass for distance order.
    MakeBox("far", {50, 0}, {2, 20});
    MakeBox("near", {20, 0}, {2, 20});
    MakeBox("middle", {35, 0}, {2, 20});
    MakeBox("behind", {-20, 0}, {2, 20});
    RaycastHit2D nearest = Physics2D::Raycast({0, 0}, {2, 0}, 100, Layers::kAll);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(NameOf(nearest), "near");
    EXPECT_NEAR(nearest.distance, 19.0f, 1e-4f);

    HitList2D all = Physics2D::RaycastAll({0, 0}, {1, 0}, 100, Layers::kAll);
    ASSERT_EQ(all.size(), 3);
    const char* order[] = {"near", "middle", "far"};
    const float distances[] = {19.0f, 34.0f, 49.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(NameOf(all[i]), order[i]);
        EXPECT_NEAR(all[i].distance, distances[i], 1e-3f);
        EXPECT_NEAR(all[i].fraction, distances[i] / 100.0f, 1e-5f);
    }
    // A ray that ends short of a box does not reach it.
    EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {1, 0}, 34.5f, Layers::kAll).size(), 2);
    // The mask filters the nearest-only form too: skipping "near" finds "middle".
    nearest.gameObject->SetLayer(Layers::UI);
    EXPECT_EQ(NameOf(Physics2D::Raycast({0, 0}, {1, 0}, 100, ~LayerMask(Layers::UI))), "middle");
}

TEST_F(PhysicsQuery, RayAgainstTurnedBox) {
    // A 10 x 10 diamond at (30, 0): its left corner at 30 - 7.071.
    MakeBox("diamond", {30, 0}, {10, 10}, Layers::Default, 45.0f);
    RaycastHit2D corner = Physics2D::Raycast({0, 0}, {1, 0}, 100, Layers::kAll);
    ASSERT_TRUE(corner);
    EXPECT_NEAR(corner.point.x, 30.0f - 7.0710678f, 1e-3f);
    // Above the corner the ray meets the upper-left face, whose normal is (-1, 1)/sqrt 2.
    RaycastHit2D face = Physics2D::Raycast({0, 3}, {1, 0}, 100, Layers::kAll);
    ASSERT_TRUE(face);
    EXPECT_NEAR(face.point.x, 30.0f - 7.0710678f + 3.0f, 1e-3f);
    EXPECT_NEAR(face.normal.x, -0.70710678f, 1e-4f);
    EXPECT_NEAR(face.normal.y, 0.70710678f, 1e-4f);
}

TEST_F(PhysicsQuery, EmptyRaysFindNothing) {
    // Box2D asserts (aborting the process) on zero-length rays; these must
    // return quietly instead.
    MakeBox("target", {0, 0}, {10, 10});
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vector2 origin;
        Vector2 direction;
        float distance;
    };
    const Case cases[] = {
        {"zero length", {-20, 0}, {1, 0}, 0.0f},
        {"negative length", {-20, 0}, {1, 0}, -5.0f},
        {"zero direction", {-20, 0}, {0, 0}, 50.0f},
        {"NaN length", {-20, 0}, {1, 0}, nan},
        {"NaN direction", {-20, 0}, {nan, 0}, 50.0f},
        {"infinite origin", {-inf, 0}, {1, 0}, 50.0f},
        {"length lost to rounding far out", {1e8f, 0}, {1, 0}, 1e-3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Physics2D::Raycast(c.origin, c.direction, c.distance, Layers::kAll));
        EXPECT_TRUE(Physics2D::RaycastAll(c.origin, c.direction, c.distance, Layers::kAll).empty());
    }
    // An endless ray still works (it is cut at PhysicsWorld::kMaxDistance).
    RaycastHit2D endless = Physics2D::Raycast({-20, 0}, {1, 0});
    ASSERT_TRUE(endless);
    EXPECT_NEAR(endless.distance, 15.0f, 1e-2f);
}

TEST_F(PhysicsQuery, LungeStopsAtTheOpponentsSurface) {
    // The mover's stop: cast from the fighter's centre over len + half against
    // the opponent's body layer; its own body (another layer) is not seen.
    const float half = 5.0f;
    MakeBox("self", {0, 0}, {2 * half, 40}, Layers::P1Body);
    MakeBox("opponent", {8 + half + 6, 0}, {12, 40}, Layers::P2Body);  // surface 8 units beyond our half-width
    const Vector2 delta{15, 0};
    const float len = delta.Magnitude();
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, delta, len + half, LayerMask(Layers::P2Body));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.distance, 8.0f + half, 1e-4f);
    EXPECT_NEAR((hit.distance - half) / len * delta.x, 8.0f, 1e-4f);
}

// ---- box sweeps ---------------------------------------------------------------

TEST_F(PhysicsQuery, BoxCastWithoutTravelIsAnOverlap) {
    MakeBox("a", {0, 0}, {10, 10});
    MakeBox("b", {12, 0}, {10, 10}, Layers::Default, 20.0f);
    struct Case {
        Vector2 centre;
        float degrees;
        Vector2 direction;
        float distance;
    };
    const Case cases[] = {
        {{6, 0}, 0, {0, 0}, 0},  {{6, 0}, 15, {1, 0}, 0},   {{30, 0}, 0, {0, 0}, 0},
        {{6, 9}, 45, {0, 0}, 5}, {{-6, -6}, 80, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        HitList2D cast = Physics2D::BoxCastAll(c.centre, {4, 4}, c.degrees, c.direction, c.distance, Layers::kAll);
        HitList2D overlap = Physics2D::OverlapBoxAll(c.centre, {4, 4}, c.degrees, Layers::kAll);
        ASSERT_EQ(cast.size(), overlap.size());
        for (int i = 0; i < cast.size(); ++i) {
            EXPECT_EQ(cast[i].collider, overlap[i].collider);
            EXPECT_EQ(cast[i].point, overlap[i].point);
            EXPECT_EQ(cast[i].distance, 0.0f);
        }
    }
}

TEST_F(PhysicsQuery, BoxCastSweepsToTheFirstTouch) {
    MakeBox("wall", {11, 0}, {2, 2});  // [10, 12] x [-1, 1]
    MakeBox("start", {-1, 0}, {1, 1});
    RaycastHit2D hit = Physics2D::BoxCast({0, 0}, {2, 2}, 0, {1, 0}, 20, LayerMask(Layers::Default));
    ASSERT_TRUE(hit);
    // A box it starts in is met at once.
    EXPECT_EQ(NameOf(hit), "start");
    EXPECT_EQ(hit.distance, 0.0f);

    HitList2D all = Physics2D::BoxCastAll({0, 0}, {2, 2}, 0, {1, 0}, 20, Layers::kAll);
    ASSERT_EQ(all.size(), 2);
    const RaycastHit2D& wall = all[1];
    EXPECT_EQ(NameOf(wall), "wall");
    EXPECT_NEAR(wall.distance, 9.0f, 1e-3f);
    EXPECT_NEAR(wall.fraction, 0.45f, 1e-4f);
    EXPECT_NEAR(wall.point.x, 10.0f, 1e-3f);
    EXPECT_NEAR(wall.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(wall.normal.x, -1.0f, 1e-5f);
    // Too short to arrive, or going the other way: no wall.
    EXPECT_EQ(Physics2D::BoxCastAll({0, 0}, {2, 2}, 0, {1, 0}, 8.9f, Layers::kAll).size(), 1);
    EXPECT_EQ(Physics2D::BoxCastAll({0, 0}, {2, 2}, 0, {-1, 0}, 20, Layers::kAll).size(), 1);
    // A turned box reaches the wall with its corner first: 1.414 instead of 1 ahead of its centre.
    RaycastHit2D turned = Physics2D::BoxCast({0, 5}, {2, 2}, 45, {1, -0.5f}, 40, LayerMask(Layers::Default));
    ASSERT_TRUE(turned);
    EXPECT_EQ(NameOf(turned), "wall");
}

// ---- layers -------------------------------------------------------------------

TEST(PhysicsLayers, MasksAndNames) {
    EXPECT_EQ(LayerMask(Layers::P1Body), 1u << 8);
    EXPECT_EQ(LayerMask(Layers::P2Body, Layers::Skill), (1u << 9) | (1u << 10));
    EXPECT_EQ(LayerMask(), 0u);
    EXPECT_EQ(Layers::Bit(32), 0u);
    EXPECT_EQ(Layers::Bit(-1), 0u);
    EXPECT_TRUE(Layers::InMask(Layers::UI, LayerMask(Layers::UI, Layers::Default)));
    EXPECT_FALSE(Layers::InMask(Layers::Skill, LayerMask(Layers::UI)));
    for (int layer : {Layers::Default, Layers::UI, Layers::P1Body, Layers::P2Body, Layers::Skill}) {
        EXPECT_EQ(Layers::NameToLayer(Layers::LayerToName(layer)), layer);
    }
    EXPECT_EQ(Layers::NameToLayer("Water"), -1);
    EXPECT_EQ(Layers::LayerToName(31), "");
}

TEST(PhysicsNoWorld, QueriesFindNothingWithoutAWorld) {
    ASSERT_EQ(World::Current(), nullptr);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 10));
    EXPECT_FALSE(Physics2D::OverlapBox({0, 0}, {1, 1}, 0));
    EXPECT_TRUE(Physics2D::OverlapBoxAll({0, 0}, {1, 1}, 0).empty());
}

}  // namespace
