/*
 * Checks animated skeleton previews inside the UI: how they fit their rectangle, which clock they
 * follow, how a set and skin are chosen, and how masks, group alpha and greyscale reach the drawn
 * vertices. Most geometry checks build a draw list and take the bounding box of its vertices,
 * turned back into canvas units with y up. The last two tests go through the render system
 * instead, one to count allocations over steady frames and one to read pixels of a scrolled grid.
 * Sets are addressed by their listed position, 0 to 2, and translated through ListedSet.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/DrawList.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UISkeleton.h"
#include "support/CountingNew.h"

using namespace kestrix::engine;

namespace {

class UISkeletonTest : public kestrix::test::UIFixture {
protected:
    UISkeleton* Preview(Transform* parent, Vector2 at, Vector2 size) {
        GameObject* go = UI::CreateElement("Preview", parent, at, size);
        auto* s = go->AddComponent<UISkeleton>();
        // The tests rely on exactly three listed sets, for example in ListedSet(2) and i % 3. It
        // is an EXPECT because an ASSERT returns nothing and cannot be used in a function that
        // returns a pointer.
        EXPECT_EQ(s->AddSkeletonSets(), 3);
        return s;
    }
    // Bounding box (canvas units, y up) of what the UI put in a screen list.
    struct Drawn {
        RectF box{};
        int items = 0;
        // Index into the list's clips, taken from the last item drawn; the mask test below treats
        // 0 as unclipped.
        uint16_t clip = 0;
        float maxAlpha = 0.0f;
    };
    Drawn Draw() {
        list_.Clear();
        UISystem::Current()->BuildDrawList(list_, world->Service<TextureStore>());
        Drawn d;
        // The bounds start inside out, so the first vertex sets all four of them. The upper ones
        // use -max, as numeric_limits<float>::min() is a tiny positive number.
        float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
        for (const DrawItem& it : list_.items()) {
            ++d.items;
            d.clip = it.clip;
            for (uint32_t i = 0; i < it.vertexCount; ++i) {
                const Vertex& v = list_.vertices()[it.firstVertex + i];
                x0 = std::min(x0, v.position.x);
                x1 = std::max(x1, v.position.x);
                // Screen y runs down from the top of a 720-high canvas, so 720 - y gives canvas y.
                y0 = std::min(y0, 720.0f - v.position.y);
                y1 = std::max(y1, 720.0f - v.position.y);
                d.maxAlpha = std::max(d.maxAlpha, static_cast<float>(v.color.a) / 255.0f);
            }
        }
        // With no items the bounds are still inside out, so the box is left at zero.
        if (d.items > 0) d.box = {x0, y0, x1 - x0, y1 - y0};
        return d;
    }
    DrawList list_{DrawSpace::Screen};
};

TEST_F(UISkeletonTest, ASetupPoseFitsItsRectangleStandingOnItsFeetOrCentred) {
    UISkeleton* s = Preview(canvas->transform(), {0, 0}, {200, 300});
    s->fill = 0.8f;
    RectF rect = s->rectTransform()->worldRect();  // (540, 210) 200 x 300
    Drawn feet = Draw();
    ASSERT_GT(feet.items, 0);
    // Taller than wide: the height decides; the feet stand on the lower margin, centred across.
    EXPECT_NEAR(feet.box.h, 0.8f * 300.0f, 0.5f);
    // The height fills 0.8 of 300 = 240 units, which leaves a tenth, 30 units, below and above.
    // The feet are therefore at 210 + 30 = 240.
    EXPECT_NEAR(feet.box.y, rect.y + 0.1f * 300.0f, 0.5f);
    EXPECT_NEAR(feet.box.x + feet.box.w / 2, rect.x + 100.0f, 0.5f);
    EXPECT_LE(feet.box.w, 0.8f * 200.0f + 0.5f);

    // Only the vertical placement may change: the middle moves to 210 + 150 = 360 and the height
    // stays as it was.
    s->anchor = UISkeletonAnchor::Centre;
    Drawn centred = Draw();
    EXPECT_NEAR(centred.box.y + centred.box.h / 2, rect.y + 150.0f, 0.5f);
    EXPECT_NEAR(centred.box.h, feet.box.h, 0.01f);

    // A wide, low rectangle: the width would allow more, the height holds it.
    s->rectTransform()->SetSizeDelta({600, 100});
    Drawn low = Draw();
    EXPECT_NEAR(low.box.h, 80.0f, 0.5f);

    s->flipX = true;  // mirrored round its middle: the same box
    Drawn flipped = Draw();
    EXPECT_NEAR(flipped.box.x, low.box.x, 0.5f);
    EXPECT_NEAR(flipped.box.w, low.box.w, 0.5f);
}

TEST_F(UISkeletonTest, AFixedScaleKeepsBodyTypesTheirOwnSize) {
    UISkeleton* slim = Preview(canvas->transform(), {-200, 0}, {200, 300});
    UISkeleton* heavy = Preview(canvas->transform(), {200, 0}, {200, 300});
    for (UISkeleton* s : {slim, heavy}) {
        s->fit = UISkeletonFit::FixedScale;
        s->fixedScale = 4.0f;
    }
    // The third listed set has other bounds than the one slim shows, and the comparison below
    // confirms that before the sizes are judged.
    ASSERT_TRUE(heavy->SetActiveSet(heavy->ListedSet(2)));
    const float slimHeight = slim->fitBounds().h * 4.0f;
    const float heavyHeight = heavy->fitBounds().h * 4.0f;
    EXPECT_NE(slim->fitBounds().h, heavy->fitBounds().h);
    // Feet on the rectangles' lower edge, at four canvas units per skeleton unit.
    Matrix2D m = slim->SkeletonToCanvas();
    RectF b = slim->fitBounds();
    // The lower edge of the bounds lands right on the rectangle's edge, so the fill margin plays
    // no part at a fixed scale.
    EXPECT_NEAR(m.TransformPoint({b.x, b.y}).y, slim->rectTransform()->worldRect().y, 1e-3f);
    EXPECT_NEAR(m.TransformPoint({b.x, b.y + b.h}).y - m.TransformPoint({b.x, b.y}).y, slimHeight, 1e-3f);
    Matrix2D mh = heavy->SkeletonToCanvas();
    RectF bh = heavy->fitBounds();
    // The heavy body gets the same factor of four and so keeps its different height, where fitting
    // would have scaled both to their rectangles.
    EXPECT_NEAR(mh.TransformPoint({bh.x, bh.y + bh.h}).y - mh.TransformPoint({bh.x, bh.y}).y, heavyHeight, 1e-3f);
}

TEST_F(UISkeletonTest, PreviewsPlayOnRealTimeThroughAPauseOrOnGameTimeWhenAsked) {
    UISkeleton* real = Preview(canvas->transform(), {-200, 0}, {200, 300});
    UISkeleton* game = Preview(canvas->transform(), {200, 0}, {200, 300});
    game->unscaledTime = false;
    ASSERT_NE(real->SetAnimation("idle_1_1"), nullptr);
    ASSERT_NE(game->SetAnimation("idle_1_1"), nullptr);
    // The game clock stands still for the next six frames, so only the preview on unscaled time
    // may advance.
    Time::RequestScale(TimeScaleOwner::Pause, 0.0f);
    Step(6);
    EXPECT_NEAR(real->state()->current()->trackTime, 6 * kFrame, 1e-5);
    EXPECT_EQ(game->state()->current()->trackTime, 0.0f);
    Time::ReleaseScale(TimeScaleOwner::Pause);
    Step(3);
    // Exactly three frames: the time spent paused must not be made up after the release.
    EXPECT_NEAR(game->state()->current()->trackTime, 3 * kFrame, 1e-5);
    EXPECT_TRUE(real->state()->current()->loop) << "previews loop unless told";

    // Rewinds the track to 0 but keeps the animation that was playing.
    real->ResetPose();
    EXPECT_EQ(real->state()->current()->trackTime, 0.0f);
    EXPECT_EQ(real->currentAnimation(), "idle_1_1");
}

TEST_F(UISkeletonTest, ALookPicksTheListedSetAndSkinAndABadOneChangesNothing) {
    UISkeleton* s = Preview(canvas->transform(), {0, 0}, {200, 300});
    // Skins of the heavy set (listed third), as the fighter records name them.
    const Skeleton* heavySk = nullptr;
    ASSERT_TRUE(s->SetActiveSet(s->ListedSet(2)));
    heavySk = s->skeleton();
    ASSERT_GE(heavySk->data().skins().size(), 2u);
    // Copies the name, as the skeleton it comes from is about to be switched away.
    const std::string heavySkin = heavySk->data().skins()[1].name;
    // Goes back to the first set, so that ShowLook below has to change both the set and the skin.
    ASSERT_TRUE(s->SetActiveSet(s->ListedSet(0)));

    EXPECT_TRUE(s->ShowLook(2, heavySkin));
    EXPECT_EQ(s->activeSet(), s->ListedSet(2));
    EXPECT_EQ(s->skeleton()->skin().name, heavySkin);

    {
        LogCapture log;
        EXPECT_FALSE(s->ShowLook(0, "NoSuchSkin"));
        // Position 7 is beyond the three listed sets. Each of the two refusals must log one line,
        // and only the first names the missing skin.
        EXPECT_FALSE(s->ShowLook(7, heavySkin));
        EXPECT_EQ(log.Lines().size(), 2u);
        EXPECT_EQ(log.Count("NoSuchSkin"), 1u);
    }
    EXPECT_EQ(s->activeSet(), s->ListedSet(2)) << "kept what it showed";
    EXPECT_EQ(s->skeleton()->skin().name, heavySkin);
}

TEST_F(UISkeletonTest, DrawsInsideItsMasksAndFadesWithItsGroup) {
    GameObject* view = UI::CreateElement("View", canvas->transform(), {0, 0}, {300, 200});
    view->AddComponent<RectMask>();
    auto* group = view->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    // The preview covers canvas y 60 to 360 and the window 260 to 460, so only its upper 100 units
    // can show.
    UISkeleton* s = Preview(view->transform(), {0, -150}, {200, 300});  // mostly below the window
    Drawn d = Draw();
    ASSERT_GT(d.items, 0);
    ASSERT_NE(d.clip, 0) << "clipped by the view's mask";
    RectF clip = list_.clips()[d.clip];
    // The 300-wide view is centred on 640, so its clip starts at 640 - 150 = 490.
    EXPECT_FLOAT_EQ(clip.x, 490.0f);
    EXPECT_FLOAT_EQ(clip.w, 300.0f);
    // Half alpha plus one 8-bit step, since vertex alpha is stored as a byte and may have been
    // rounded up.
    EXPECT_LE(d.maxAlpha, 0.5f + 1.0f / 255.0f);

    s->greyscale = true;
    // Called for its effect on list_, whose vertices the loop then reads. Equal red, green and
    // blue means grey.
    Draw();
    for (const Vertex& v : list_.vertices()) {
        ASSERT_EQ(v.color.r, v.color.g);
        ASSERT_EQ(v.color.g, v.color.b);
    }
    group->alpha = 0.0f;
    EXPECT_EQ(Draw().items, 0) << "a faded-out preview draws nothing";
}

TEST_F(UISkeletonTest, SteadyDrawnFramesOfAPreviewGridAllocateNothing) {
    GameObject* content = UI::CreateElement("Grid", canvas->transform(), {}, {900, 600});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->cellSize = {160, 200};
    grid->spacing = {10, 10};
    for (int i = 0; i < 8; ++i) {
        UIImage* cell = UI::CreateImage("Cell", content->transform(), Color{0.2f, 0.2f, 0.25f, 1});
        auto* p = cell->gameObject()->AddComponent<Button>();
        (void)p;
        GameObject* pv = UI::CreateFullScreen("Preview", cell->transform());
        auto* s = pv->AddComponent<UISkeleton>();
        s->AddSkeletonSets();
        // Cycles through the three sets, so the grid mixes different skeletons.
        s->SetActiveSet(s->ListedSet(i % 3));
        s->SetAnimation("idle_1_1");
    }
    auto target = HeadlessTarget::Create();
    ASSERT_NE(target, nullptr);
    auto& rs = world->Service<RenderSystem>();
    rs.SetTarget(target.get());
    world->SetRenderingEnabled(true);
    // The warm-up has to come before the first count: buffers that grow to their working size in
    // these frames would otherwise show up as allocations.
    Step(20);  // textures, lists and meshes grown
    uint64_t before = kestrix::test::AllocationCount();
    Step(30);
    // Taken before the printf, so that anything printing allocates stays out of the figure.
    uint64_t during = kestrix::test::AllocationCount() - before;
    std::printf("allocations over 30 drawn frames of 8 animated previews in a grid: %llu\n",
                static_cast<unsigned long long>(during));
    EXPECT_EQ(during, 0u);
    // The target is a local and dies before the fixture's world, so the render system must let go
    // of it first.
    rs.SetTarget(nullptr);
}

// A fighter selection screen in miniature: a scrolled, masked grid of previews,
// one selected. KESTRIX_UI_SHOT=<file.png> keeps the picture.
TEST_F(UISkeletonTest, ScreenshotOfAScrolledPreviewGridWithASelection) {
    UIImage* panel =
        UI::CreateImage("Panel", canvas->transform(), Color{0.08f, 0.09f, 0.14f, 0.95f}, {0, 0}, {760, 520});
    panel->SetRoundedPanel(18);
    UIImage* viewImg = UI::CreateImage("View", panel->transform(), Color{0.04f, 0.05f, 0.08f, 1}, {0, -20}, {700, 420});
    viewImg->gameObject()->AddComponent<RectMask>();
    auto* scroll = viewImg->gameObject()->AddComponent<ScrollView>();
    scroll->movementType = MovementType::Clamped;
    scroll->followTime = 0.0f;
    GameObject* content = UI::CreateElement("Content", viewImg->transform(), {}, {700, 10});
    auto* crt = content->GetComponent<RectTransform>();
    crt->SetAnchors({0, 1}, {1, 1});
    crt->SetPivot({0.5f, 1});
    crt->SetSizeDelta({0, 10});
    crt->SetAnchoredPosition({0, 0});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    // Five columns take 5 * 124 + 4 * 12 + 24 = 692 of the 700 units. Three rows take 3 * 170 + 2
    // * 12 + 24 = 558, more than the 420 of the window, so there is something to scroll.
    grid->cellSize = {124, 170};
    grid->spacing = {12, 12};
    grid->padding = {12, 12, 12, 12};
    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 5;
    grid->fitContent = true;
    scroll->content = crt;

    std::vector<Button*> cells;
    std::vector<UISkeleton*> previews;
    for (int i = 0; i < 15; ++i) {
        UIImage* frame = UI::CreateImage("Cell", content->transform(), Color::White());
        frame->SetRoundedPanel(10);
        auto* b = frame->gameObject()->AddComponent<Button>();
        b->colors.normalColor = {0.2f, 0.22f, 0.3f, 1};
        b->colors.highlightedColor = {0.26f, 0.28f, 0.38f, 1};
        b->colors.selectedColor = {1.0f, 0.62f, 0.12f, 1};
        cells.push_back(b);
        UIImage* inner = UI::CreateImage("Inner", frame->transform(), Color{0.1f, 0.11f, 0.16f, 1});
        inner->rectTransform()->SetFullScreen();
        // Insets the dark face by 5 units on each side, which leaves a rim of the button's colour.
        // The edge samples further down read that rim.
        inner->rectTransform()->SetOffsetMin({5, 5});
        inner->rectTransform()->SetOffsetMax({-5, -5});
        inner->raycastTarget = false;
        GameObject* pv = UI::CreateFullScreen("Preview", inner->transform());
        auto* s = pv->AddComponent<UISkeleton>();
        s->AddSkeletonSets();
        const int set = i % 3;
        s->SetActiveSet(s->ListedSet(set));
        const auto& skins = s->skeleton()->data().skins();
        ASSERT_GT(skins.size(), 1u);
        // Skips skin 0 and wraps round the others, moving on after every three cells. With three
        // skins, cells 0-2 get index 1, cells 3-5 index 2 and cells 6-8 index 1 again.
        ASSERT_TRUE(s->ShowLook(set, skins[1 + static_cast<size_t>(i / 3) % (skins.size() - 1)].name));
        s->SetAnimation(i % 2 == 0 ? "idle_1_1" : "idle_2_1");
        s->greyscale = i >= 12;  // locked fighters
        previews.push_back(s);
    }
    // One frame before selecting, so the grid has placed its cells when the view has to follow one
    // of them.
    Step();
    // Selected by the pad: the third row, which sits half outside the window until the view follows.
    events->SetSelected(cells[11]->gameObject());
    Step(8);
    RectF view = viewImg->rectTransform()->worldRect();
    RectF sel = cells[11]->rectTransform()->worldRect();
    // The selected cell must lie wholly within the window's height; 0.01 allows for float error.
    ASSERT_GE(sel.y, view.y - 0.01f);
    ASSERT_LE(sel.y + sel.h, view.y + view.h + 0.01f);
    ASSERT_GT(crt->anchoredPosition().y, 0.0f) << "scrolled";

    auto target = HeadlessTarget::Create();
    ASSERT_NE(target, nullptr);
    world->Service<RenderSystem>().RenderTo(*target);
    kestrix::engine::Image shot;
    ASSERT_TRUE(target->ReadPixels(shot));
    if (const char* keep = std::getenv("KESTRIX_UI_SHOT")) (void)target->SavePNG(keep);

    // Takes canvas coordinates with y up and flips them to image rows, at one pixel per canvas
    // unit. It does no range check, so callers must stay inside the picture.
    auto px = [&](float cx, float cy) { return shot.At(static_cast<int>(cx), static_cast<int>(720.0f - cy)); };
    // The selected frame is orange; a plain one is not.
    const uint8_t* edge = px(sel.x + 2, sel.y + sel.h / 2);
    EXPECT_GT(edge[0], 200);
    EXPECT_LT(edge[2], 80);
    RectF plain = cells[10]->rectTransform()->worldRect();
    EXPECT_LT(px(plain.x + 2, plain.y + plain.h / 2)[0], 120);
    // Each fully visible preview puts body colour over its dark cell.
    for (int i : {5, 6, 11}) {
        RectF r = previews[static_cast<size_t>(i)]->rectTransform()->worldRect();
        int painted = 0;
        for (int y = static_cast<int>(r.y) + 4; y < static_cast<int>(r.y + r.h) - 4; ++y) {
            for (int x = static_cast<int>(r.x) + 4; x < static_cast<int>(r.x + r.w) - 4; ++x) {
                const uint8_t* p = px(static_cast<float>(x), static_cast<float>(y));
                // The reference 26, 28, 41 is the inner colour in bytes: 0.1, 0.11 and 0.16 times
                // 255, rounded. A summed difference above 60 counts as painted by the preview.
                painted += (std::abs(p[0] - 26) + std::abs(p[1] - 28) + std::abs(p[2] - 41)) > 60 ? 1 : 0;
            }
        }
        EXPECT_GT(painted, 800) << "preview " << i;
    }
    // Clipped by the window: the strip of panel just under it shows no body pixels.
    int under = 0;
    for (int x = static_cast<int>(view.x); x < static_cast<int>(view.x + view.w); ++x) {
        // Four units below the window is still panel, whose red and green are about 20 and 23,
        // well under the limit of 60.
        const uint8_t* p = px(static_cast<float>(x), view.y - 4);
        under += p[0] > 60 || p[1] > 60 ? 1 : 0;
    }
    EXPECT_EQ(under, 0);
}

}  // namespace
