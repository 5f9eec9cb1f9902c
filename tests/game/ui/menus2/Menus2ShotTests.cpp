/*
 * Drives the settings, tournament and tower menus into chosen states and captures each as a named
 * picture. State is written straight to the managers before a menu is pushed, then frames are
 * stepped so that the picture shows a settled layout. Pixel colours are checked in the settings
 * test alone; the other tests assert that their setup worked and leave the pictures to be looked
 * at.
 */
#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <string>
#include <vector>

#include "Menus2Fixture.h"
#include "support/MenuShots.h"
#include "engine/core/GameObject.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "data/ConfigDataManager.h"
#include "modes/GameManager.h"
#include "modes/TournamentManager.h"
#include "modes/TowerManager.h"
#include "save/DataManager.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/TowerScreens.h"

namespace kestrix::test {
namespace {

// Pictures of the settings, tournament and tower screens at 16:9 and 4:3;
// KESTRIX_MENU_SHOTS=DIR keeps them as PNGs to look at.
class Menus2ShotTest : public Menus2Fixture {
protected:
    engine::Image Shot(const std::string& name) { return ScreenShots(*world, name); }
    static const uint8_t* PixelIn(const engine::Image& img, engine::GameObject* node, float inset) {
        return PixelInside(img, node, inset);
    }
};

TEST_F(Menus2ShotTest, SettingsAndRating) {
    BaseUIMenu* menu = CanvasManager::Push("SettingMenu");
    ASSERT_NE(menu, nullptr);
    Settle();
    ASSERT_TRUE(Press("MusicToggle"));  // one switch off among the on ones
    Press("CutsceneToggle");
    Step(8);
    engine::Image img = Shot("settings");
    const uint8_t* off = PixelIn(img, FindNode(menu->gameObject(), "MusicToggle"), 8);
    // The three channels are summed, so a limit of 90 means an average below 30 out of 255.
    EXPECT_LT(off[0] + off[1] + off[2], 90) << "an off switch is black";
    // VibrateToggle was not pressed, so it is the "on" sample beside the switched-off MusicToggle.
    const uint8_t* on = PixelIn(img, FindNode(menu->gameObject(), "VibrateToggle"), 8);
    EXPECT_GT(on[1], 120);
    EXPECT_LT(on[0], 60) << "an on switch is green";
    (void)DialogManager::Show(DialogIndex::RatingDialog);
    Step(8);
    (void)Shot("rating");
}

TEST_F(Menus2ShotTest, TournamentBracketAndResult) {
    GameManager::I()->gameDifficult = GameDifficult::HARD;
    const std::string player = ConfigDataManager::configFighter()->records.front().name;
    ASSERT_TRUE(TournamentManager::I()->JoinTournament(player));
    // Two wins take the field from sixteen fighters to eight to four, so the player stands in
    // round index 2, the third round.
    TournamentManager::I()->PlayerEndGame(true);
    TournamentManager::I()->PlayerEndGame(true);
    CanvasManager::Push("TournamentMainMenu");
    Settle();
    (void)Shot("bracket-round3");
    TournamentManager::I()->PlayerEndGame(true);
    TournamentManager::I()->PlayerEndGame(true);
    // The bracket menu is still open, so it is redrawn in place after the last two wins instead of
    // being pushed again.
    CanvasManager::RefreshMenu();
    Step(4);
    (void)Shot("bracket-champion");

    // The finished tournament is given up first so that the join below starts a new bracket.
    TournamentManager::I()->Surrender();
    ASSERT_TRUE(TournamentManager::I()->JoinTournament(player));
    GameManager* game = GameManager::I();
    game->gameMode = GameMode::TOURNAMENT;
    game->isWin = false;
    game->matchRewardOpen = true;
    CanvasManager::Push("TournamentRewardMenu");
    Settle();
    (void)Shot("tournament-lose");
}

TEST_F(Menus2ShotTest, TowerListDialogsAndResults) {
    TowerManager* tower = TowerManager::I();
    // Stages count from zero, so 3 puts the player at the stage labelled 4, with cleared rows
    // below it in the list.
    tower->mSaveGameData.CurrentTower = 3;
    auto* menu = dynamic_cast<TowerModeMainMenu*>(CanvasManager::Push("TowerModeMainMenu"));
    ASSERT_NE(menu, nullptr);
    Settle(40);
    (void)Shot("tower-list");
    (void)DialogManager::Show(DialogIndex::TowerCurrentStageInfoDialog);
    Step(8);
    (void)Shot("tower-current");
    DialogManager::Hide();
    TowerStageInfoDialogParams p;
    // The last stage has index MaxStage() - 1. The parameters are a local passed by address, and
    // the dialog is hidden again while they are still in scope.
    p.StageIndex = tower->MaxStage() - 1;
    (void)DialogManager::Show(DialogIndex::TowerStageInfoDialog, &p);
    Step(8);
    (void)Shot("tower-stage-last");
    DialogManager::Hide();

    GameManager* game = GameManager::I();
    game->gameMode = GameMode::TOWER;
    game->isWin = true;
    game->matchRewardOpen = true;
    tower->StartFightTower();
    while (!tower->CanClaimReward()) tower->DoneBattleEnemy(true);
    CanvasManager::Push("TowerRewardMenu", std::vector<std::any>{std::any(true)});
    Settle();
    DialogManager::Hide();  // the rating prompt of the first counted win
    (void)Shot("tower-win");
    CanvasManager::PopAllLayer(eUILayer::Menu);
    game->isWin = false;
    CanvasManager::Push("TowerRewardMenu", std::vector<std::any>{std::any(false)});
    Settle();
    (void)Shot("tower-lose");
}

}  // namespace
}  // namespace kestrix::test
