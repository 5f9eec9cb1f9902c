/*
 * Pauses a running fight through the PauseOverlay and checks what the PauseMenu holds and gives
 * back. One test compares the battle clock and state hash before and after stepping, with the
 * settings opened on top, then resumes; the other quits a tournament match from the pause and
 * repeats the exit. Both need Begin to have started the fight, since the overlay is looked up in
 * that world.
 */
#include <gtest/gtest.h>

#include "ResultFixture.h"
#include "battle/BattleHash.h"
#include "engine/core/Time.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "modes/MatchRewards.h"
#include "modes/TournamentManager.h"
#include "ui/PauseOverlay.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/PauseMenu.h"

namespace kestrix::test {
namespace {

class PauseMenuTest : public ResultFixture {
protected:
    // Returns the menu now holding the pause, or null. The checks are EXPECTs because gtest's
    // ASSERTs cannot be used in a function that returns a value; the null tests let it run on to
    // the return, and callers assert on the result.
    PauseMenu* Pause() {
        PauseOverlay* overlay = PauseOverlay::I();
        EXPECT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay != nullptr && overlay->RequestPause());
        EXPECT_FALSE(overlay != nullptr && overlay->isOpen()) << "the menus' pause menu, not the stand-in";
        return PauseMenu::Holding();
    }
    struct Frozen {
        double time;
        uint64_t hash;
        // Exact comparison of the double is right here: a stopped clock returns the very same
        // value, and any advance must count as movement.
        bool operator==(const Frozen&) const = default;
    };
    static Frozen Now() { return {engine::Time::timeAsDouble(), BattleStateHash()}; }
    static std::string ExitLabel(PauseMenu* menu) {
        return menu->ExitButton->gameObject()->GetComponentInChildren<engine::Text>(true)->text();
    }
};

TEST_F(PauseMenuTest, HoldsTheFightThroughItsSettingsAndGivesItBack) {
    BattleSetup setup;
    setup.mode = GameMode::VERSUS;
    Begin(setup);
    PauseMenu* menu = Pause();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(TopMenu(), "PauseMenu");
    EXPECT_EQ(ExitLabel(menu), "EXIT");
    EXPECT_FALSE(menu->HomeButton->gameObject()->activeSelf());
    EXPECT_TRUE(AdsManager::I()->ShouldShowBanner);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    // The frame that takes the pause may still settle a decision made before it; then nothing moves.
    Step(1);
    // Taken one frame after the pause; every later comparison until Resume is against this same
    // moment, so slow drift would add up and show.
    const Frozen at = Now();
    Step(60);
    EXPECT_TRUE(Now() == at) << "the fight moved under the pause";

    // Settings over it, and back: still frozen, the pause menu on top again.
    menu->SettingButton->onClick.Invoke();
    EXPECT_EQ(TopMenu(), "SettingMenu");
    Step(30);
    EXPECT_TRUE(Now() == at);
    // Pops only the settings; the pause menu underneath must be the same object, still holding the
    // fight.
    ASSERT_TRUE(CanvasManager::GetTopMenu(eUILayer::Menu)->Pop());
    EXPECT_EQ(TopMenu(), "PauseMenu");
    EXPECT_EQ(PauseMenu::Holding(), menu);
    Step(30);
    EXPECT_TRUE(Now() == at);

    menu->ResumeButton->onClick.Invoke();
    EXPECT_EQ(PauseMenu::Holding(), nullptr);
    EXPECT_EQ(TopMenu(), "EmptyMenu");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(AdsManager::I()->ShouldShowBanner);
    Step(30);
    // The clock has to pass the frozen moment, which shows that the fight runs again and not only
    // that the scale reads 1.
    EXPECT_GT(engine::Time::timeAsDouble(), at.time);

    // Close is Resume too; a second resume does nothing.
    menu = Pause();
    ASSERT_NE(menu, nullptr);
    menu->CloseButton->onClick.Invoke();
    menu->OnResume();
    EXPECT_EQ(TopMenu(), "EmptyMenu");
    // The repeated resume must not leave a Pause hold on the time scale, which would keep the next
    // fight frozen.
    EXPECT_FALSE(engine::Time::HoldsScale(engine::TimeScaleOwner::Pause));
}

TEST_F(PauseMenuTest, QuittingATournamentMatchLosesItOnce) {
    // Loaded ahead of Begin because the fighter's name is needed to build the callback that joins
    // the tournament.
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    const std::string fighter = ConfigDataManager::configFighter()->records[0].name;
    BattleSetup setup;
    setup.mode = GameMode::TOURNAMENT;
    setup.npc = -1;
    // A failed ASSERT in the lambda returns only from the lambda, so the test checks below that
    // the player really is in the tournament.
    Begin(setup, [&] { ASSERT_TRUE(TournamentManager::I()->JoinTournament(fighter)); });
    TournamentManager* tournament = TournamentManager::I();
    ASSERT_TRUE(tournament->IsPlayerAlive());
    PauseMenu* menu = Pause();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ExitLabel(menu), "QUIT TOURNAMENT");
    menu->ExitButton->onClick.Invoke();
    // Counted after the first exit, so the comparison further down measures only what the repeated
    // calls add.
    const size_t results = tournament->mSaveData.ResultList.size();
    EXPECT_FALSE(tournament->IsPlayerAlive());
    EXPECT_TRUE(Tracked("INTERSTITIAL Inter_Where=Exit_Game"));
    EXPECT_TRUE(CanvasManager::I()->OpenedUIStack[static_cast<size_t>(eUILayer::Menu)].empty());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    // A second press (or the key) on the way out records nothing more.
    menu->OnExit();
    MatchRewards::LeaveFromPause();
    EXPECT_EQ(tournament->mSaveData.ResultList.size(), results);
    Step(30);  // the loading overlay fades in, then the menu scene loads
    EXPECT_EQ(ActiveScene(), SceneIndex::MainScene);
}

}  // namespace
}  // namespace kestrix::test
