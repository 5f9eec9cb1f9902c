/*
 * Checks text from layout up to the drawn quad: wrapping and line breaks, rasterising with
 * padding, font choice, texture caching, alignment and use from several threads. The layout tests
 * call TextLayout directly, while the fixture tests create Text components and build a draw list,
 * which is the step that rasterises and assigns textures. Widths are mostly taken from a first
 * measurement, so those checks hold whatever the exact glyph metrics are. The cache tests watch
 * the render counter, which must rise only when a new picture is needed.
 */
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "UITestSupport.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/TextTextureCache.h"
#include "engine/ui/UISystem.h"

using namespace kestrix::engine;

namespace {

class TextTest : public kestrix::test::UIFixture {
protected:
    // Clears the list first, so items()[0] belongs to this build and not to an earlier one. Tests
    // call it again after each change, since a text's texture and vertices are brought up to date
    // here.
    void Build() {
        list.Clear();
        UISystem::Current()->BuildDrawList(list, world->Service<TextureStore>());
    }
    DrawList list{DrawSpace::Screen};
};

// Joins the runs of a line, because markup can split one line into several runs.
std::string LineText(const TextLine& l) {
    std::string s;
    for (const auto& r : l.runs) s += r.text;
    return s;
}

// Splits on whitespace, so the spaces dropped at a wrap make no difference when word lists are
// compared.
std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

TEST(TextLayoutTest, WrapsGreedilyAtTheWidthWithTheRealFont) {
    const std::string sentence = "Hold Charge Button and Press KI Button to play Ultimate Skill!";
    TextStyle style;
    style.size = 24;
    TextLayoutResult free;
    // With the style's default wrap width the sentence stays on one line, and its natural width
    // becomes the yardstick for the widths below.
    ASSERT_TRUE(TextLayout::Layout(sentence, style, free));
    ASSERT_EQ(free.lineCount(), 1);
    const float full = free.width;
    ASSERT_GT(full, 200.0f);

    for (float width : {full * 0.3f, full * 0.5f, full * 0.8f}) {
        SCOPED_TRACE(width);
        style.wrapWidth = width;
        TextLayoutResult r;
        ASSERT_TRUE(TextLayout::Layout(sentence, style, r));
        EXPECT_GT(r.lineCount(), 1);
        std::vector<std::string> all;
        for (int i = 0; i < r.lineCount(); ++i) {
            const TextLine& line = r.lines[static_cast<size_t>(i)];
            EXPECT_LE(line.width, width);
            auto w = Words(LineText(line));
            // Guards w.front() below, which is undefined on an empty vector.
            ASSERT_FALSE(w.empty());
            // No room for this line's first word at the end of the line before.
            if (i > 0) {
                const TextLine& prev = r.lines[static_cast<size_t>(i - 1)];
                // This is what makes the wrap greedy: if the previous line, a space and this word
                // had fitted, the word should have stayed up there. The measurement uses the same
                // font and size as the layout.
                float withNext = TextLayout::MeasureWidth(LineText(prev) + " " + w.front(), style.font, style.size);
                EXPECT_GT(withNext, width);
            }
            all.insert(all.end(), w.begin(), w.end());
            EXPECT_EQ(LineText(line).front() != ' ', true);  // wrapped lines drop their leading space
        }
        // The words of all lines in order must equal the sentence, so none was lost, repeated or
        // split.
        EXPECT_EQ(all, Words(sentence));
    }
    // Two units of slack keep rounding in the measured width from forcing a wrap.
    style.wrapWidth = full + 2.0f;
    TextLayoutResult one;
    ASSERT_TRUE(TextLayout::Layout(sentence, style, one));
    EXPECT_EQ(one.lineCount(), 1);
}

TEST(TextLayoutTest, LineBreaksAndLongWords) {
    TextStyle style;
    style.size = 20;
    TextLayoutResult r;
    ASSERT_TRUE(TextLayout::Layout("one\ntwo\n\nfour", style, r));
    EXPECT_EQ(r.lineCount(), 4);
    // A trailing newline opens an empty last line, hence two lines, just as the double newline
    // above gives an empty third one.
    ASSERT_TRUE(TextLayout::Layout("end\n", style, r));
    EXPECT_EQ(r.lineCount(), 2);

    // A single word wider than the limit has to be broken inside. The joined pieces must give the
    // word back exactly, with no hyphen added and no letter dropped.
    style.wrapWidth = 60.0f;
    ASSERT_TRUE(TextLayout::Layout("Incomprehensibilities", style, r));
    EXPECT_GT(r.lineCount(), 2);
    std::string joined;
    for (const auto& l : r.lines) {
        EXPECT_LE(l.width, 60.0f);
        joined += LineText(l);
    }
    EXPECT_EQ(joined, "Incomprehensibilities");
}

TEST(TextLayoutTest, SizeTagsMakeTallerLinesAndKeepTheirColour) {
    TextStyle style;
    style.size = 20;
    TextLayoutResult plain, tagged;
    ASSERT_TRUE(TextLayout::Layout("Press Fight Button", style, plain));
    ASSERT_TRUE(TextLayout::Layout("<color=#ff0000ff><size=30>Press</size></color> Fight Button", style, tagged));
    EXPECT_GT(tagged.height, plain.height);
    ASSERT_EQ(tagged.lines.size(), 1u);
    // One run for the tagged word and one for the rest, which keeps its leading space.
    ASSERT_EQ(tagged.lines[0].runs.size(), 2u);
    EXPECT_EQ(tagged.lines[0].runs[0].size, 30);
    EXPECT_EQ(tagged.lines[0].runs[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(tagged.lines[0].runs[1].text, " Fight Button");

    // With rich text off the same kind of tag is laid out as plain characters.
    style.richText = false;
    ASSERT_TRUE(TextLayout::Layout("<size=30>x</size>", style, plain));
    EXPECT_EQ(LineText(plain.lines[0]), "<size=30>x</size>");
}

TEST(TextLayoutTest, RenderLeavesRoomForOutlineAndShadow) {
    TextStyle style;
    style.size = 32;
    style.font = FontFace::Title;
    TextLayoutResult r;
    ASSERT_TRUE(TextLayout::Layout("KO", style, r));
    kestrix::engine::Image plain, fancy;
    // Starts at -1 so that the expected 0 shows Render really wrote it.
    int pad = -1;
    ASSERT_TRUE(TextLayout::Render(r, style, plain, pad));
    EXPECT_EQ(pad, 0);
    int inked = 0;
    // Starts at byte 3 and steps by 4 to visit the alpha of each RGBA pixel; more than half opaque
    // counts as ink.
    for (size_t i = 3; i < plain.rgba.size(); i += 4) inked += plain.rgba[i] > 128 ? 1 : 0;
    EXPECT_GT(inked, 50);
    style.outlineWidth = 2;
    style.shadowOffset = {3, 3};
    ASSERT_TRUE(TextLayout::Render(r, style, fancy, pad));
    // Outline 2 plus shadow offset 3 gives a pad of 5. It is added on both sides, so the image
    // grows by 10 in width, from the same layout result as before.
    EXPECT_EQ(pad, 5);
    EXPECT_EQ(fancy.width, plain.width + 10);
}

TEST(FontsTest, PrefersTheProjectFontsAndFallsBack) {
    const std::vector<std::string> pref{"/nope/Bebas.otf", "/fonts/Bebas-Bold.otf"};
    const std::vector<std::string> fb{"/fonts/DejaVuSans.ttf"};
    auto exists = [](const std::set<std::string>& files) {
        // Captures the set by value: the parameter may refer to a temporary that is gone once the
        // predicate is used later.
        return [files](const std::string& p) { return files.count(p) > 0; };
    };
    // Starts as true so that the EXPECT_FALSE below proves Choose sets the flag when a preferred
    // font is found.
    bool fallback = true;
    EXPECT_EQ(Fonts::Choose(pref, fb, exists({"/fonts/Bebas-Bold.otf", "/fonts/DejaVuSans.ttf"}), fallback),
              "/fonts/Bebas-Bold.otf");
    EXPECT_FALSE(fallback);
    EXPECT_EQ(Fonts::Choose(pref, fb, exists({"/fonts/DejaVuSans.ttf"}), fallback), "/fonts/DejaVuSans.ttf");
    EXPECT_TRUE(fallback);
    // When no candidate exists the path is empty, and the caller has to cope with that.
    EXPECT_EQ(Fonts::Choose(pref, fb, exists({}), fallback), "");
}

TEST(FontsTest, InstalledFacesAreTheProjectOnes) {
    // Debian's fonts-bebas-neue and fonts-roboto-unhinted are build dependencies.
    EXPECT_NE(Fonts::PathFor(FontFace::Title).find("BebasNeue-Regular.otf"), std::string::npos);
    EXPECT_NE(Fonts::PathFor(FontFace::Body).find("Roboto-Regular.ttf"), std::string::npos);
    EXPECT_NE(Fonts::PathFor(FontFace::BodyBold).find("Roboto-Bold.ttf"), std::string::npos);
}

TEST_F(TextTest, WrapsToItsRectangle) {
    Text* t = UI::CreateText("T", canvas->transform(), "Drag the left control to move your fighter!", 24,
                             FontFace::Body, {0, 0}, {2000, 100});
    EXPECT_EQ(t->LineCount(), 1);
    // The line count follows the new width at once, without a Build in between.
    t->rectTransform()->SetSizeDelta({150, 100});
    EXPECT_GE(t->LineCount(), 3);
    t->SetWrap(false);
    EXPECT_EQ(t->LineCount(), 1);
    t->SetText("");
    EXPECT_EQ(t->LineCount(), 0);
}

TEST_F(TextTest, RendersOnlyWhenTheTextChanges) {
    Text* t = UI::CreateText("T", canvas->transform(), "12", 40, FontFace::Title);
    TextTextureCache& cache = UISystem::Current()->textCache();
    Build();
    const uint64_t first = cache.renders();
    EXPECT_EQ(first, 1u);
    TextureHandle tex = t->texture();
    EXPECT_FALSE(tex.IsWhite());
    for (int i = 0; i < 5; ++i) Build();
    EXPECT_EQ(cache.renders(), first);

    // Fading and scaling reuse the texture.
    t->color.a = 0.3f;
    t->transform()->SetLocalScale({1.5f, 1.5f, 1});
    Build();
    EXPECT_EQ(cache.renders(), first);
    // The fade is carried by the vertices: 0.3 * 255 = 76.5, rounded to 77. That is why a change
    // of alpha needs no new texture.
    EXPECT_EQ(list.vertices()[0].color.a, 77);

    t->SetText("13");
    Build();
    EXPECT_EQ(cache.renders(), first + 1);
    // Back to an earlier value: the idle entry is still there.
    t->SetText("12");
    Build();
    EXPECT_EQ(cache.renders(), first + 1);
    EXPECT_EQ(t->texture(), tex);

    // The same text and look elsewhere shares the texture.
    Text* twin = UI::CreateText("Twin", canvas->transform(), "12", 40, FontFace::Title);
    Build();
    EXPECT_EQ(twin->texture(), tex);
    EXPECT_EQ(cache.renders(), first + 1);

    // Unlike alpha, the red, green and blue parts belong to the rasterised picture, so this change
    // costs one more render.
    t->color = Color{1, 0, 0, 1};  // a new colour is a new picture
    Build();
    EXPECT_EQ(cache.renders(), first + 2);
}

TEST_F(TextTest, BigWindowsGetSharperTextAtTheSameSize) {
    Text* t = UI::CreateText("T", canvas->transform(), "FIGHT", 48, FontFace::Title, {0, 0}, {400, 100});
    // Vertices 0 and 1 are the ends of the quad's top edge, so their x difference is its width on
    // the canvas. It reads the list of the latest Build.
    auto quadWidth = [&] {
        const Vertex* v = &list.vertices()[list.items()[0].firstVertex];
        return v[1].position.x - v[0].position.x;
    };
    Build();
    TextureStore& store = world->Service<TextureStore>();
    int w1 = store.Width(t->texture());
    float q1 = quadWidth();
    UISystem::Current()->SetTextPixelScale(2.0f);
    Build();
    int w2 = store.Width(t->texture());
    // Twice the pixel scale should double the texture width; the 4 pixels of tolerance absorb
    // rounding of glyph sizes and edges.
    EXPECT_NEAR(static_cast<float>(w2), 2.0f * static_cast<float>(w1), 4.0f);
    EXPECT_NEAR(quadWidth(), q1, 2.0f);  // same size on the canvas
}

TEST_F(TextTest, AlignmentPlacesTheTextInItsRectangle) {
    Text* t = UI::CreateText("T", canvas->transform(), "99%", 30, FontFace::Title, {0, 0}, {400, 200});
    struct Case {
        TextAnchor anchor;
        float fx, fy;  // where the text block sits: 0 left/bottom, 0.5 centre, 1 right/top
    };
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 1},     {TextAnchor::MiddleCenter, 0.5f, 0.5f},
                          {TextAnchor::LowerRight, 1, 0},    {TextAnchor::UpperRight, 1, 1},
                          {TextAnchor::MiddleLeft, 0, 0.5f}, {TextAnchor::LowerCenter, 0.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        t->SetAlignment(c.anchor);
        Build();
        ASSERT_EQ(list.items().size(), 1u);
        Vector2 size = t->renderedContentSize();
        // Screen space: x from the left edge 440, y down from the top edge 260.
        const Vertex* v = &list.vertices()[list.items()[0].firstVertex];
        float left = v[0].position.x, top = v[0].position.y;
        // The free space is shared out by fx and, as screen y runs down, by 1 - fy. For a 60 x 30
        // block, LowerRight gives left 440 + 340 = 780 and top 260 + 170 = 430.
        EXPECT_NEAR(left, 440.0f + (400.0f - size.x) * c.fx, 1.0f);
        EXPECT_NEAR(top, 260.0f + (200.0f - size.y) * (1.0f - c.fy), 1.0f);
    }
}

}  // namespace

namespace {

// Simulator threads may lay out texts in their own worlds at the same time;
// every TTF call is serialised, so each thread gets the single-thread answer.
TEST(TextLayoutThreads, ConcurrentLayoutsMatchTheSerialOne) {
    const std::string text = "<size=30>Hold</size> Charge Button and Press KI Button to play Ultimate Skill!";
    TextStyle style;
    style.size = 22;
    style.wrapWidth = 240.0f;
    TextLayoutResult reference;
    ASSERT_TRUE(TextLayout::Layout(text, style, reference));
    kestrix::engine::Image refPixels;
    int pad = 0;
    ASSERT_TRUE(TextLayout::Render(reference, style, refPixels, pad));

    // Workers only count failures here, and the single check runs on the main thread after the
    // joins. The count is atomic because four threads may raise it.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Captures by reference, which holds because the shared inputs are only read and the
        // threads are joined before these locals end.
        threads.emplace_back([&] {
            World world;  // each thread its own world, as the simulator runs them
            for (int i = 0; i < 20; ++i) {
                TextLayoutResult r;
                kestrix::engine::Image px;
                int p = 0;
                // The order matters: the comparisons run only if both calls succeeded. Width and
                // pixels must match exactly, with no tolerance, in all 4 x 20 passes.
                if (!TextLayout::Layout(text, style, r) || !TextLayout::Render(r, style, px, p) ||
                    r.lineCount() != reference.lineCount() || r.width != reference.width || px.rgba != refPixels.rgba) {
                    ++mismatches;
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
