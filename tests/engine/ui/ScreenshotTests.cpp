#include <gtest/gtest.h>

#include <cstdlib>

#include "UITestSupport.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextTextureCache.h"
#include "engine/ui/UIImage.h"

using namespace kestrix::engine;

namespace {

class UIScreenshotTest : public kestrix::test::UIFixture {};

struct PixelCount {
    int bright = 0;
    int dark = 0;
    int total = 0;
};

// Counts pixels of `img` inside a canvas-space rectangle (y up) by brightness.
PixelCount Count(const kestrix::engine::Image& img, RectF canvasRect) {
    PixelCount c;
    int x0 = static_cast<int>(canvasRect.x), x1 = static_cast<int>(canvasRect.x + canvasRect.w);
    int y0 = static_cast<int>(720.0f - (canvasRect.y + canvasRect.h)), y1 = static_cast<int>(720.0f - canvasRect.y);
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
            const uint8_t* p = img.At(x, y);
            int lum = (p[0] + p[1] + p[2]) / 3;
            c.bright += lum > 200 ? 1 : 0;
            c.dark += lum < 60 ? 1 : 0;
            ++c.total;
        }
    }
    return c;
}

TEST_F(UIScreenshotTest, PanelTextAndButtonAreDrawn) {
    UIImage* panel =
        UI::CreateImage("Panel", canvas->transform(), Color{0.08f, 0.09f, 0.14f, 0.92f}, {0, 0}, {640, 360});
    panel->SetRoundedPanel(18);
    Text* title = UI::CreateText("Title", panel->transform(), "KESTRIX", 72, FontFace::Title, {0, 100}, {600, 90});
    title->SetAlignment(TextAnchor::MiddleCenter);
    title->SetShadow({2, 2});
    Text* body = UI::CreateText("Body", panel->transform(), "<color=#ffcc33ff>Hold</color> Block to defend", 26,
                                FontFace::Body, {0, 20}, {600, 40});
    body->SetAlignment(TextAnchor::MiddleCenter);
    Button* play = UI::CreateButton("Play", panel->transform(), "PLAY", {0, -110}, {240, 70});
    play->gameObject()->GetComponent<UIImage>()->SetRoundedPanel(12);

    auto target = HeadlessTarget::Create();
    ASSERT_NE(target, nullptr);
    world->Service<RenderSystem>().RenderTo(*target);
    kestrix::engine::Image shot;
    ASSERT_TRUE(target->ReadPixels(shot));
    ASSERT_EQ(shot.width, 1280);
    if (const char* keep = std::getenv("KESTRIX_UI_SHOT")) (void)target->SavePNG(keep);

    // Title: white glyphs on the dark panel, inside its rectangle only.
    RectF titleRect = title->rectTransform()->worldRect();
    PixelCount inTitle = Count(shot, titleRect);
    EXPECT_GT(inTitle.bright, 1500);
    EXPECT_GT(inTitle.dark, inTitle.total / 3);                          // the panel shows between the letters
    RectF besideTitle{titleRect.x + 10, titleRect.y, 150, titleRect.h};  // the centred word does not reach here
    EXPECT_EQ(Count(shot, besideTitle).bright, 0);

    // Button: a white face with dark label pixels in the middle.
    RectF buttonRect = play->rectTransform()->worldRect();
    PixelCount inButton = Count(shot, {buttonRect.x + 20, buttonRect.y + 15, buttonRect.w - 40, buttonRect.h - 30});
    EXPECT_GT(inButton.bright, inButton.total / 2);
    EXPECT_GT(inButton.dark, 200);

    // Outside the panel the canvas is the cleared black.
    PixelCount corner = Count(shot, {0, 0, 200, 150});
    EXPECT_EQ(corner.dark, corner.total);

    // The rich-text span carries its colour: orange-ish pixels (red high, blue low) in the body line.
    RectF bodyRect = body->rectTransform()->worldRect();
    int orange = 0;
    for (int y = static_cast<int>(720 - bodyRect.y - bodyRect.h); y < static_cast<int>(720 - bodyRect.y); ++y) {
        for (int x = static_cast<int>(bodyRect.x); x < static_cast<int>(bodyRect.x + bodyRect.w); ++x) {
            const uint8_t* p = shot.At(x, y);
            orange += (p[0] > 200 && p[1] > 150 && p[2] < 110) ? 1 : 0;
        }
    }
    EXPECT_GT(orange, 40);
}

TEST_F(UIScreenshotTest, NothingIsDrawnOrRasterisedWithoutRendering) {
    Text* t = UI::CreateText("T", canvas->transform(), "Ready", 40, FontFace::Title);
    Step(5);  // rendering is off in a headless world
    EXPECT_TRUE(t->texture().IsWhite());
    EXPECT_EQ(UISystem::Current()->textCache().renders(), 0u);
}

}  // namespace
