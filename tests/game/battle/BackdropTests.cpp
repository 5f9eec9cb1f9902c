/*
 * Feeds map JSON to ParseBackdrop and checks the layers that come back, both for the maps in the
 * content folder and for input broken in one place at a time. A LogCapture is opened before each
 * parse, since the log is half of the result: good input must leave it empty, and bad input must
 * name the map and the faulty part. The content maps and the broken cases then go through
 * ExpectDrawable, while the particle test compares wrap sizes, vertex counts and blend mode with
 * worked values.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "battle/Backdrop.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace kestrix::test {
namespace {

using nlohmann::json;

// Every vertex finite and every index inside the layer's vertices: what the renderer relies on.
void ExpectDrawable(const BackdropDescription& d) {
    // A failed ASSERT in here returns from this helper alone, so the calling test carries on with
    // its next map or check.
    for (const BackdropLayerDescription& l : d.layers) {
        // Indices are uint16_t and reach 65535 at most, so a layer with more than 65536 vertices
        // would hold some that no index can address.
        ASSERT_LE(l.vertices.size(), 65536u) << l.name;
        for (const engine::Vertex& v : l.vertices) {
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y)) << l.name;
        }
        for (uint16_t i : l.indices) ASSERT_LT(i, l.vertices.size()) << l.name;
        EXPECT_TRUE(std::isfinite(l.drift.x) && std::isfinite(l.cameraFollow.y)) << l.name;
    }
}

TEST(BackdropTest, EveryMapInContentReadsWithoutAWarning) {
    for (const std::string& path : engine::Resources::ListDir("Map")) {
        auto doc = engine::Resources::LoadJson(path);
        ASSERT_TRUE(doc && doc->contains("backdrop")) << path;
        engine::LogCapture log;
        BackdropDescription d = ParseBackdrop((*doc)["backdrop"], path);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(log.Lines().empty()) << path << ": " << log.Lines().front();
        EXPECT_FALSE(d.layers.empty()) << path;
        ExpectDrawable(d);
    }
}

// Rising embers and falling snow wrap upwards too (copies stacked) or they would drift out of view for good;
// a glow layer keeps its additive blend.
TEST(BackdropTest, RisingOrFallingParticlesWrapVerticallyAndGlowsBlendAdditively) {
    // The area below spans 800 by 300 units, which is where the expected wrap width and height
    // come from. Vertical wrapping needs both a vertical speed and the wrap flag: the sideways
    // case has no speed and the last case no flag, so both expect a height of 0.
    struct Case {
        const char* what;
        float vy;
        bool wrap;
        float wrapHeight;
        size_t copies;
    } cases[] = {
        {"drifting sideways", 0.0f, true, 0.0f, 2},
        {"rising", 28.0f, true, 300.0f, 4},
        {"falling", -320.0f, true, 300.0f, 4},
        {"rising, no wrap asked", 28.0f, false, 0.0f, 2},
    };
    for (const Case& c : cases) {
        json particles = {{"count", 10},
                          {"area", {{"min", {-400, -100}}, {"max", {400, 200}}}},
                          {"velocity", {{"x", 0}, {"y", c.vy}}},
                          {"wrap", c.wrap}};
        json layer = {{"blend", "additive"}, {"particles", particles}};
        engine::LogCapture log;
        json doc = {{"layers", json::array({layer})}};
        BackdropDescription d = ParseBackdrop(doc, "Map/Test");
        EXPECT_TRUE(log.Lines().empty()) << c.what << ": " << log.Lines().front();
        ASSERT_EQ(d.layers.size(), 1u);
        const BackdropLayerDescription& l = d.layers[0];
        EXPECT_FLOAT_EQ(l.wrapHeight, c.wrapHeight) << c.what;
        EXPECT_FLOAT_EQ(l.wrapWidth, c.wrap ? 800.0f : 0.0f) << c.what;
        // Ten particles of 14 vertices make 140 for one copy, so 280 are expected without vertical
        // wrapping and 560 with it.
        EXPECT_EQ(l.vertices.size(), 10u * 14u * c.copies) << c.what;  // 14 vertices a disc
        EXPECT_EQ(l.blend, engine::BlendMode::Additive) << c.what;
    }
}

struct HostileBackdrop {
    const char* what;
    json backdrop;
    const char* logged;  // part of the one line that names it
    size_t layers;       // layers kept
};

class HostileBackdropTest : public ::testing::TestWithParam<HostileBackdrop> {};

// A bad part logs, names its field and is left out or brought back in range; the rest still draws.
TEST_P(HostileBackdropTest, LogsAndStaysDrawable) {
    engine::LogCapture log;
    BackdropDescription d = ParseBackdrop(GetParam().backdrop, "Map/Test");
    // One bad value may produce several lines, so at least one match is enough here, but the loop
    // below wants the map's path in every line.
    EXPECT_GE(log.Count(GetParam().logged), 1u)
        << GetParam().what << ": " << (log.Lines().empty() ? "" : log.Lines()[0]);
    for (const std::string& line : log.Lines()) EXPECT_NE(line.find("Map/Test"), std::string::npos) << line;
    // A layer survives the loss of its bad part. Where the layer itself is the bad part, as with
    // the 42 in the list, it is dropped and its good neighbour still counts.
    EXPECT_EQ(d.layers.size(), GetParam().layers) << GetParam().what;
    ExpectDrawable(d);
}

// A valid shape for the cases whose fault lies elsewhere in the layer or the list. In these braces
// nlohmann reads a list made up entirely of pairs that start with a string as an object, and other
// lists as an array, so one brace more or less changes the JSON.
const json kRect = {{"type", "rect"}, {"min", {0, 0}}, {"max", {10, 10}}};

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileBackdropTest,
    ::testing::Values(
        HostileBackdrop{"no layers", json::object(), "no layers", 0},
        HostileBackdrop{"layers not a list", {{"layers", "sky"}}, "'layers'", 0},
        HostileBackdrop{"a layer not an object", {{"layers", {42, {{"shapes", {kRect}}}}}}, "'layers[0]'", 1},
        // Once looped for ever: two billion discs.
        HostileBackdrop{"particle count in the billions",
                        {{"layers", {{{"particles", {{"count", 1000000000}}}}}}},
                        "'layers[0].particles.count'",
                        1},
        HostileBackdrop{"negative particle count", {{"layers", {{{"particles", {{"count", -5}}}}}}}, "count", 1},
        HostileBackdrop{"a point far outside any map",
                        {{"layers", {{{"shapes", {{{"type", "rect"}, {"min", {0, 0}}, {"max", {1e30, 10}}}}}}}}},
                        "'layers[0].shapes[0].max.x'",
                        1},
        HostileBackdrop{"a point of three numbers",
                        {{"layers", {{{"shapes", {{{"type", "rect"}, {"min", {0, 0, 0}}, {"max", {1, 1}}}}}}}}},
                        "expected 2 elements, got 3",
                        1},
        HostileBackdrop{"an unknown shape", {{"layers", {{{"shapes", {{{"type", "spiral"}}}}}}}}, "\"spiral\"", 1},
        HostileBackdrop{"a bad colour", {{"layers", {{{"color", "#nothex"}, {"shapes", {kRect}}}}}}, "not a colour", 1},
        HostileBackdrop{"a gradient stop past the bottom",
                        {{"layers", {{{"kind", "sky_gradient"}, {"stops", {{{"t", 0}}, {{"t", 7}}}}}}}},
                        "'layers[0].stops[1].t'",
                        1},
        HostileBackdrop{"a radius below zero",
                        {{"layers", {{{"shapes", {{{"type", "disc"}, {"center", {0, 0}}, {"radius", -3}}}}}}}},
                        "radius",
                        1}));

}  // namespace
}  // namespace kestrix::test
