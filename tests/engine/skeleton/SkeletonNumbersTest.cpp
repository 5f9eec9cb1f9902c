/*
 * Feeds the skeleton loader numbers at and beyond its limits, and checks that it refuses them with
 * a readable reason or keeps them exactly. Two helpers wrap a single shape or animation key in an
 * otherwise valid document, so the number under test is the only possible cause of a failure. The
 * point-count rule is tested directly on shape::SegmentsFor. The last test writes real files and
 * loads them through SkeletonAnimation, which depends on the global content root and the skeleton
 * cache, so it sets and resets both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/skeleton/ShapeMesh.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

using namespace kestrix::engine;

namespace {

// One attachment `shape` on a slot of a one-bone skeleton.
std::string WithShape(const std::string& shape) {
    return R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
               "skins": [{"name": "default", "attachments": {"s": {"a": )" +
           shape + "}}}]}";
}

// One animation turning the bone, with `key` as its only key and `extra` beside "bones".
std::string WithAnimation(const std::string& key, const std::string& extra = "") {
    return R"({"bones": [{"name": "root"}], "events": {"Hit": {}},
               "animations": {"a": {)" +
           extra + R"("bones": {"root": {"rotate": [)" + key + "]}}}}}";
}

// Hostile numbers fail the load with a reason naming the member; none of them is UB or a hang.
TEST(SkeletonNumbers, RefusesNumbersOutOfBounds) {
    struct Case {
        const char* name;
        std::string doc;
        const char* says;
    };
    // The expected texts quote the member and often the number as read. 1e39 is above the largest
    // float, about 3.4e38, yet the message must show it and not infinity. "points"[2] counts
    // single numbers, so it is the x of the second point. The integer 3e9 exceeds 2147483647,
    // while 1.5 is in range and fails only for not being whole.
    const Case cases[] = {
        {"huge radius", WithShape(R"({"type": "circle", "radius": 1.6e16})"), "\"radius\" = 1.6e+16 is outside"},
        {"huge grow", WithShape(R"({"type": "circle", "radius": 2, "grow": 1e30})"), "\"grow\" = 1e+30"},
        {"float overflow", WithShape(R"({"type": "circle", "radius": 1e39})"), "\"radius\" = 1e+39"},
        {"huge segments", WithShape(R"({"type": "circle", "radius": 2, "segments": 1e20})"), "\"segments\""},
        {"huge capsule", WithShape(R"({"type": "capsule", "radius": 1, "x2": -3e12})"), "\"x2\""},
        {"huge width", WithShape(R"({"type": "roundbox", "width": 5e9, "height": 2})"), "\"width\""},
        {"huge point", WithShape(R"({"type": "polygon", "points": [0, 0, 1e20, 0, 0, 1]})"), "\"points\"[2]"},
        {"huge bone", R"({"bones": [{"name": "root", "x": 1e300}]})", "\"x\" = 1e+300"},
        {"huge length", R"({"bones": [{"name": "root", "length": -2e8}]})", "\"length\""},
        {"event int", R"({"bones": [{"name": "root"}], "events": {"Hit": {"int": 3e9}}})", "\"int\" = 3000000000"},
        {"event int not whole", R"({"bones": [{"name": "root"}], "events": {"Hit": {"int": 1.5}}})", "whole number"},
        {"key time", WithAnimation(R"({"time": 1e9, "angle": 1})"), "\"time\" = 1e+09 is outside"},
        {"duration", WithAnimation(R"({"time": 0, "angle": 1})", R"("duration": 7200, )"), "\"duration\""},
        {"angle", WithAnimation(R"({"time": 0, "angle": 1e12})"), "\"angle\""},
        {"curve", WithAnimation(R"({"time": 0, "angle": 1, "curve": [0.5, 1e9, 0.5, 1]})"), "a curve value"},
    };
    for (const Case& c : cases) {
        // Names the table row in a failure message, since the rows share the same two checks.
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(SkeletonData::ParseText(c.doc, "t", &error), nullptr);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// The other side of the limits: large but accepted values must load, so the bounds cannot be
// tightened below these without notice.
TEST(SkeletonNumbers, KeepsNumbersWithinBounds) {
    std::string error;
    auto data =
        SkeletonData::ParseText(WithShape(R"({"type": "circle", "radius": 99999, "segments": 32})"), "t", &error);
    ASSERT_NE(data, nullptr) << error;
    data = SkeletonData::ParseText(WithAnimation(R"({"time": 3600, "angle": -100000})",
                                                 R"("events": [{"time": 1, "name": "Hit", "int": -2147483648}], )"),
                                   "t", &error);
    ASSERT_NE(data, nullptr) << error;
    // This is the lowest 32-bit integer, so the range check has to include its lower end.
    EXPECT_EQ(data->FindAnimation("a")->events[0].intValue, -2147483648);
    // No duration is given, so it comes from the last key at 3600 s. The event at 1 s lies well
    // inside it.
    EXPECT_FLOAT_EQ(data->FindAnimation("a")->duration, 3600.0f);
}

// With 0 requested, the count is derived from the radius and held between 16 and 64. Radius 1
// would need only ceil(8.38) = 9 points and is raised to 16. Infinity and NaN need care, because
// converting them to an integer is undefined. An explicit request has its own cap of 256.
TEST(SkeletonNumbers, PointCountsStayInRangeForAnyRadius) {
    EXPECT_EQ(shape::SegmentsFor(1.6e16f, 0), 64);
    EXPECT_EQ(shape::SegmentsFor(INFINITY, 0), 64);
    EXPECT_EQ(shape::SegmentsFor(NAN, 0), 16);
    EXPECT_EQ(shape::SegmentsFor(1.0f, 0), 16);
    EXPECT_EQ(shape::SegmentsFor(5.0f, 0), 42);  // ceil(2 pi 5 / 0.75), as before
    EXPECT_EQ(shape::SegmentsFor(1.0f, 100000), 256);
}

// Content names skeleton sets by their place in the set index: one that fails to load leaves its
// place empty rather than handing it to the next set.
class SkeletonSetIndex : public kestrix::test::WorldFixture {};

TEST_F(SkeletonSetIndex, ABrokenSetKeepsItsPlaceInTheIndex) {
    kestrix::test::TempDir dir;
    const std::filesystem::path root = dir.Path() / "content";
    std::filesystem::create_directories(root / "Skeletons");
    // The streams are temporaries, so each file is flushed and closed at the end of its statement,
    // before anything loads it.
    std::ofstream(root / "Skeletons/Sets.json")
        << R"({"sets": ["Skeletons/good", "Skeletons/bad", 5, "Skeletons/good"]})";
    std::ofstream(root / "Skeletons/good.json") << R"({"bones": [{"name": "root"}]})";
    std::ofstream(root / "Skeletons/bad.json") << WithShape(R"({"type": "circle", "radius": 1.6e16})");
    Resources::SetContentRoot(root);
    // Cached skeletons outlive a test, so the cache is emptied here and again at the end;
    // otherwise a set named "Skeletons/good" could come from another content root.
    SkeletonData::ClearCache();
    {
        auto* anim = GameObject::Create("fighter")->AddComponent<SkeletonAnimation>();
        LogCapture log;
        // The result counts sets that loaded, while listedCount counts entries in the index,
        // broken ones included. "good" appears twice and counts as two sets.
        EXPECT_EQ(anim->AddSkeletonSets("Skeletons/Sets"), 2);
        EXPECT_EQ(anim->listedCount(), 4);
        EXPECT_EQ(anim->setCount(), 2);
        // ListedSet turns a place in the index into the number of a loaded set. The places 0 to 3
        // map to 0, -1, -1, 1: the second "good" is loaded set 1 but keeps place 3. Places outside
        // the list also give -1.
        EXPECT_EQ(anim->ListedSet(0), 0);
        EXPECT_EQ(anim->ListedSet(1), -1);
        EXPECT_EQ(anim->ListedSet(2), -1);
        EXPECT_EQ(anim->ListedSet(3), 1);
        EXPECT_EQ(anim->ListedSet(4), -1);
        EXPECT_EQ(anim->ListedSet(-1), -1);
        EXPECT_EQ(log.Lines().size(), 2u);  // the bad set's reason and the entry that is not a path
    }
    // Content root is global state, so it must not keep pointing into this test's temporary
    // folder.
    Resources::SetContentRoot({});
    SkeletonData::ClearCache();
}

}  // namespace
