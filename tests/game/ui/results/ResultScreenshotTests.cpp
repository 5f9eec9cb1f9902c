/*
 * Draws the result menu after three outcomes and the pause menu over a tournament fight, then
 * checks the pictures by mean brightness instead of comparing them with stored images. Each test
 * brings a fight to the wanted state, steps some frames so the menu is drawn, takes a shot and
 * samples rectangles found by node name. The focused button must be bright and a second area dark.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ResultFixture.h"
#include "support/MenuShots.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "modes/TournamentManager.h"
#include "ui/PauseOverlay.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/PauseMenu.h"
#include "ui/screens/RewardMenu.h"

namespace kestrix::test {
namespace {

// The result and pause menus as drawn over a fight; KESTRIX_MENU_SHOTS=DIR keeps them as PNGs.
class ResultScreenshotTest : public ResultFixture {
protected:
    engine::Image Shot(const std::string& name) { return MenuShot(*world, name); }
    static float Brightness(const engine::Image& img, engine::RectF r) { return MeanBrightness(img, r); }
    // Gives the node's rectangle in world coordinates, which the brightness checks use directly as
    // picture coordinates. The node must exist in the menu, as the lookup is not tested for null.
    static engine::RectF Rect(BaseUIMenu* menu, const char* node) {
        return FindNode<engine::RectTransform>(menu->gameObject(), node)->worldRect();
    }
};

TEST_F(ResultScreenshotTest, RewardMenuAfterEachOutcome) {
    struct Case {
        const char* file;
        GameMode mode;
        bool playerWins;
        int beaten;
        const char* focused;
    };
    // Survival with three opponents beaten has earned something, so it focuses ClaimButton like a
    // win although the player fell; the arcade defeat focuses the rebirth for diamonds.
    for (const Case& c : {Case{"reward-win.png", GameMode::VERSUS, true, 0, "ClaimButton"},
                          Case{"reward-defeat.png", GameMode::ARCADE, false, 0, "RebornDiamondButton"},
                          Case{"reward-survival.png", GameMode::SURVIVAL, false, 3, "ClaimButton"}}) {
        SCOPED_TRACE(c.file);
        BattleSetup setup;
        setup.mode = c.mode;
        Begin(setup);
        // The length of the list is what matters: 3 gives {4, 4, 4}, three beaten opponents, and 0
        // empties it. It is filled after Begin has started the match and before the result is
        // worked out.
        GameManager::I()->arcadeLastEnemy.assign(static_cast<size_t>(c.beaten), 4);
        Finish(c.playerWins);
        BaseUIMenu* menu = CanvasManager::Push("RewardMenu");
        ASSERT_NE(menu, nullptr);
        DialogManager::Hide();  // a first win may ask for a rating; not this picture
        Step(12);
        const engine::Image img = Shot(c.file);
        // The focused button takes the accent; the panel behind the amounts stays dark.
        EXPECT_GT(Brightness(img, Rect(menu, c.focused)), 120.0f);
        const engine::RectF content = Rect(menu, "Content");
        // Samples a 60 by 40 patch inside the panel: with Content at (100, 50) it starts at (120,
        // 200) and ends at (180, 240).
        EXPECT_LT(Brightness(img, {content.x + 20, content.y + 150, 60, 40}), 40.0f);
    }
}

TEST_F(ResultScreenshotTest, PauseMenuOverTheFight) {
    BattleSetup setup;
    setup.mode = GameMode::TOURNAMENT;
    setup.npc = -1;
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    const std::string fighter = ConfigDataManager::configFighter()->records[0].name;
    Begin(setup, [&] { ASSERT_TRUE(TournamentManager::I()->JoinTournament(fighter)); });
    Step(40);
    // The pause menu exists only once the request is granted, so Holding is read after it.
    ASSERT_TRUE(PauseOverlay::I()->RequestPause());
    PauseMenu* menu = PauseMenu::Holding();
    ASSERT_NE(menu, nullptr);
    Step(3);
    const engine::Image img = Shot("pause.png");
    EXPECT_GT(Brightness(img, Rect(menu, "ResumeButton")), 120.0f);
    // The gap between the limits, above 120 for the focused button and below 90 for this one,
    // keeps small drawing differences from deciding the test.
    EXPECT_LT(Brightness(img, Rect(menu, "ExitButton")), 90.0f) << "only the focused button is lit";
}

}  // namespace
}  // namespace kestrix::test
