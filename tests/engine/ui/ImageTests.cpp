/*
 * Checks the geometry, colour, texture, order and clipping that UI images put into a draw list.
 * Most tests set up elements on the fixture's canvas, call Build and then read items and vertices
 * back. Two go straight to the geometry: the fill cut is tested as a plain function, and the
 * aspect fit is asked of the image itself. Draw list positions are in screen space with the canvas
 * centre at {640, 360}, so expected values are that centre plus or minus half the size.
 */
#include "engine/ui/UIImage.h"

#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

using namespace kestrix::engine;

namespace {

// Owns one draw list that each Build refills, so a test can change an element, build again and
// compare.
class ImageTest : public kestrix::test::UIFixture {
protected:
    DrawList& Build() {
        // The list is reused, and without the clear the items of the previous build would still be
        // counted. Sorting comes last because tests index the items in final draw order.
        list.Clear();
        UISystem::Current()->BuildDrawList(list, world->Service<TextureStore>());
        list.Sort();
        return list;
    }
    // Fills every pixel with the same opaque red. A clearly coloured texture gives the greyscale
    // test something to convert.
    TextureHandle MakeTexture(int w, int h) {
        kestrix::engine::Image px(w, h);
        // Four bytes per pixel, in the order red, green, blue, alpha.
        for (size_t i = 0; i < px.rgba.size(); i += 4) {
            px.rgba[i] = 200;
            px.rgba[i + 1] = 40;
            px.rgba[i + 2] = 40;
            px.rgba[i + 3] = 255;
        }
        return world->Service<TextureStore>().Create(std::move(px));
    }
    // Finds a corner, 0 to 3, of the quad that starts at the item's first vertex. Items move when
    // the list is rebuilt, so the returned reference is only good until the next Build.
    const Vertex& V(size_t item, int corner) const {
        return list.vertices()[list.items()[item].firstVertex + static_cast<uint32_t>(corner)];
    }
    DrawList list{DrawSpace::Screen};
};

TEST(ImageFill, CutsTheRectangleAndTheUvs) {
    struct Case {
        const char* name;
        float amount;
        FillOrigin origin;
        RectF rect;
        UvRect uv;
    };
    const RectF r{0, 0, 200, 20};
    // The sprite covers only u 0.1 to 0.5, so the cut must scale within that range. A quarter of
    // the 0.4 span is 0.1, which gives 0.1 to 0.2 from the left and 0.4 to 0.5 from the right.
    const UvRect uv{0.1f, 0.0f, 0.5f, 1.0f};
    const Case cases[] = {
        {"full", 1.0f, FillOrigin::Left, r, uv},
        {"quarter from the left", 0.25f, FillOrigin::Left, {0, 0, 50, 20}, {0.1f, 0.0f, 0.2f, 1.0f}},
        {"quarter from the right", 0.25f, FillOrigin::Right, {150, 0, 50, 20}, {0.4f, 0.0f, 0.5f, 1.0f}},
        {"empty", 0.0f, FillOrigin::Left, {0, 0, 0, 20}, {0.1f, 0.0f, 0.1f, 1.0f}},
        {"above one is full", 1.7f, FillOrigin::Right, r, uv},
        {"below zero is empty", -0.3f, FillOrigin::Right, {200, 0, 0, 20}, {0.5f, 0.0f, 0.5f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // CutFill changes both arguments in place, so every case starts from fresh copies. An
        // empty fill collapses onto the origin's edge: from the right that is x 200 and u 0.5 with
        // no width.
        RectF rr = r;
        UvRect uu = uv;
        UIImage::CutFill(c.amount, c.origin, rr, uu);
        EXPECT_NEAR(rr.x, c.rect.x, 1e-4f);
        EXPECT_NEAR(rr.w, c.rect.w, 1e-4f);
        EXPECT_NEAR(rr.h, c.rect.h, 1e-4f);
        EXPECT_NEAR(uu.u0, c.uv.u0, 1e-5f);
        EXPECT_NEAR(uu.u1, c.uv.u1, 1e-5f);
        EXPECT_NEAR(uu.v0, c.uv.v0, 1e-5f);
        EXPECT_NEAR(uu.v1, c.uv.v1, 1e-5f);
    }
}

TEST_F(ImageTest, FilledBarDrawsTheCutQuad) {
    UIImage* bar = UI::CreateImage("HP", canvas->transform(), Color::White(), {0, 0}, {200, 20});
    bar->sprite = Sprite::Whole(MakeTexture(64, 8));
    bar->type = ImageType::Filled;
    bar->SetFillAmount(0.5f);
    Build();
    ASSERT_EQ(list.items().size(), 1u);
    // Screen space: y down; the quad's corners are upper-left, upper-right, lower-right, lower-left.
    EXPECT_NEAR(V(0, 0).position.x, 540.0f, 1e-3f);
    EXPECT_NEAR(V(0, 0).position.y, 350.0f, 1e-3f);
    EXPECT_NEAR(V(0, 2).position.x, 640.0f, 1e-3f);
    EXPECT_NEAR(V(0, 2).position.y, 370.0f, 1e-3f);
    EXPECT_NEAR(V(0, 0).uv.x, 0.0f, 1e-5f);
    EXPECT_NEAR(V(0, 1).uv.x, 0.5f, 1e-5f);
    EXPECT_NEAR(V(0, 0).uv.y, 0.0f, 1e-5f);  // texture top at the top
    EXPECT_NEAR(V(0, 3).uv.y, 1.0f, 1e-5f);

    bar->fillOrigin = FillOrigin::Right;
    bar->SetFillAmount(0.25f);
    Build();
    // A quarter of 200 is 50, so the bar keeps x 690 to 740 and the last quarter of the texture,
    // from u 0.75.
    EXPECT_NEAR(V(0, 0).position.x, 690.0f, 1e-3f);
    EXPECT_NEAR(V(0, 1).position.x, 740.0f, 1e-3f);
    EXPECT_NEAR(V(0, 0).uv.x, 0.75f, 1e-5f);

    bar->SetFillAmount(0.0f);
    Build();
    // An empty bar adds no item at all, not a quad of zero width.
    EXPECT_TRUE(list.items().empty());
}

TEST_F(ImageTest, GroupAlphaMultipliesTheColour) {
    GameObject* panel = UI::CreateElement("Panel", canvas->transform());
    auto* group = panel->AddComponent<CanvasGroup>();
    UIImage* img = UI::CreateImage("I", panel->transform(), Color{1, 0, 0, 0.5f});
    group->alpha = 0.5f;
    Build();
    ASSERT_EQ(list.items().size(), 1u);
    // The image's alpha times the group's is 0.5 * 0.5 = 0.25, and 0.25 * 255 = 63.75 rounds to
    // 64. Red stays at 255 because only alpha is scaled.
    EXPECT_EQ(V(0, 0).color, (Color32{255, 0, 0, 64}));
    // Counts the groups alone. The image's own 0.5 is left out, or this would be 0.25.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(img->gameObject()), 0.5f);
    // Nested groups multiply; ignoreParentGroups starts over.
    auto* inner = img->gameObject()->AddComponent<CanvasGroup>();
    inner->alpha = 0.5f;
    Build();
    // A third factor of 0.5 gives 0.125 * 255 = 31.875, rounded to 32.
    EXPECT_EQ(V(0, 0).color.a, 32);
    // Drops the outer group's factor, leaving the inner group and the image's colour, so the
    // result is 64 again.
    inner->ignoreParentGroups = true;
    Build();
    EXPECT_EQ(V(0, 0).color.a, 64);
}

TEST_F(ImageTest, GreyscaleDrawsTheStoresGreyCopy) {
    TextureHandle tex = MakeTexture(4, 4);
    UIImage* img = UI::CreateImage("I", canvas->transform(), Color::White());
    img->sprite = Sprite::Whole(tex);
    Build();
    EXPECT_EQ(list.items()[0].texture, tex);
    img->greyscale = true;
    Build();
    // Asking the store again after the build must return the handle that was drawn, so the grey
    // copy is made once per texture and reused.
    TextureHandle grey = world->Service<TextureStore>().Greyscale(tex);
    EXPECT_EQ(list.items()[0].texture, grey);
    EXPECT_NE(grey, tex);
}

TEST_F(ImageTest, SlicedPanelKeepsItsCorners) {
    UIImage* panel = UI::CreateImage("Panel", canvas->transform(), Color{0.1f, 0.1f, 0.15f, 0.85f}, {0, 0}, {400, 200});
    panel->SetRoundedPanel(12);
    Build();
    // Three columns by three rows: four corners, four edges and the centre, each an item of its
    // own.
    ASSERT_EQ(list.items().size(), 9u);
    // The lower-left corner piece is 13x13 whatever the panel's size.
    float minX = 1e9f, maxX = -1e9f;
    // Takes the extremes over all four corners, so the width check does not depend on their order.
    // The left edge is 640 - 200 = 440.
    for (int c = 0; c < 4; ++c) {
        minX = std::min(minX, V(0, c).position.x);
        maxX = std::max(maxX, V(0, c).position.x);
    }
    EXPECT_NEAR(minX, 440.0f, 1e-3f);
    EXPECT_NEAR(maxX - minX, 13.0f, 1e-3f);
    // Smaller than its borders: they shrink to fit, nothing is drawn inside out.
    panel->rectTransform()->SetSizeDelta({10, 10});
    Build();
    for (const auto& item : list.items()) {
        const Vertex* v = &list.vertices()[item.firstVertex];
        // Corner 1 is upper-right and corner 0 upper-left, so a piece turned inside out would fail
        // here.
        EXPECT_GE(v[1].position.x, v[0].position.x);
    }
}

TEST_F(ImageTest, PreserveAspectFitsTheSprite) {
    UIImage* img = UI::CreateImage("I", canvas->transform(), Color::White(), {0, 0}, {200, 100});
    img->sprite = Sprite::Whole(MakeTexture(50, 50));
    img->preserveAspect = true;
    RectF r;
    UvRect uv;
    // Answers in the element's own space, not in screen space. The rectangle is 200x100 and the
    // sprite square, so height limits it to 100x100 and x runs from -50 to 50.
    ASSERT_TRUE(img->SimpleGeometry(world->Service<TextureStore>(), r, uv));
    EXPECT_NEAR(r.w, 100.0f, 1e-3f);
    EXPECT_NEAR(r.h, 100.0f, 1e-3f);
    EXPECT_NEAR(r.x, -50.0f, 1e-3f);  // centred on the pivot
}

TEST_F(ImageTest, DrawOrderFollowsCanvasesAndSiblings) {
    GameObject* over = UI::CreateCanvas("Over", 3);
    // Created before the others yet expected last, so the order cannot come from creation.
    UIImage* top = UI::CreateImage("Top", over->transform(), Color{0, 0, 1, 1});
    UIImage* a = UI::CreateImage("A", canvas->transform(), Color{1, 0, 0, 1});
    UIImage* b = UI::CreateImage("B", canvas->transform(), Color{0, 1, 0, 1});
    UIImage* child = UI::CreateImage("Child", a->transform(), Color{1, 1, 0, 1});
    (void)top;
    (void)b;
    (void)child;
    Build();
    ASSERT_EQ(list.items().size(), 4u);
    auto colour = [&](size_t i) { return V(i, 0).color; };
    EXPECT_EQ(colour(0), (Color32{255, 0, 0, 255}));    // A
    EXPECT_EQ(colour(1), (Color32{255, 255, 0, 255}));  // its child, over it
    EXPECT_EQ(colour(2), (Color32{0, 255, 0, 255}));    // B, the next sibling
    EXPECT_EQ(colour(3), (Color32{0, 0, 255, 255}));    // the higher canvas last

    // The child is still drawn, because disabling a component does not reach down the tree.
    a->SetEnabled(false);
    Build();
    EXPECT_EQ(list.items().size(), 3u);  // a disabled graphic hides only itself
    // Deactivating the object does reach down and removes the child too, leaving B and the higher
    // canvas's image.
    a->gameObject()->SetActive(false);
    Build();
    EXPECT_EQ(list.items().size(), 2u);
}

TEST_F(ImageTest, MasksClipTheirSubtree) {
    GameObject* view = UI::CreateElement("View", canvas->transform(), {0, 0}, {200, 100});
    view->AddComponent<RectMask>();
    UI::CreateImage("Inside", view->transform(), Color::White(), {0, 0}, {300, 300});
    // Outside means outside the view's subtree. Its position is the same centre, so only the
    // hierarchy can explain why it is not clipped.
    UI::CreateImage("Outside", canvas->transform(), Color::White());
    Build();
    ASSERT_EQ(list.items().size(), 2u);
    uint16_t clip = list.items()[0].clip;
    ASSERT_NE(clip, 0);
    // The clip is the view's rectangle around the centre: 640 - 100 = 540 and 360 - 50 = 310.
    // Index 0 stands for no clip, which is what the unmasked image gets.
    EXPECT_EQ(list.clips()[clip], (RectF{540, 310, 200, 100}));
    EXPECT_EQ(list.items()[1].clip, 0);
}

}  // namespace
