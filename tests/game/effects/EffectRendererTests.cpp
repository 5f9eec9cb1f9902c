/*
 * Checks effect looks from their JSON down to the vertices they produce. The parsing tests feed
 * content documents, good or deliberately damaged, to the parser and look at its verdict and error
 * text. The drawing tests instantiate a template, advance game time in steps of a thirtieth of a
 * second, submit the renderer and compare opacity, width or raw vertices between moments. The
 * particle tests compare positions exactly, because a look must depend on its seed and age and not
 * on the game's random numbers.
 */
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "effects/EffectComponents.h"
#include "effects/EffectDesign.h"
#include "effects/EffectTextures.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "game/effects/EffectDrawFixture.h"

namespace kestrix::test {
namespace {

using nlohmann::json;

// The folder is listed at run time, so a new effect file is covered without touching the tests.
// The fighter effect set is left out because it is a record that names effects, not a look with
// shapes.
std::vector<std::string> EffectPaths() {
    std::vector<std::string> out;
    for (const std::string& p : engine::Resources::ListDir("Effects")) {
        if (p != "Effects/FighterEffectSet") out.push_back(p);
    }
    return out;
}

// ---- looks ----

TEST(EffectDesignTest, EveryTemplateInContentParses) {
    std::vector<std::string> paths = EffectPaths();
    // Without a lower bound, an empty listing would let the loop below pass having checked
    // nothing.
    ASSERT_GT(paths.size(), 30u);
    for (const std::string& path : paths) {
        auto doc = engine::Resources::LoadJson(path);
        ASSERT_TRUE(doc) << path;
        EffectDesign d;
        std::string error;
        EXPECT_TRUE(ParseEffectDesign(*doc, path, d, error)) << error;
        EXPECT_EQ(FindEffectDesign(path), FindEffectDesign(path)) << path;  // parsed once, kept
        // Two failed lookups would also compare equal above, so the pointer has to be shown to be
        // non-null as well.
        ASSERT_NE(FindEffectDesign(path), nullptr) << path;
    }
}

// One edit that must make a good document unacceptable, with the words the refusal has to contain.
struct BrokenCase {
    const char* what;
    const char* pointer;  // JSON pointer of the value to replace
    json value;
    const char* message;  // part of the error
};

class BrokenLookTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenLookTest, IsRefusedNamingTheProblem) {
    auto doc = engine::Resources::LoadJson("Effects/KiAura");
    ASSERT_TRUE(doc);
    json j = *doc;
    // The edit is made on a copy, so the loaded document keeps its good value. Only one value
    // changes per case, which ties the refusal to that value.
    j[json::json_pointer(GetParam().pointer)] = GetParam().value;
    EffectDesign d;
    std::string error;
    EXPECT_FALSE(ParseEffectDesign(j, "Effects/KiAura", d, error)) << GetParam().what;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_NE(error.find("Effects/KiAura"), std::string::npos) << error;
}

// The pointers rely on the order of shapes in the aura's document: shape 1 must be one that needs
// a radius and shape 2 must be the particles. Reordering the shapes there means changing these
// cases too.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLookTest,
    ::testing::Values(
        BrokenCase{"unknown kind", "/shapes/0/kind", "lightning", "'shapes[0].kind' is \"lightning\""},
        BrokenCase{"bad colour", "/colors/rim", "#zz1234", "not a colour"},
        BrokenCase{"too many particles", "/shapes/2/count", 1000, "'shapes[2].count' = 1000 is outside 1..64"},
        BrokenCase{"particles without life", "/shapes/2/lifetime/min", 0.0, "'shapes[2].lifetime' must be positive"},
        BrokenCase{"glow without radius", "/shapes/1/radius", "big", "'shapes[1].radius' expected number"},
        BrokenCase{"unknown tint", "/tint", "sparkly", "'tint'"},
        BrokenCase{"unknown blend", "/blend", "screen", "'blend'"},
        BrokenCase{"alpha above one", "/shapes/0/alpha", 2.0, "'shapes[0].alpha' = 2 is outside 0..1"},
        BrokenCase{"no shapes", "/shapes", "none", "'shapes' expected array"}));

// ---- every template draws ----

class EffectRendererTest : public EffectDrawFixture {};

// The renderer may sit on a child instead of the root, so the whole hierarchy is searched, and
// each renderer found must have its design.
TEST_F(EffectRendererTest, EveryTemplateCarriesItsLook) {
    for (const std::string& path : EffectPaths()) {
        engine::GameObject* go = Make(path);
        ASSERT_NE(go, nullptr) << path;
        std::vector<EffectRenderer*> renderers;
        go->GetComponentsInChildren<EffectRenderer>(renderers, true);
        ASSERT_FALSE(renderers.empty()) << path;
        for (EffectRenderer* r : renderers) EXPECT_NE(r->design(), nullptr) << path;
    }
}

// ---- life: fade and scale on game time ----

TEST_F(EffectRendererTest, HitSparkPopsOpenAndFadesOverItsLife) {
    engine::GameObject* go = Make("Effects/HitSparkHard");  // 0.3 s, fades out over 0.18 s, scale 0.6 -> 1.3
    EffectRenderer* r = RendererOf(go);
    ASSERT_NE(r, nullptr);
    Drawn start = Submit(r, list);
    Step(4);  // 0.13 s: fading has only just begun
    Drawn mid = Submit(r, list);
    Step(4);  // 0.27 s
    Drawn end = Submit(r, list);
    ASSERT_GT(start.vertices, 0u);
    EXPECT_GT(start.maxAlpha, 0.95f);
    // Fading starts at 0.3 - 0.18 = 0.12 s. With an even fade, 4 steps (0.133 s) leave 0.167 /
    // 0.18, about 0.93 of the opacity, and 8 steps (0.267 s) leave 0.033 / 0.18, about 0.19. The
    // bounds sit around those values.
    EXPECT_GT(mid.maxAlpha, 0.85f);
    EXPECT_LT(end.maxAlpha, 0.3f);
    EXPECT_GT(end.maxAlpha, 0.0f);
    EXPECT_LT(start.width(), mid.width());
    EXPECT_LT(mid.width(), end.width());
    Step(2);  // past its life: nothing left to see
    EXPECT_EQ(Submit(r, list).vertices, 0u);
}

TEST_F(EffectRendererTest, ChargeGlowFadesInAndGrowsThenHolds) {
    engine::GameObject* go = Make("Effects/UltimateChargeGlow");  // no lifetime, fades in over 0.3 s, 0.3 -> 1.4
    EffectRenderer* r = RendererOf(go);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Submit(r, list).vertices, 0u);  // not yet faded in
    Step(5);
    Drawn half = Submit(r, list);
    Step(40);
    Drawn full = Submit(r, list);
    Step(30);
    Drawn later = Submit(r, list);
    // Five steps are 0.167 s of the 0.3 s fade, a little over half way. The bounds are therefore
    // loose on both sides: clearly visible, yet clearly below the full opacity.
    EXPECT_GT(half.maxAlpha, 0.2f);
    EXPECT_LT(half.maxAlpha, full.maxAlpha * 0.8f);
    EXPECT_GT(full.maxAlpha, 0.85f);
    EXPECT_LT(half.width(), full.width());
    EXPECT_NEAR(full.width(), later.width(), full.width() * 0.25f);  // grown, then only its particles move
}

TEST_F(EffectRendererTest, AnEffectPausesWithTheGame) {
    engine::GameObject* go = Make("Effects/KiAura");
    EffectRenderer* r = RendererOf(go);
    Step(10);
    Submit(r, list);
    // This has to be a copy, since the next submit clears the list it came from.
    std::vector<engine::Vertex> before = list.vertices();
    engine::Time::SetTimeScale(0.0f);
    Step(10);
    Submit(r, list);
    // Time is set running again before the assertions, because a fatal one returns from the test
    // at once and would skip the restore.
    engine::Time::SetTimeScale(1.0f);
    ASSERT_EQ(list.vertices().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(list.vertices()[i].position.x, before[i].position.x) << i;
        ASSERT_EQ(list.vertices()[i].position.y, before[i].position.y) << i;
    }
    Step(1);
    Submit(r, list);
    // A changed vertex count already proves movement and also keeps the loop from running, so the
    // index cannot pass the end of a shorter list.
    bool moved = list.vertices().size() != before.size();
    for (size_t i = 0; !moved && i < before.size(); ++i) moved = list.vertices()[i].position.y != before[i].position.y;
    EXPECT_TRUE(moved);  // and runs on once the game resumes
}

TEST_F(EffectRendererTest, TintedLooksTakeTheInstanceColourOthersKeepTheirOwn) {
    const engine::Color ki{0.9f, 0.2f, 0.5f, 1.0f};
    for (const char* path : {"Effects/HitSparkKi", "Effects/HitSparkNormal"}) {
        engine::GameObject* go = Make(path);
        go->GetComponent<EffectLook>()->color = ki;
        Submit(RendererOf(go), list);
        const EffectDesign* d = RendererOf(go)->design();
        bool sawKi = false;
        for (const engine::Vertex& v : list.vertices()) {
            // The instance colour in bytes is about 230, 51, 128, and the window is set around it.
            // One matching vertex is enough, as a tinted look may still have parts in other
            // colours.
            sawKi = sawKi || (v.color.r > 200 && v.color.g < 80 && v.color.b > 100 && v.color.b < 160);
        }
        // The expected answer comes from the design's own flag, so the untinted look is checked
        // for not picking up the colour.
        EXPECT_EQ(sawKi, d->tintKiColor) << path;
    }
}

// The aura shares the fighters' layer, so only its order puts it behind them, while the spark is
// separated by its layer.
TEST_F(EffectRendererTest, NegativeOrdersDrawBehindTheFighters) {
    EffectRenderer* aura = RendererOf(Make("Effects/KiAura"));
    EffectRenderer* spark = RendererOf(Make("Effects/HitSparkNormal"));
    EXPECT_EQ(aura->sortingLayer(), engine::SortingLayer::Fighters);
    EXPECT_LT(aura->sortingOrder(), 0);  // the body is drawn at order 0 of that layer
    EXPECT_EQ(spark->sortingLayer(), engine::SortingLayer::Effects);
}

// ---- particles: the look's own seed, never the game's random ----

TEST_F(EffectRendererTest, ParticlesAreTheSameInEveryRunAndLeaveTheGameRandomAlone) {
    // The lambda's deduced return type is a plain vector, so each call hands back a copy that
    // survives the next draw into the shared list.
    auto draw = [&]() {
        engine::GameObject* go = Make("Effects/KiAura", {10, 20, 0});
        Step(12);
        Submit(RendererOf(go), list);
        return list.vertices();
    };
    std::vector<engine::Vertex> first = draw();
    ASSERT_FALSE(first.empty());
    // The same steps in a fresh world draw the same picture.
    world.reset();
    // The old world is gone before the singletons are reset, and the new one is built after.
    // Services then get the same seed as in set-up, so both runs start alike. The templates are
    // not registered again; the second draw relies on the earlier registration.
    engine::ResetAllSingletons();
    world = std::make_unique<engine::World>();
    engine::Services::Configure(dir.Path(), 7);
    std::vector<engine::Vertex> second = draw();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i].position.x, second[i].position.x) << i;
        ASSERT_EQ(first[i].position.y, second[i].position.y) << i;
        ASSERT_EQ(first[i].color, second[i].color) << i;
    }
    // Drawing takes nothing from the game's random, and what the game takes does not change the drawing.
    EffectRenderer* r = world->FindObjectOfType<EffectRenderer>();
    ASSERT_NE(r, nullptr);
    // This is a copy of the generator in its present state. If drawing took even one number from
    // the real one, the two would be out of step and their next values would differ.
    engine::Random expected = engine::Services::Random();
    for (int i = 0; i < 3; ++i) Submit(r, list);
    EXPECT_EQ(engine::Services::Random().NextU32(), expected.NextU32());
    for (int i = 0; i < 50; ++i) (void)engine::Services::Random().NextU32();
    // No step was taken since the second picture, so the effect has the same age and must give the
    // same vertices, even after 50 numbers were drawn from the game's generator.
    Submit(r, list);
    ASSERT_EQ(list.vertices().size(), second.size());
    for (size_t i = 0; i < second.size(); ++i) ASSERT_EQ(list.vertices()[i].position.x, second[i].position.x) << i;
}

TEST_F(EffectRendererTest, ParticlesFollowTheTemplateSeed) {
    auto doc = engine::Resources::LoadJson("Effects/HitSparkKi");
    ASSERT_TRUE(doc);
    json reseeded = *doc;
    size_t particles = 0;
    for (size_t i = 0; i < reseeded["shapes"].size(); ++i) {
        if (reseeded["shapes"][i]["kind"] == "particles") {
            reseeded["shapes"][i]["seed"] = reseeded["shapes"][i]["seed"].get<int>() + 1;
            // Only the last particle shape is remembered, so the check at the end holds for a look
            // with exactly one. A second one would also change with its seed and be reported.
            particles = i;
        }
    }
    EffectDesign a, b;
    std::string error;
    ASSERT_TRUE(ParseEffectDesign(*doc, "a", a, error)) << error;
    ASSERT_TRUE(ParseEffectDesign(reseeded, "b", b, error)) << error;
    // Both designs are drawn with this same age and salt, which leaves the seed as the only
    // difference between them.
    EffectFrame frame;
    frame.age = 0.1f;
    frame.salt = 1234;
    EffectTextures& textures = world->Service<EffectTextures>();
    auto draw = [&](const EffectDesign& d, engine::DrawList& out) {
        frame.design = &d;
        out.Clear();
        DrawEffectShapes(frame, textures, out);
    };
    engine::DrawList la, lb;
    draw(a, la);
    draw(b, lb);
    ASSERT_EQ(la.items().size(), lb.items().size());
    // The loop below uses an item's index as its shape's index, which is valid only while each
    // shape gives one item.
    ASSERT_EQ(la.items().size(), a.shapes.size());  // one item per shape here
    for (size_t i = 0; i < la.items().size(); ++i) {
        const engine::DrawItem& ia = la.items()[i];
        const engine::DrawItem& ib = lb.items()[i];
        bool same = ia.vertexCount == ib.vertexCount;
        for (uint32_t k = 0; same && k < ia.vertexCount; ++k) {
            same = la.vertices()[ia.firstVertex + k].position.x == lb.vertices()[ib.firstVertex + k].position.x;
        }
        // Every shape must match except the reseeded one, which must differ. This catches a seed
        // that is ignored as well as one that leaks into other shapes.
        EXPECT_EQ(same, i != particles) << "shape " << i;
    }
}

}  // namespace
}  // namespace kestrix::test
