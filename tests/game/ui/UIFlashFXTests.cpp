/*
 * Checks the shine effect on a button by sampling it frame by frame. UIFlashFX sits on the button
 * and drives two things: the colour and position of a child image, and the scale of the button
 * itself. The main test gathers peaks over several rounds instead of expecting exact values at
 * given frames; the other gives the button no child image.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "support/WorldFixture.h"
#include "ui/UIFlashFX.h"

using namespace kestrix;

namespace {

class UIFlashFXTest : public test::WorldFixture {};

// Over a few seconds the shine fades in and out while it crosses to the mirrored
// place, the button swells to about 1.1 and back, and it starts again.
TEST_F(UIFlashFXTest, SweepsFadesAndSwellsInALoop) {
    engine::GameObject* canvas = engine::UI::CreateCanvas("Canvas");
    engine::UIImage* button =
        engine::UI::CreateImage("PushButton", canvas->transform(), engine::Color::White(), {}, {150, 110});
    engine::UIImage* shine =
        engine::UI::CreateImage("UIFlashFX", button->transform(), engine::Color{1, 1, 1, 0}, {-40, 10}, {40, 90});
    auto* flash = button->gameObject()->AddComponent<UIFlashFX>();
    flash->Duration = 0.6f;
    flash->Interval = 1.5f;
    Step(1);
    // The test assigns no image; the component has found the child and noted its starting place by
    // the first frame.
    ASSERT_EQ(flash->mFlashFX.Get(), shine);
    EXPECT_EQ(flash->mFXInitPos, (engine::Vector2{-40, 10}));
    // Starts left of the shine's own -40, so the first sample already replaces it.
    float maxAlpha = 0, maxScale = 0, maxX = -100;
    int sweeps = 0;
    bool shown = false;
    for (int f = 0; f < 150; ++f) {  // 5 s
        Step(1);
        float a = shine->color.a;
        maxAlpha = std::max(maxAlpha, a);
        maxScale = std::max(maxScale, button->transform()->localScale().x);
        maxX = std::max(maxX, shine->rectTransform()->anchoredPosition().x);
        // Counts upward crossings of 0.4, half the peak: alphas 0.3, 0.5, 0.7, 0.3, 0.5 make two
        // sweeps. Even at 0.6 + 1.5 = 2.1 s a round, two fit into 5 s.
        if (a > 0.4f && !shown) ++sweeps;
        shown = a > 0.4f;
    }
    EXPECT_NEAR(maxAlpha, 0.8f, 0.05f);
    EXPECT_NEAR(maxScale, 1.1f, 0.02f);
    EXPECT_NEAR(maxX, 40.0f, 1.0f) << "it crosses to the mirrored place";
    EXPECT_GE(sweeps, 2);
    // The swelling must not add up from one round to the next.
    EXPECT_LT(button->transform()->localScale().x, 1.11f);
}

TEST_F(UIFlashFXTest, WithoutItsImageItDoesNothing) {
    engine::GameObject* canvas = engine::UI::CreateCanvas("Canvas");
    engine::UIImage* button =
        engine::UI::CreateImage("Plain", canvas->transform(), engine::Color::White(), {}, {150, 110});
    auto* flash = button->gameObject()->AddComponent<UIFlashFX>();
    Step(90);
    EXPECT_FALSE(flash->mFlashFX);
    EXPECT_FLOAT_EQ(button->transform()->localScale().x, 1.0f);
}

}  // namespace
