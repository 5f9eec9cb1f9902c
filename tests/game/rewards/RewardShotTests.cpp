/*
 * Drives the reward screens through one continuous session and takes a picture at each stop. The
 * stops share the canvas stack, the dialogs and the save data, so their order matters and open
 * dialogs are closed before the next screen is pushed. A few facts are asserted on the way, such
 * as the hub's colour and which calendar marks show.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "RewardFixture.h"
#include "support/MenuShots.h"
#include "engine/core/GameObject.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "modes/DailyRewardManager.h"
#include "save/DataManager.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/DailyTaskPanel.h"

namespace kestrix::test {
namespace {

// Pictures of the reward screens; KESTRIX_MENU_SHOTS=DIR keeps them as PNGs to look at.
class RewardShotTest : public RewardFixture {
protected:
    engine::Image Shot(const std::string& name) { return MenuShot(*world, name + ".png"); }
    // The colour at the centre of a node's rectangle (canvas y up).
    static const uint8_t* Centre(const engine::Image& img, engine::GameObject* node) {
        const engine::RectF r = node->GetComponent<engine::RectTransform>()->worldRect();
        // Image rows count downwards from a height of 720, so a node at y 100 and 40 high has its
        // centre in row 720 - 100 - 20 = 600.
        return img.At(static_cast<int>(r.x + r.w / 2), static_cast<int>(720 - r.y - r.h / 2));
    }
};

TEST_F(RewardShotTest, WheelCalendarTasksAndGift) {
    BaseUIMenu* casino = CanvasManager::Push("CasinoMenu");
    ASSERT_NE(casino, nullptr);
    Settle();
    engine::Image img = Shot("rewards-wheel");
    // The hub of the wheel art is gold: the frames are found and drawn.
    const uint8_t* hub = Centre(img, FindNode(casino->gameObject(), "WheelArt"));
    EXPECT_GT(hub[0], 180);
    EXPECT_GT(hub[1], 120);
    ASSERT_TRUE(Press("FreeButton"));
    Step(40);
    (void)Shot("rewards-wheel-turning");
    Step(160);
    (void)Shot("rewards-wheel-prize");
    while (TopDialog() != nullptr) DialogManager::Hide();

    CanvasManager::Push("MainMenu");
    Settle();
    DataManager::I()->UpdateDailyMission(1, 1);
    DataManager::I()->UpdateDailyMission(2, 3);
    CanvasManager::RefreshMenu();
    (void)Shot("rewards-main");
    ASSERT_TRUE(Press("DailyTaskButton"));
    Settle();
    (void)Shot("rewards-tasks");
    ASSERT_TRUE(Press("DailyTaskCloseButton"));
    Settle();

    // Claim marks are numbered from zero: with two days claimed, ClaimedObj1 still shows and
    // ClaimedObj2 is the first that does not.
    DailyRewardManager::I()->mData.ClaimedDay = 2;
    DailyRewardManager::I()->OpenDailyRewardPopup();
    Settle();
    img = Shot("rewards-calendar");
    ASSERT_NE(TopDialog(), nullptr);
    EXPECT_TRUE(Shown(TopDialog()->gameObject(), "ClaimedObj1"));
    EXPECT_FALSE(Shown(TopDialog()->gameObject(), "ClaimedObj2"));
    while (TopDialog() != nullptr) TopDialog()->OnBack();

    SetNow("2026-03-12T00:00:00Z");
    (void)DialogManager::Show(DialogIndex::NoelGiftDialog);
    Settle();
    (void)Shot("rewards-gift");
}

}  // namespace
}  // namespace kestrix::test
