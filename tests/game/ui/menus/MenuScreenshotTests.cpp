/*
 * Draws dialogs and the loading overlay into an image and checks brightness or colour at chosen
 * spots. The limits are wide, and no stored picture is compared, so small changes in drawing pass.
 * Each test opens its view, steps frames so that focus and fades take effect, and only then takes
 * the shot.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/MenuShots.h"
#include "support/WorldFixture.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/UILayout.h"

namespace kestrix::test {
namespace {

// Pictures of the dialogs as drawn; KESTRIX_MENU_SHOTS=DIR keeps them as PNGs to look at.
class MenuScreenshotTest : public WorldFixture {
protected:
    // Builds on WorldFixture directly, so none of MenuFixture's test layouts or recording menus
    // are involved.
    void SetUp() override {
        WorldFixture::SetUp();
        BuildPersistentUI();
        CanvasManager::Push("EmptyMenu");
        Step();
    }
    engine::Image Shot(const std::string& name) { return MenuShot(*world, name); }
    static float Brightness(const engine::Image& img, engine::RectF r) { return MeanBrightness(img, r); }
};

TEST_F(MenuScreenshotTest, MessageDialogOverTheEmptyMenu) {
    MessageDialogParams p;
    p.msg = "You need 200 more zeni to unlock this fighter.";
    BaseDialog* d = DialogManager::Show(DialogIndex::MessageDialog, &p);
    ASSERT_NE(d, nullptr);
    engine::EventSystem::Current()->SetSelected(FindNode(d->gameObject(), "OkButton"));
    Step();
    engine::Image img = Shot("message.png");
    // The accent-filled focused button is bright; the panel around the text is dark.
    EXPECT_GT(Brightness(img, FindNode<engine::RectTransform>(d->gameObject(), "OkButton")->worldRect()), 120.0f);
    EXPECT_LT(Brightness(img, {300, 420, 60, 40}), 40.0f);
}

TEST_F(MenuScreenshotTest, OptionDialogAndTheLoadingOverlay) {
    MessageWithOptionDialogParams p;
    p.msg = "Watch a video to try this fighter for one match?";
    p.option = "WATCH";
    p.isWatchAds = true;
    BaseDialog* d = DialogManager::Show(DialogIndex::MessageWithOptionDialog, &p);
    ASSERT_NE(d, nullptr);
    // Focus goes to the other button, so that the option button shows its resting colour.
    engine::EventSystem::Current()->SetSelected(FindNode(d->gameObject(), "BackButton"));
    Step();
    engine::Image img = Shot("option.png");
    // The option button is green at rest.
    const engine::RectF option = FindNode<engine::RectTransform>(d->gameObject(), "OptionButton")->worldRect();
    // Interface y grows upwards and image rows count downwards, so the row is flipped. A button at
    // y 200 with height 60 is sampled at row 720 - 200 - 30 = 490, its middle.
    const uint8_t* px = img.At(static_cast<int>(option.x + 20), static_cast<int>(720 - option.y - option.h / 2));
    EXPECT_GT(px[1], 180);
    EXPECT_LT(px[0], 120);

    // With no callback, nothing pushes a menu and starts the fade-out, so the overlay stays up for
    // both shots.
    ASSERT_TRUE(LoadUIView::I()->StartLoadView(nullptr));
    Step(5);  // half way in
    (void)Shot("overlay-half.png");
    // Eleven frames in all, enough for the fade-in to finish; the whole screen must then be nearly
    // black.
    Step(6);
    engine::Image full = Shot("overlay.png");
    EXPECT_LT(Brightness(full, {0, 0, 1280, 720}), 12.0f);
}

}  // namespace
}  // namespace kestrix::test
