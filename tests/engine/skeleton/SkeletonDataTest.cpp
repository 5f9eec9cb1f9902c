/*
 * Checks that skeleton JSON becomes bones, slots, skins, events and animations, that shapes become
 * triangle meshes of the right size, and that a live pose follows the data. The shared arm from
 * ArmData serves the parsing, area and pose tests, while the tests for grow, textured meshes and
 * broken input hand their own JSON to ParseText. Shape meshes are judged by summed area, so the
 * tessellation can move its points without upsetting a test. The pose tests build a Skeleton over
 * the parsed data, change local values or apply an animation, and read the result; world positions
 * follow only after UpdateWorldTransform.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "TestSkeletons.h"
#include "engine/core/Log.h"
#include "engine/skeleton/ShapeMesh.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

using namespace kestrix::engine;
using kestrix::test::ArmData;

namespace {

// Sums half the cross product of two edges per triangle. The sum is signed: counter-clockwise
// triangles add and clockwise ones subtract, so the positive areas expected below also pin the
// winding. For (0,0), (4,0), (4,4) it gives 0.5 * (4 * 4 - 0 * 4) = 8.
float MeshArea(const AttachmentData& a) {
    double area = 0;
    // Comparing i + 2 with the size skips an incomplete last triple. Writing it as size() - 2
    // would wrap around on an empty list, because size() is unsigned.
    for (size_t i = 0; i + 2 < a.triangles.size(); i += 3) {
        Vector2 p = a.vertices[a.triangles[i]], q = a.vertices[a.triangles[i + 1]], r = a.vertices[a.triangles[i + 2]];
        area += 0.5 * ((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x));
    }
    return static_cast<float>(area);
}

// Resolves slot and attachment names to the ids that a skin is keyed by, then looks in that one
// skin only. An unknown skin gives null; there is no fallback to "default" here, so callers name
// the skin that really holds the shape.
const AttachmentData* Shape(const SkeletonData& d, const char* skin, const char* slot, const char* name) {
    const SkinData* s = d.FindSkin(skin);
    return s == nullptr ? nullptr : s->Find(d.FindSlot(slot), d.FindAttachmentName(name));
}

}  // namespace

TEST(SkeletonData, ParsesBonesSlotsSkinsAndEvents) {
    auto d = ArmData();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->bones().size(), 3u);
    // Parents are stored as indices into the same list: "lower" is bone 2 and hangs from "upper",
    // bone 1.
    EXPECT_EQ(d->bones()[2].parent, 1);
    EXPECT_FLOAT_EQ(d->bones()[1].rotation, 90.0f);
    EXPECT_FLOAT_EQ(d->bones()[1].length, 20.0f);
    EXPECT_EQ(d->slots()[1].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(d->skins()[0].name, "default");
    EXPECT_NE(d->FindSkin("Red"), nullptr);
    EXPECT_EQ(d->FindSkin("Green"), nullptr);
    // The event's declared payload is the default; a key may override it.
    const AnimationData* punch = d->FindAnimation("punch");
    ASSERT_NE(punch, nullptr);
    // The count is fatal because the lines below index into events. Keys 0 and 2 are both "Step":
    // the first takes the declared 7 and "left", the last carries its own int of 9.
    ASSERT_EQ(punch->events.size(), 3u);
    EXPECT_EQ(punch->events[0].intValue, 7);
    EXPECT_EQ(punch->events[0].stringValue, "left");
    EXPECT_EQ(punch->events[2].intValue, 9);
    // Duration defaults to the last key when not given.
    EXPECT_FLOAT_EQ(d->FindAnimation("curves")->duration, 1.0f);
}

TEST(SkeletonData, ShapesTessellateToTheirArea) {
    auto d = ArmData();
    ASSERT_NE(d, nullptr);
    // The capsule runs from x = 0 to 20 with radius 3: a 20 by 6 rectangle plus two half circles
    // of 9 pi in all, about 148.3.
    const AttachmentData* capsule = Shape(*d, "default", "upper", "arm");
    ASSERT_NE(capsule, nullptr);
    EXPECT_NEAR(MeshArea(*capsule), 20 * 6 + std::numbers::pi * 9, 1.5);  // polygons sit just inside the curve
    const AttachmentData* box = Shape(*d, "default", "lower", "arm");
    ASSERT_NE(box, nullptr);
    // Rounding by radius 1 replaces four unit corner squares (area 4) with four quarter circles
    // (area pi), so the 15 by 4 box loses 4 - pi and keeps about 59.1.
    EXPECT_NEAR(MeshArea(*box), 15 * 4 - (4 - std::numbers::pi), 0.3);
    const AttachmentData* circle = Shape(*d, "default", "lower", "fist");
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(MeshArea(*circle), std::numbers::pi * 9, 0.01 * std::numbers::pi * 9);
    // A concave polygon (a notch in its top edge) keeps exactly its own area.
    const AttachmentData* hat = Shape(*d, "Red", "hat", "hat");
    ASSERT_NE(hat, nullptr);
    // The outline is a 4 by 4 square whose top edge dips to (2,1). The notch is a triangle 4 wide
    // and 3 deep, area 6, which leaves 10. Triangles that covered the notch would give more.
    EXPECT_NEAR(MeshArea(*hat), 16 - 0.5 * 4 * 3, 1e-3);
    EXPECT_EQ(hat->color, (Color{32 / 255.0f, 32 / 255.0f, 32 / 255.0f, 1}));
}

// "grow" moves the outline outwards by that distance on every side. The test compares a plain
// square with its grown twin, and does the same sum for a circle through its radius.
TEST(SkeletonData, GrowMakesTheOutlineCopyLarger) {
    const char* doc = R"({"bones":[{"name":"b"}],"slots":[{"name":"s","bone":"b"}],
      "skins":[{"name":"default","attachments":{"s":{
        "base":{"type":"polygon","points":[0,0, 10,0, 10,10, 0,10]},
        "line":{"type":"polygon","points":[0,0, 10,0, 10,10, 0,10],"grow":1},
        "disc":{"type":"circle","radius":2,"grow":1}}}}]})";
    std::string error;
    auto d = SkeletonData::ParseText(doc, "grow", &error);
    ASSERT_NE(d, nullptr) << error;
    EXPECT_NEAR(MeshArea(*Shape(*d, "default", "s", "base")), 100, 1e-3);
    // Growing 10 by 10 by 1 gives 12 by 12 = 144, which holds only if the corners stay sharp:
    // rounded ones would give 140 + pi, about 143.1, outside the tolerance.
    EXPECT_NEAR(MeshArea(*Shape(*d, "default", "s", "line")), 144, 1e-2);
    // Radius 2 grown by 1 covers the same area as a circle of radius 3.
    EXPECT_NEAR(MeshArea(*Shape(*d, "default", "s", "disc")), std::numbers::pi * 9, 0.01 * std::numbers::pi * 9);
}

// A mesh brings its own triangles, so nothing is tessellated: the indices and uvs must come
// through unchanged, while the attachment's offset is added to the vertices.
TEST(SkeletonData, TexturedMeshKeepsUvsAndTriangles) {
    const char* doc = R"({"bones":[{"name":"b"}],"slots":[{"name":"s","bone":"b","attachment":"m"}],
      "skins":[{"name":"default","attachments":{"s":{"m":{"type":"mesh","texture":"Art/Cloth",
        "vertices":[0,0, 4,0, 4,4, 0,4],"uvs":[0,1, 1,1, 1,0, 0,0],"triangles":[0,1,2, 0,2,3],
        "x": 1, "y": 2, "color":"#ffffff80"}}}}]})";
    std::string error;
    auto d = SkeletonData::ParseText(doc, "mesh", &error);
    ASSERT_NE(d, nullptr) << error;
    const AttachmentData* m = Shape(*d, "default", "s", "m");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->texture, "Art/Cloth");
    ASSERT_EQ(m->uvs.size(), 4u);
    EXPECT_EQ(m->uvs[2], (Vector2{1, 0}));
    // The "x": 1, "y": 2 offset is already applied in the parsed data: vertex (4,4) is stored as
    // (5,6).
    EXPECT_EQ(m->vertices[2], (Vector2{5, 6}));
    EXPECT_EQ(m->triangles.size(), 6u);
    // The last two hex digits are alpha: 0x80 is 128, so 128 / 255.
    EXPECT_NEAR(m->color.a, 128 / 255.0f, 1e-6);
}

// A broken document must give both a null result and a reason that says what is wrong. Only a
// fragment of the reason is compared, so the rest of the message may be reworded.
TEST(SkeletonData, RejectsBrokenDocumentsWithAReason) {
    struct Case {
        const char* doc;
        const char* reason;
    };
    // Each document breaks one rule. The mesh has three vertices, so index 3 is one too many. The
    // points (0,0), (1,1), (2,2) lie on one line and enclose nothing. In the next polygon the edge
    // from (0,0) to (6,6) meets the edge from (6,0) to (0,3) at (2,2); its signed area is not
    // zero, so the area rule alone would let it through. The event at 0.7 lies beyond a duration
    // of 0.5.
    const Case cases[] = {
        {R"({"bones":[]})", "bones"},
        {R"({"bones":[{"name":"a","parent":"b"},{"name":"b"}]})", "listed before"},
        {R"({"bones":[{"name":"a"},{"name":"a"}]})", "twice"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"zz"}]})", "unknown bone"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],
             "skins":[{"name":"default","attachments":{"s":{"m":{"type":"mesh","texture":"t",
             "vertices":[0,0,1,0,1,1],"uvs":[0,0,1,0,1,1],"triangles":[0,1,3]}}}}]})",
         "out of range"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],
             "skins":[{"name":"default","attachments":{"s":{"p":{"type":"polygon","points":[0,0, 1,1, 2,2]}}}}]})",
         "no area"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],
             "skins":[{"name":"default","attachments":{"s":{"p":{"type":"polygon","points":[0,0, 6,6, 6,0, 0,3]}}}}]})",
         "crosses itself"},
        {R"({"bones":[{"name":"a"}],"skins":[{"name":"X","attachments":{"nope":{}}}]})", "unknown slot"},
        {R"({"bones":[{"name":"a"}],"events":{"Hit":{}},
             "animations":{"x":{"duration":0.5,"events":[{"time":0.7,"name":"Hit"}]}}})",
         "never fire"},
        {R"({"bones":[{"name":"a"}],"animations":{"x":{"events":[{"time":0.1,"name":"Hit"}]}}})", "not declared"},
        {R"({"bones":[{"name":"a"}],"animations":{"x":{"bones":{"a":{"rotate":[{"time":0,"curve":"wobbly"}]}}}}})",
         "unknown curve"},
        {R"({"bones":[{"name":"a","x":"left"}]})", "number"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a","color":"#zz"}]})", "colour"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(SkeletonData::ParseText(c.doc, "bad", &error), nullptr) << c.doc;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "got: " << error;
    }
    // Text that is not JSON at all fails as well. Here any non-empty reason will do.
    std::string error;
    EXPECT_EQ(SkeletonData::ParseText("{not json", "bad", &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(Curve, BezierMidpointFollowsTheControlPoints) {
    // With the x controls at thirds, x(s) = s, so the midpoint reads y(0.5) exactly.
    Curve c{Curve::Type::Bezier, 1.0f / 3.0f, 0.8f, 2.0f / 3.0f, 1.0f};
    // With s = 0.5 the terms are 0.3 + 0.375 + 0.125 = 0.8. The arm's "curves" animation uses the
    // same control points, so its rotation test relies on this value.
    EXPECT_NEAR(c.Evaluate(0.5f), 3 * 0.25 * 0.5 * 0.8 + 3 * 0.5 * 0.25 * 1.0 + 0.125, 1e-4);
    // An ease-in-out is symmetric: half-way in time is half-way in value.
    Curve ease{Curve::Type::Bezier, 0.42f, 0.0f, 0.58f, 1.0f};
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-4);
    // A slow start keeps the curve below the diagonal in its first half, which a straight line
    // would also fail to do.
    EXPECT_LT(ease.Evaluate(0.2f), 0.2f);
    EXPECT_NEAR(ease.Evaluate(0.0f), 0.0f, 1e-5);
    EXPECT_NEAR(ease.Evaluate(1.0f), 1.0f, 1e-5);
    // A default-constructed Curve is linear and returns its input.
    EXPECT_FLOAT_EQ((Curve{}).Evaluate(0.3f), 0.3f);
}

// Rotation keys are offsets from the setup pose and not absolute angles. Apply is called at times
// that jump forwards and back, so each call must work from the setup values; adding to the current
// pose would make the rotations pile up.
TEST(Animation, CurvedSteppedScaleColourAndAttachmentKeys) {
    auto d = ArmData();
    ASSERT_NE(d, nullptr);
    Skeleton sk(d);
    const AnimationData* a = d->FindAnimation("curves");
    ASSERT_NE(a, nullptr);
    a->Apply(sk, 0.5f);
    // Curved rotate: 0 -> 100 on the curve whose midpoint is 0.8.
    EXPECT_NEAR(sk.bones()[1].rotation, 90.0f + 80.0f, 0.05f);
    // Stepped rotate holds the first key until the next key's time.
    EXPECT_FLOAT_EQ(sk.bones()[2].rotation, -90.0f);
    a->Apply(sk, 0.999f);
    EXPECT_FLOAT_EQ(sk.bones()[2].rotation, -90.0f);
    a->Apply(sk, 1.0f);
    // The key at time 1 counts as reached at exactly 1: -90 from the setup plus 50 gives -40.
    EXPECT_FLOAT_EQ(sk.bones()[2].rotation, -40.0f);
    // Linear scale multiplies the setup scale.
    a->Apply(sk, 0.5f);
    EXPECT_FLOAT_EQ(sk.bones()[2].scaleX, 2.0f);
    EXPECT_FLOAT_EQ(sk.bones()[2].scaleY, 1.5f);
    EXPECT_NEAR(sk.slots()[1].color.r, 0.5f, 1e-5);
    // Attachment keys step: setup before the first key, then each key's name.
    sk.SetToSetupPose();
    a->Apply(sk, 0.4f);
    EXPECT_EQ(d->AttachmentName(sk.slots()[1].attachmentName), "arm");
    a->Apply(sk, 0.6f);
    ASSERT_NE(sk.slots()[1].attachment, nullptr);
    EXPECT_EQ(sk.slots()[1].attachment->kind, AttachmentData::Kind::Circle);
    // The key at 0.75 has a null name, which empties the slot.
    a->Apply(sk, 0.8f);
    EXPECT_EQ(sk.slots()[1].attachment, nullptr);
}

TEST(Skeleton, TwoBoneChainWorldTransforms) {
    auto d = ArmData();
    ASSERT_NE(d, nullptr);
    Skeleton sk(d);
    sk.UpdateWorldTransform();
    // upper: at (10,0) pointing up; lower: 20 along upper, turned back to +x.
    const Bone& upper = sk.bones()[1];
    const Bone& lower = sk.bones()[2];
    EXPECT_NEAR(upper.worldPosition().x, 10, 1e-4);
    EXPECT_NEAR(upper.worldPosition().y, 0, 1e-4);
    EXPECT_NEAR(upper.worldRotation(), 90, 1e-3);
    EXPECT_NEAR(lower.worldPosition().x, 10, 1e-4);
    EXPECT_NEAR(lower.worldPosition().y, 20, 1e-4);
    EXPECT_NEAR(lower.worldRotation(), 0, 1e-3);
    Vector2 tip = lower.LocalToWorld({15, 0});
    EXPECT_NEAR(tip.x, 25, 1e-4);
    EXPECT_NEAR(tip.y, 20, 1e-4);

    // Rotating the parent carries the child; scale stretches its offset.
    sk.bones()[1].rotation = 0;
    sk.bones()[1].scaleX = 2;
    sk.UpdateWorldTransform();
    // The child's offset of 20 is stretched to 40 along +x, from 10 to 50. Its own -90 is no
    // longer cancelled by the parent's 90.
    EXPECT_NEAR(lower.worldPosition().x, 50, 1e-4);
    EXPECT_NEAR(lower.worldPosition().y, 0, 1e-4);
    EXPECT_NEAR(lower.worldRotation(), -90, 1e-3);

    // flipX mirrors the whole chain about the skeleton's origin.
    sk.SetToSetupPose();
    sk.SetPosition({100, 5});
    sk.SetFlipX(true);
    sk.UpdateWorldTransform();
    // Without the flip the joint is at (10,20) from the origin. Mirroring negates x alone, and the
    // skeleton's position is added after that: 100 - 10 = 90 and 5 + 20 = 25. The tip goes from 25
    // to 100 - 25 = 75.
    EXPECT_NEAR(lower.worldPosition().x, 90, 1e-4);
    EXPECT_NEAR(lower.worldPosition().y, 25, 1e-4);
    tip = lower.LocalToWorld({15, 0});
    EXPECT_NEAR(tip.x, 75, 1e-4);
}

// Changing the skin swaps attachments at once but leaves bones and slot colours as they were; the
// skin's colours arrive with the next setup-pose reset.
TEST(Skeleton, SkinChangeThenSetupPoseReset) {
    auto d = ArmData();
    ASSERT_NE(d, nullptr);
    Skeleton sk(d);
    const Slot* upper = sk.FindSlot("upper");
    const Slot* hat = sk.FindSlot("hat");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(hat->attachment, nullptr);  // the default skin has no hat

    // An animated pose and a hand-set colour, then the skin switch.
    sk.bones()[1].rotation = 10;
    sk.slots()[0].color = {0, 0, 0, 1};
    ASSERT_TRUE(sk.SetSkin("Red"));
    ASSERT_NE(hat->attachment, nullptr);  // named attachments follow the skin at once
    EXPECT_EQ(upper->color, (Color{0, 0, 0, 1}));

    sk.SetToSetupPose();
    EXPECT_FLOAT_EQ(sk.bones()[1].rotation, 90);
    EXPECT_NEAR(upper->color.g, 128 / 255.0f, 1e-6);  // the skin's slot colour
    EXPECT_EQ(sk.FindSlot("lower")->color, (Color{0, 1, 0, 1}));
    // "Red" has nothing for this slot, so the lookup falls back to the default skin.
    EXPECT_EQ(d->AttachmentName(sk.FindSlot("lower")->attachmentName), "arm");  // from the default skin

    // Back to a skin with no hat and only one slot colour.
    ASSERT_TRUE(sk.SetSkin("Blue"));
    sk.SetSlotsToSetupPose();
    EXPECT_EQ(hat->attachment, nullptr);
    EXPECT_NEAR(upper->color.b, 1.0f, 1e-6);
    EXPECT_EQ(sk.FindSlot("lower")->color, (Color{1, 0, 0, 1}));  // the slot's own colour again

    LogCapture log;
    EXPECT_FALSE(sk.SetSkin("Nope"));
    EXPECT_EQ(log.Count("Nope"), 1u);
    // An unknown name is refused with one log line and the current skin stays in place.
    EXPECT_EQ(sk.skin().name, "Blue");
}

// The name must exist for that slot: "hat" is known to the data but not under "lower". An empty
// name is a valid request that clears the slot.
TEST(Skeleton, SetAttachmentByName) {
    auto d = ArmData();
    ASSERT_NE(d, nullptr);
    Skeleton sk(d);
    EXPECT_TRUE(sk.SetAttachment("lower", "fist"));
    EXPECT_EQ(sk.FindSlot("lower")->attachment->kind, AttachmentData::Kind::Circle);
    EXPECT_FALSE(sk.SetAttachment("lower", "hat"));  // not in this slot
    EXPECT_FALSE(sk.SetAttachment("nope", "fist"));
    EXPECT_TRUE(sk.SetAttachment("lower", ""));
    EXPECT_EQ(sk.FindSlot("lower")->attachment, nullptr);
}

TEST(ShapeMesh, CapsuleTapersAndContainsBothCircles) {
    std::vector<Vector2> pts;
    // The arguments are two centres with their radii, 4 and 2, so the outline should reach from 0
    // - 4 = -4 to 10 + 2 = 12.
    shape::Capsule({0, 0}, 4, {10, 0}, 2, 32, pts);
    ASSERT_TRUE(shape::Normalize(pts));
    float minX = 1e9f, maxX = -1e9f, maxYNear = 0;
    for (Vector2 p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        // Looks only at the thick end. The big circle peaks at y = 4 near x = 0, so a body as thin
        // as the small end would show up here.
        if (p.x < 0.5f) maxYNear = std::max(maxYNear, p.y);
    }
    EXPECT_NEAR(minX, -4, 0.05);
    EXPECT_NEAR(maxX, 12, 0.05);
    EXPECT_GT(maxYNear, 3.8f);
    // Degenerate: one circle inside the other gives the big circle.
    pts.clear();
    // The centres are 1 apart and the radii differ by 4, so the small circle adds nothing to the
    // outline and the 24 requested points all belong to the big one.
    shape::Capsule({0, 0}, 5, {1, 0}, 1, 24, pts);
    EXPECT_EQ(pts.size(), 24u);
}
