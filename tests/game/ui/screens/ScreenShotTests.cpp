/*
 * Walks the menus the way a player would and takes a picture at each stop, mostly for people to
 * look at. Two pictures are also checked by machine: one pixel of the focused start button and one
 * of the chosen fighter's cell must have the accent colour. Each stop steps the world before its
 * picture, so that navigation and opening dialogs have had frames to run, and many presses depend
 * on the state the one before left behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ScreenFixture.h"
#include "support/MenuShots.h"
#include "engine/core/GameObject.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "modes/GameManager.h"
#include "save/DataManager.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/SelectCharacterElement.h"
#include "ui/screens/SelectFighterMenu.h"

namespace kestrix::test {
namespace {

// Pictures of the screens at 16:9 and 4:3; KESTRIX_MENU_SHOTS=DIR keeps them as PNGs to look at.
class ScreenShotTest : public ScreenFixture {
protected:
    engine::Image Shot(const std::string& name) { return ScreenShots(*world, name); }
    static const uint8_t* PixelIn(const engine::Image& img, engine::GameObject* node, float inset) {
        return PixelInside(img, node, inset);
    }
    // Strong red and green with little blue, so yellow to orange: (255, 200, 40) passes, while
    // white (255, 255, 255) fails on its blue.
    static bool Accent(const uint8_t* p) { return p[0] > 200 && p[1] > 150 && p[2] < 120; }
};

TEST_F(ScreenShotTest, MainAndModeMenus) {
    BaseUIMenu* main = CanvasManager::Push("MainMenu");
    ASSERT_NE(main, nullptr);
    Settle();
    engine::Image img = Shot("main");
    EXPECT_TRUE(Accent(PixelIn(img, FindNode(main->gameObject(), "StartGameButton"), 6)))
        << "the start button is focused when the menu opens";
    ASSERT_TRUE(Press("DailyTaskButton"));
    Step();
    (void)Shot("main-dailytasks");
    ASSERT_TRUE(Press("DailyTaskCloseButton"));

    CanvasManager::Push("SelectModeMenu");
    Settle();
    (void)Shot("mode");
    ASSERT_TRUE(Press("TowerButton"));
    Step();
    (void)Shot("mode-tower");
}

TEST_F(ScreenShotTest, FighterSelectionAndItsDialogs) {
    auto* menu = dynamic_cast<SelectFighterMenu*>(CanvasManager::Push("SelectFighterMenu", GameMode::VERSUS));
    ASSERT_NE(menu, nullptr);
    Settle();
    engine::Image img = Shot("select-player");
    EXPECT_TRUE(Accent(PixelIn(img, menu->mCurrentFighterUI->gameObject(), 2))) << "the chosen cell's frame";
    ASSERT_TRUE(Press("SelectCharacterElementPrefab_3"));  // a fighter to try
    Step();
    (void)Shot("select-trial");
    // Back to a fighter the player can take: for one that is only open to a trial the menu shows
    // TrialButton in place of ChooseButton.
    ASSERT_TRUE(Press("SelectCharacterElementPrefab_0"));
    ASSERT_TRUE(Press("ChooseButton"));
    Step(3);
    (void)Shot("select-opponent");
    ASSERT_TRUE(Press("FightButton"));
    Step(3);
    (void)Shot("booster");
    DialogManager::Hide();

    BuyFighterDialogParams p;
    p.FighterIndex = 4;
    ASSERT_NE(DialogManager::Show(DialogIndex::BuyFighterDialog, &p), nullptr);
    Step(3);
    (void)Shot("buy-zeni");
    DialogManager::Hide();
    // The same parameter block serves both dialogs; only the fighter changes between them.
    p.FighterIndex = 15;
    ASSERT_NE(DialogManager::Show(DialogIndex::BuyFighterDialog, &p), nullptr);
    Step(3);
    (void)Shot("buy-video");
    DialogManager::Hide();

    // Clears the versus selection first, so that the tournament one is pushed onto an empty layer.
    CanvasManager::PopAllLayer(eUILayer::Menu);
    CanvasManager::Push("SelectFighterMenu", GameMode::TOURNAMENT);
    Settle();
    (void)Shot("select-tournament");
}

TEST_F(ScreenShotTest, VersusScreenAndCollection) {
    // Both fighters are set by hand, as no selection screen runs before the versus screen here.
    GameManager::I()->player = 0;
    GameManager::I()->npc = 5;
    CanvasManager::Push("PrepareFightMenu");
    Step(3);
    (void)Shot("prepare-start");
    // With the 3 steps above this makes 53 frames, about 1.8 s at 30 frames a second.
    Step(50);  // both portraits in
    (void)Shot("prepare");

    CanvasManager::PopAllLayer(eUILayer::Menu);
    DataManager::I()->saveData.vire = 1234;
    DataManager::I()->saveData.diamond = 56;
    CanvasManager::Push("CollectionMenu");
    Settle();
    (void)Shot("collection");
}

}  // namespace
}  // namespace kestrix::test
