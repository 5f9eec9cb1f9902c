/*
 * Puts box colliders through changes of state, pose and size, and checks with overlap and ray
 * queries that the next query already sees them. The tests build objects with MakeBox, alter them
 * and then probe the world with FoundAt. Step is called only where a result should also hold after
 * a frame, so a check with no Step before it shows that the change needed no frame. Objects and
 * queries share the fixture's world, which must be alive for both.
 */
#include "engine/physics/BoxCollider2D.h"

#include <gtest/gtest.h>

#include "PhysicsTestHelpers.h"
#include "engine/physics/Physics2D.h"
#include "support/WorldFixture.h"

using namespace kestrix::engine;
using kestrix::test::MakeBox;
using kestrix::test::NameOf;

namespace {

class BoxColliderTest : public kestrix::test::WorldFixture {
protected:
    // The probe is 0.5 wide and so reaches 0.25 from p. A point half a unit inside or outside an
    // edge is therefore a clear hit or miss.
    static bool FoundAt(Vector2 p) {
        return static_cast<bool>(Physics2D::OverlapBox(p, {0.5f, 0.5f}, 0, Layers::kAll));
    }
    // Dereferences the current physics world, so it may be called only while the fixture's world
    // exists.
    static PhysicsWorld& Physics() { return *PhysicsWorld::Current(); }
};

TEST_F(BoxColliderTest, DisabledOrInactiveCollidersAreNotFound) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* go = MakeBox("box", {0, 0}, {10, 10});
    go->transform()->SetParent(parent->transform());
    auto* box = go->GetComponent<BoxCollider2D>();
    Step();
    ASSERT_TRUE(FoundAt({0, 0}));

    // Each case pairs a way to hide the collider with its undo, because the next case starts from
    // a findable box. The lambdas capture nothing, which lets them convert to plain function
    // pointers; the objects come in as arguments.
    struct Case {
        const char* what;
        void (*off)(GameObject* parent, GameObject* go, BoxCollider2D* box);
        void (*on)(GameObject* parent, GameObject* go, BoxCollider2D* box);
    };
    const Case cases[] = {
        {"component disabled", [](GameObject*, GameObject*, BoxCollider2D* b) { b->SetEnabled(false); },
         [](GameObject*, GameObject*, BoxCollider2D* b) { b->SetEnabled(true); }},
        {"object inactive", [](GameObject*, GameObject* g, BoxCollider2D*) { g->SetActive(false); },
         [](GameObject*, GameObject* g, BoxCollider2D*) { g->SetActive(true); }},
        {"parent inactive", [](GameObject* p, GameObject*, BoxCollider2D*) { p->SetActive(false); },
         [](GameObject* p, GameObject*, BoxCollider2D*) { p->SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.off(parent, go, box);
        EXPECT_FALSE(FoundAt({0, 0}));
        EXPECT_FALSE(Physics2D::Raycast({-20, 0}, {1, 0}, 40, Layers::kAll));
        // The count drops before any frame has run, so a hidden collider is unregistered and not
        // merely filtered out of results.
        EXPECT_EQ(Physics().ColliderCount(), 0);
        // A frame must not bring the hidden collider back.
        Step();
        EXPECT_FALSE(FoundAt({0, 0}));
        c.on(parent, go, box);
        EXPECT_TRUE(FoundAt({0, 0}));
        EXPECT_EQ(Physics().ColliderCount(), 1);
    }
}

TEST_F(BoxColliderTest, ColliderAddedToInactiveObjectWaitsForActivation) {
    GameObject* go = GameObject::Create("later");
    // Deactivated before the collider is added, so the collider has never been findable when
    // activation comes.
    go->SetActive(false);
    go->AddComponent<BoxCollider2D>(Vector2{10, 10});
    EXPECT_FALSE(FoundAt({0, 0}));
    go->SetActive(true);
    EXPECT_TRUE(FoundAt({0, 0}));
}

TEST_F(BoxColliderTest, DestroyedCollidersDisappearFromQueries) {
    GameObject* a = MakeBox("destroyed object", {0, 0}, {10, 10});
    GameObject* b = MakeBox("destroyed component", {30, 0}, {10, 10});
    GameObject* c = MakeBox("destroyed at once", {60, 0}, {10, 10});
    GameObject* keep = MakeBox("kept", {90, 0}, {10, 10});
    Step();
    EXPECT_EQ(Physics().ColliderCount(), 4);

    // Three routes are compared: an object and a lone component queued for destruction, and an
    // object destroyed on the spot.
    Destroy(a);
    Destroy(b->GetComponent<BoxCollider2D>());
    DestroyImmediate(c);
    // Pending destruction already hides them, before the end of the frame.
    EXPECT_FALSE(FoundAt({0, 0}));
    EXPECT_FALSE(FoundAt({30, 0}));
    EXPECT_FALSE(FoundAt({60, 0}));
    // The ray runs from x = -20 to 180 and crosses all four places, so a leftover collider would
    // show up as an extra hit.
    HitList2D ray = Physics2D::RaycastAll({-20, 0}, {1, 0}, 200, Layers::kAll);
    ASSERT_EQ(ray.size(), 1);
    EXPECT_EQ(NameOf(ray[0]), "kept");
    Step();
    EXPECT_EQ(Physics().ColliderCount(), 1);
    EXPECT_FALSE(FoundAt({0, 0}));
    EXPECT_FALSE(FoundAt({30, 0}));
    EXPECT_TRUE(FoundAt({90, 0}));
    // Destroying the parent takes the children's colliders with it.
    GameObject* root = GameObject::Create("root");
    GameObject* child = MakeBox("child", {120, 0}, {10, 10});
    child->transform()->SetParent(root->transform());
    EXPECT_TRUE(FoundAt({120, 0}));
    Destroy(root);
    Step();
    EXPECT_FALSE(FoundAt({120, 0}));
    // Only "kept" remains.
    EXPECT_EQ(Physics().ColliderCount(), 1);
    (void)keep;
}

TEST_F(BoxColliderTest, MovesAreSeenByTheNextQueryWithoutAFrame) {
    GameObject* go = MakeBox("mover", {0, 0}, {10, 10});
    Step();
    // No Step follows in this test: every later check relies on the query picking up the change
    // itself.
    go->transform()->SetPosition({100, 0});
    EXPECT_FALSE(FoundAt({0, 0}));
    EXPECT_TRUE(FoundAt({100, 0}));
    RaycastHit2D hit = Physics2D::Raycast({50, 0}, {1, 0}, 100, Layers::kAll);
    ASSERT_TRUE(hit);
    // The box is centred on 100 with half width 5, so its left face is at 95.
    EXPECT_NEAR(hit.point.x, 95.0f, 1e-3f);

    // Moving the parent moves the child's box.
    GameObject* parent = GameObject::Create("parent");
    go->transform()->SetParent(parent->transform());
    parent->transform()->SetPosition({0, 200});
    EXPECT_TRUE(FoundAt({100, 200}));
    EXPECT_FALSE(FoundAt({100, 0}));

    // Turning it: a 40 x 2 bar turned upright.
    auto* box = go->GetComponent<BoxCollider2D>();
    box->SetSize({40, 2});
    // The bar spans x from 80 to 120 here; after the quarter turn it spans y from 180 to 220
    // instead, which swaps the two probe results.
    EXPECT_TRUE(FoundAt({118, 200}));
    go->transform()->SetLocalEulerZ(90);
    EXPECT_FALSE(FoundAt({118, 200}));
    EXPECT_TRUE(FoundAt({100, 218}));

    // Size and offset changes count as moves too.
    box->SetOffset({0, 30});  // local +y is world -x after the turn
    // The offset moves the centre from (100, 200) to (70, 200), and the upright bar still reaches
    // y = 220.
    EXPECT_TRUE(FoundAt({70, 218}));
    EXPECT_FALSE(FoundAt({100, 200}));
}

TEST_F(BoxColliderTest, MirroredBoxIsWhereItAppears) {
    // A fighter facing left: its root mirrored by a negative x scale, the
    // body box offset forwards in local space.
    GameObject* fighter = GameObject::Create("fighter");
    fighter->transform()->SetPosition({100, 0});
    GameObject* body = MakeBox("BODY", {0, 0}, {4, 6}, Layers::P1Body, 0.0f, {10, 0});
    // Passing false keeps the local pose, so the body sits on the fighter's origin and only the
    // offset separates them. Keeping the world pose would leave the box around x = 10.
    body->transform()->SetParent(fighter->transform(), false);
    struct Case {
        Vector3 scale;
        float degrees;
        Vector2 expectedCentre;
        Vector2 expectedHalf;  // world half extents for the axis-aligned cases
    };
    // Centre is 100 plus the scaled, then turned offset: scale -2 gives 100 - 20 = 80 and doubles
    // the half width to 4. In the last case (-10, 0) turns to (0, -10), and the half extents swap
    // to (3, 2).
    const Case cases[] = {
        {{1, 1, 1}, 0, {110, 0}, {2, 3}},  {{-1, 1, 1}, 0, {90, 0}, {2, 3}},     {{-2, 1, 1}, 0, {80, 0}, {4, 3}},
        {{-1, -1, 1}, 0, {90, 0}, {2, 3}}, {{-1, 1, 1}, 90, {100, -10}, {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale.x << "," << c.scale.y << " turn " << c.degrees);
        fighter->transform()->SetLocalScale(c.scale);
        fighter->transform()->SetLocalEulerZ(c.degrees);
        auto* box = body->GetComponent<BoxCollider2D>();
        EXPECT_NEAR(box->WorldCenter().x, c.expectedCentre.x, 1e-3f);
        EXPECT_NEAR(box->WorldCenter().y, c.expectedCentre.y, 1e-3f);
        const Vector2 ctr = c.expectedCentre;
        const Vector2 h = c.expectedHalf;
        EXPECT_TRUE(FoundAt(ctr));
        EXPECT_TRUE(FoundAt(ctr + Vector2{h.x - 0.5f, h.y - 0.5f}));
        EXPECT_TRUE(FoundAt(ctr - Vector2{h.x - 0.5f, h.y - 0.5f}));
        EXPECT_FALSE(FoundAt(ctr + Vector2{h.x + 0.5f, 0}));
        EXPECT_FALSE(FoundAt(ctr - Vector2{0, h.y + 0.5f}));
        // The unmirrored place is empty whenever the box moved.
        if (c.expectedCentre.x != 110.0f) {
            EXPECT_FALSE(FoundAt({110, 0}));
        }
        // The ray sees the same box.
        RaycastHit2D ray = Physics2D::Raycast(ctr - Vector2{50, 0}, {1, 0}, 100, LayerMask(Layers::P1Body));
        ASSERT_TRUE(ray);
        // Coming from the left, the ray meets the left face: for scale -2 that is 80 - 4 = 76.
        EXPECT_NEAR(ray.point.x, ctr.x - h.x, 1e-3f);
    }
}

TEST_F(BoxColliderTest, SqueezedBoxIsNotFoundUntilItHasAreaAgain) {
    GameObject* go = MakeBox("flat", {0, 0}, {10, 10});
    auto* box = go->GetComponent<BoxCollider2D>();
    box->SetSize({0, 10});
    EXPECT_FALSE(FoundAt({0, 0}));
    EXPECT_FALSE(Physics2D::Raycast({-20, 0}, {1, 0}, 40, Layers::kAll));
    // Size is restored first, so that the zero scale alone empties the box in the second half.
    box->SetSize({10, 10});
    go->transform()->SetLocalScale({0, 1, 1});
    EXPECT_FALSE(FoundAt({0, 0}));
    EXPECT_FALSE(box->HasShape());
    go->transform()->SetLocalScale({1, 1, 1});
    EXPECT_TRUE(FoundAt({0, 0}));
    EXPECT_TRUE(box->HasShape());
}

TEST_F(BoxColliderTest, SkewedChildBoxFollowsItsCorners) {
    // A turned child under a non-uniformly scaled parent is a parallelogram.
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetLocalScale({3, 1, 1});
    GameObject* go = MakeBox("skewed", {0, 0}, {10, 10}, Layers::Default, 0.0f);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalEulerZ(45);
    auto corners = go->GetComponent<BoxCollider2D>()->WorldCorners();
    // The box is centred on the origin, so scaling a corner by 0.9 or 1.1 slides it along the line
    // from the centre, just inside or just outside.
    for (Vector2 corner : corners) {
        Vector2 inwards = corner * 0.9f;
        Vector2 outwards = corner * 1.1f;
        EXPECT_TRUE(FoundAt(inwards)) << corner.x << "," << corner.y;
        EXPECT_FALSE(FoundAt(outwards)) << corner.x << "," << corner.y;
    }
}

TEST_F(BoxColliderTest, WorldTeardownWithLiveCollidersIsClean) {
    for (int i = 0; i < 10; ++i) MakeBox("b", {static_cast<float>(i) * 20, 0}, {10, 10});
    Step();
    world.reset();  // objects die with their physics; must not touch freed Box2D memory
    // Nothing is left to query, so getting here without a crash is the result.
    SUCCEED();
}

}  // namespace
