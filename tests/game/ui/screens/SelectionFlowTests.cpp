/*
 * Plays the way from the mode menu through fighter selection, boosters and unlocking to the versus
 * screen, and checks what the player sees against what the game's singletons hold. Tests press
 * buttons by node name, then read the top menu or dialog, the texts, GameManager and the save
 * data. Videos are scripted: a test sets readiness and outcome first, presses its way to the
 * video, and the result arrives only when it calls FinishVideo. Singletons keep their state
 * between the rows of a table, so each loop sets again the values its row relies on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Clock.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "data/ConfigDataManager.h"
#include "modes/GameDataManager.h"
#include "modes/GameManager.h"
#include "modes/TournamentManager.h"
#include "save/DataManager.h"
#include "save/DateTimeHelper.h"
#include "services/AdsManager.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/BoosterDialog.h"
#include "ui/screens/MainMenu.h"
#include "ui/screens/PrepareFightMenu.h"
#include "ui/screens/SelectCharacterElement.h"
#include "ui/screens/SelectFighterMenu.h"
#include "ui/screens/SelectModeMenu.h"

namespace kestrix::test {
namespace {

// Expected names, prices and counts are read from the loaded roster, so most checks follow the
// tables when these change.
class SelectionFlowTest : public ScreenFixture {
protected:
    const std::vector<ConfigFighterRecord>& Roster() { return ConfigDataManager::configFighter()->records; }
    // Searches in roster order and returns the index, which is also the fighter's index in the
    // menus, or -1 when no record fits. A price of 0 does not count, so the fighter found is one
    // that really has to be paid for.
    int FirstOf(CurrencyType type) {
        for (size_t i = 0; i < Roster().size(); ++i)
            if (Roster()[i].price_type == type && Roster()[i].unlock_price > 0) return static_cast<int>(i);
        return -1;
    }
    // Takes a single step instead of settling, enough for the cells to be pressed. The result is
    // null when the pushed menu is not a SelectFighterMenu, which callers assert on.
    SelectFighterMenu* OpenSelection(GameMode mode) {
        auto* menu = dynamic_cast<SelectFighterMenu*>(CanvasManager::Push("SelectFighterMenu", mode));
        Step();
        return menu;
    }
    // The number is the roster index: Cell(1) gives "SelectCharacterElementPrefab_1", the cell of
    // Roster()[1].
    static std::string Cell(int id) { return "SelectCharacterElementPrefab_" + std::to_string(id); }
};

TEST_F(SelectionFlowTest, ModeMenuContinueOpensTheMenuOfTheMode) {
    struct Case {
        const char* name;
        const char* modeButton;
        bool tournamentRunning;
        std::string expected;
        // Compared with GameManager in every row, and with the menu's own mode only in rows that
        // end on the selection screen.
        GameMode selectionMode;
    };
    const Case cases[] = {
        {"versus", "VersusButton", false, "SelectFighterMenu", GameMode::VERSUS},
        {"arcade", "ArcadeButton", false, "SelectFighterMenu", GameMode::ARCADE},
        {"training", "TrainingButton", false, "SelectFighterMenu", GameMode::TRANING},
        {"tower", "TowerButton", false, "TowerModeMainMenu", GameMode::TOWER},
        {"tournament, none running", "TournamentButton", false, "SelectFighterMenu", GameMode::TOURNAMENT},
        {"tournament running", "TournamentButton", true, "TournamentMainMenu", GameMode::TOURNAMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops a bracket left by an earlier row or test, so that only the row's own flag decides
        // whether a tournament is running.
        TournamentManager::I()->Surrender();
        if (c.tournamentRunning) {
            // The bracket has to be joined at the difficulty the mode menu starts with; otherwise
            // Continue would ask about a reset instead of opening the tournament menu.
            GameManager::I()->gameDifficult = GameDifficult::EASY;
            ASSERT_TRUE(TournamentManager::I()->JoinTournament(Roster()[0].name));
        }
        CanvasManager::PopAllLayer(eUILayer::Menu);
        CanvasManager::Push("SelectModeMenu");
        // The navigation overlay has to be gone before the next press, here and after Continue.
        Settle();
        ASSERT_TRUE(Press(c.modeButton));
        ASSERT_TRUE(Press("ContinueButton"));
        Settle();
        EXPECT_EQ(TopMenuName(), c.expected);
        EXPECT_EQ(GameManager::I()->gameMode, c.selectionMode);
        // The cast is null for TowerModeMainMenu and TournamentMainMenu, and the check is skipped
        // for them.
        if (auto* selection = dynamic_cast<SelectFighterMenu*>(TopMenu())) {
            EXPECT_EQ(selection->mCurrentMode, c.selectionMode);
        }
    }
    // Back goes home, the menus under it gone.
    CanvasManager::PopAllLayer(eUILayer::Menu);
    // Pushed onto an empty layer, so Back cannot merely uncover MainMenu; it has to open it.
    CanvasManager::Push("SelectModeMenu");
    Settle();
    ASSERT_TRUE(Press("BackButton"));
    Settle();
    EXPECT_EQ(OpenMenus(), std::vector<std::string>{"MainMenu"});
}

// Both answers are tried on one bracket: No must leave everything in place so that the same
// question can come again, and Yes must end the tournament and go on to choosing a fighter.
TEST_F(SelectionFlowTest, ATournamentAtAnotherDifficultyIsResetOnlyWhenThePlayerSaysYes) {
    GameManager::I()->gameDifficult = GameDifficult::EASY;
    ASSERT_TRUE(TournamentManager::I()->JoinTournament(Roster()[0].name));
    auto* mode = dynamic_cast<SelectModeMenu*>(CanvasManager::Push("SelectModeMenu"));
    ASSERT_NE(mode, nullptr);
    Settle();
    ASSERT_TRUE(Press("TournamentButton"));
    ASSERT_TRUE(Press("DifficultyButton"));  // MEDIUM, the bracket is EASY
    ASSERT_TRUE(Press("ContinueButton"));
    ASSERT_NE(TopDialog(), nullptr);
    EXPECT_EQ(TopDialogMessage(), "You have change Tournament difficult!!. Do you want to reset Tournament!!");
    // The mode menu has a button of this name too. With the dialog open the press answers the
    // dialog, which the unchanged top menu below confirms.
    ASSERT_TRUE(Press("BackButton"));  // No
    Settle();
    EXPECT_EQ(TopMenuName(), "SelectModeMenu");
    EXPECT_TRUE(TournamentManager::I()->IsOnTournament());

    // The difficulty is not pressed again: No keeps MEDIUM chosen in the menu, so Continue runs
    // into the same mismatch with the EASY bracket.
    ASSERT_TRUE(Press("ContinueButton"));
    ASSERT_TRUE(Press("OptionButton"));  // Yes
    Settle();
    EXPECT_FALSE(TournamentManager::I()->IsOnTournament());
    EXPECT_EQ(TopMenuName(), "SelectFighterMenu");
    EXPECT_EQ(GameManager::I()->gameDifficult, GameDifficult::MEDIUM);
}

// One menu serves both choices, and mIsPlayerSelect tells which one is being made. It decides
// which of ChooseButton and FightButton is shown, which cells can be pressed and what Back does.
TEST_F(SelectionFlowTest, VersusChoosesThePlayerThenTheOpponentAndBackReturnsToThePlayer) {
    SelectFighterMenu* menu = OpenSelection(GameMode::VERSUS);
    ASSERT_NE(menu, nullptr);
    engine::GameObject* root = menu->gameObject();
    EXPECT_TRUE(Shown(root, "NPCImage"));
    ASSERT_TRUE(Press(Cell(1)));
    EXPECT_EQ(menu->mCurrentFighterUI->FighterIndex(), 1);
    EXPECT_TRUE(Shown(root, "ChooseButton"));
    EXPECT_FALSE(Shown(root, "FightButton"));
    EXPECT_EQ(TextOf(root, "PlayerNameText"), Roster()[1].display_name);

    ASSERT_TRUE(Press("ChooseButton"));
    EXPECT_EQ(GameManager::I()->player, 1);
    EXPECT_FALSE(menu->mIsPlayerSelect);
    // Kept for the whole test, since the same cell must be locked now and freed again after Back.
    SelectCharacterElement* one = menu->ElementOf(1);
    EXPECT_FALSE(one->interactable()) << "the player's fighter cannot be the opponent too";
    EXPECT_TRUE(one->greyed());
    EXPECT_EQ(menu->mCurrentFighterUI->FighterIndex(), 2) << "fighter 2 preselected after fighter 1";
    EXPECT_EQ(TextOf(root, "NPCNameText"), Roster()[2].display_name);
    EXPECT_FALSE(Shown(root, "ChooseButton"));
    EXPECT_TRUE(Shown(root, "FightButton"));
    // Press reports failure for a cell that is not interactable, so the taken fighter cannot be
    // reached by a press either.
    EXPECT_FALSE(Press(Cell(1)));

    ASSERT_TRUE(Press("BackButton"));
    Settle();
    EXPECT_EQ(TopMenuName(), "SelectFighterMenu") << "Back while choosing the opponent stays";
    EXPECT_TRUE(menu->mIsPlayerSelect);
    EXPECT_EQ(menu->mCurrentFighterUI->FighterIndex(), 1);
    EXPECT_TRUE(one->interactable());
    EXPECT_FALSE(one->greyed());

    // Then the opponent again, and Fight opens the boosters with both chosen.
    ASSERT_TRUE(Press("ChooseButton"));
    // Any cell but 1 would do; 0 differs from the preselected 2, so the check on npc shows that
    // the press counted and not the preselection.
    ASSERT_TRUE(Press(Cell(0)));
    ASSERT_TRUE(Press("FightButton"));
    EXPECT_EQ(GameManager::I()->npc, 0);
    ASSERT_NE(TopDialog(), nullptr);
    EXPECT_EQ(TopDialog()->dialogID, DialogIndex::BoosterDialog);

    // Back while choosing the player leaves the menu.
    DialogManager::Hide();
    // Two presses are needed: the menu is still at the opponent's choice, so the first returns to
    // the player's and only the second leaves.
    ASSERT_TRUE(Press("BackButton"));
    ASSERT_TRUE(Press("BackButton"));
    Settle();
    EXPECT_NE(TopMenuName(), "SelectFighterMenu");
}

// A locked fighter may be tried in versus after a video. Closing the video early still grants the
// trial, while having no video to show does not.
TEST_F(SelectionFlowTest, ATrialTakesAVideoWhateverItsEndAndNoneWhenNoVideoCanBeShown) {
    const int zeni = FirstOf(CurrencyType::ZENIE);
    ASSERT_GE(zeni, 0);
    // Both conditions are needed for TrialButton to appear: the fighter is still locked and
    // today's trial is not used up.
    ASSERT_FALSE(DataManager::I()->IsUnlockCharacter(Roster()[static_cast<size_t>(zeni)].name));
    ASSERT_TRUE(GameDataManager::I()->IsTrialAvailable());
    using Outcome = ScriptedAdsProvider::VideoOutcome;
    struct Case {
        const char* name;
        // When this is false no video is played, and the outcome beside it has no effect.
        bool videoReady;
        Outcome outcome;
        bool choosesThePlayer;
    };
    const Case cases[] = {
        {"watched", true, Outcome::Watched, true},
        {"closed early", true, Outcome::Cancelled, true},
        {"no video", false, Outcome::Watched, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row opens the selection anew, and the question must come again even after a row
        // whose video was seen: the grant lasts for one visit only.
        CanvasManager::PopAllLayer(eUILayer::Menu);
        SelectFighterMenu* menu = OpenSelection(GameMode::VERSUS);
        ASSERT_NE(menu, nullptr);
        ads->SetVideoReady(c.videoReady);
        ads->nextOutcome = c.outcome;
        ASSERT_TRUE(Press(Cell(zeni)));
        // Holds in the later rows too, so choosing a fighter on trial does not by itself use up
        // the day's trial.
        EXPECT_TRUE(menu->ElementOf(zeni)->CanTrial());
        EXPECT_TRUE(Shown(menu->gameObject(), "TrialButton"));
        EXPECT_FALSE(Shown(menu->gameObject(), "ChooseButton"));
        ASSERT_TRUE(Press("TrialButton"));
        EXPECT_EQ(TopDialogMessage(), "Watch ads video to try fighter!!\nYou can try fighter once per day!");
        ASSERT_TRUE(Press("OptionButton"));
        if (c.videoReady) {
            // Ends the video with the outcome set above; the menu moves on to the opponent only
            // after this call.
            ASSERT_TRUE(ads->FinishVideo());
            EXPECT_EQ(TopDialog(), nullptr);
        } else {
            EXPECT_EQ(TopDialogMessage(), "Ads not available! Please come back later!");
            ASSERT_TRUE(Press("OkButton"));
        }
        // The last row expects false after two rows that ended with true, so the flag must not
        // carry over from an earlier visit.
        EXPECT_EQ(GameManager::I()->HaveViewAdsTrial, c.choosesThePlayer);
        EXPECT_EQ(!menu->mIsPlayerSelect, c.choosesThePlayer);
        if (c.choosesThePlayer) {
            EXPECT_EQ(GameManager::I()->player, zeni);
            // Back to the player's choice: the watched video still stands for this visit.
            ASSERT_TRUE(Press("BackButton"));
            ASSERT_TRUE(Press("TrialButton"));
            EXPECT_EQ(TopDialog(), nullptr) << "no second question";
            EXPECT_FALSE(menu->mIsPlayerSelect);
        }
    }
}

// Arcade has no opponent to choose and offers no trial, so pressing a locked cell leads to the way
// that fighter is unlocked: the buy dialog for one sold for zeni, the casino for one won there.
TEST_F(SelectionFlowTest, ModesWithoutTrialsSendALockedFighterToItsUnlock) {
    const int zeni = FirstOf(CurrencyType::ZENIE);
    SelectFighterMenu* menu = OpenSelection(GameMode::ARCADE);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(Shown(menu->gameObject(), "NPCImage"));
    // With a single choice to make, FightButton is there from the start and takes the place
    // ChooseButton has in versus.
    EXPECT_TRUE(Shown(menu->gameObject(), "FightButton"));
    ASSERT_TRUE(Press(Cell(zeni)));
    ASSERT_NE(TopDialog(), nullptr);
    EXPECT_EQ(TopDialog()->dialogID, DialogIndex::BuyFighterDialog);
    // The press only opens the dialog; the locked fighter must not become the chosen one.
    EXPECT_NE(menu->mCurrentFighterUI->FighterIndex(), zeni);
    DialogManager::Hide();

    // FirstOf also asks for a price above 0, while this search goes by the currency alone. Without
    // a break it ends on the last such fighter in the roster.
    int casino = -1;
    for (size_t i = 0; i < Roster().size(); ++i)
        if (Roster()[i].price_type == CurrencyType::CASINO) casino = static_cast<int>(i);
    ASSERT_GE(casino, 0);
    ASSERT_TRUE(Press(Cell(casino)));
    EXPECT_EQ(TopDialogMessage(), Roster()[static_cast<size_t>(casino)].display_name + " only unlock in Lucky Spin!!");
    ASSERT_TRUE(Press("OptionButton"));
    Settle();
    EXPECT_EQ(TopMenuName(), "CasinoMenu");
}

// Pressing a booster only marks it; the stock is taken on Next. Arcade goes from 2 to 1 and sets
// BoostHp, while training starts the match with the stock still at 2 and the flag off.
TEST_F(SelectionFlowTest, BoosterNextTakesTheChosenStockSetsItsFlagAndStartsTheMatch) {
    GameSaveData& save = DataManager::I()->saveData;
    struct Case {
        GameMode mode;
        int hpAfter;
        bool flag;
    };
    for (const Case& c : {Case{GameMode::ARCADE, 1, true}, Case{GameMode::TRANING, 2, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Written again for every row, because the arcade row leaves 1 behind and the button texts
        // below expect 2.
        save.boostHp = 2;
        save.boostPower = 0;
        GameManager* game = GameManager::I();
        game->gameMode = c.mode;
        // Cleared first, so that finding it true after Next can only come from this start of the
        // match.
        game->matchRewardOpen = false;
        game->BoostKi = true;  // left from an earlier match
        auto* dialog = dynamic_cast<BoosterDialog*>(DialogManager::Show(DialogIndex::BoosterDialog));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(TextOf(dialog->gameObject(), "BoosterRemainText1"), "Remain: 2");
        EXPECT_EQ(TextOf(dialog->gameObject(), "BoosterButton1"), "USE");
        // Button 0 belongs to boostPower, which is 0 here, so it offers a video where button 1,
        // with stock, offers USE.
        EXPECT_EQ(TextOf(dialog->gameObject(), "BoosterButton0"), "WATCH ADS\nFor Free Booster");
        ASSERT_TRUE(Press("BoosterButton1"));
        EXPECT_EQ(TextOf(dialog->gameObject(), "BoosterButton1"), "USED");
        ASSERT_TRUE(Press("NextButton"));
        EXPECT_EQ(save.boostHp, c.hpAfter);
        EXPECT_EQ(game->BoostHp, c.flag);
        // Next has to write every flag, not just set the chosen one, or the value left above would
        // leak into this fight.
        EXPECT_FALSE(game->BoostKi);
        EXPECT_FALSE(game->BoostPower);
        EXPECT_TRUE(game->matchRewardOpen) << "OnPlay started the match";
        EXPECT_EQ(TopDialog(), nullptr);
        Settle();  // the navigation to the versus screen ends before the next case
    }
}

// Unlike a fighter's trial, a booster is granted only for a video watched to its end. The stock
// goes from 0 to 1 with the video and back to 0 on Next, which turns it into the flag for the
// fight.
TEST_F(SelectionFlowTest, AnEmptyBoosterIsPaidOnlyByAWatchedVideo) {
    GameSaveData& save = DataManager::I()->saveData;
    save.boostPower = 0;
    GameManager::I()->gameMode = GameMode::VERSUS;
    auto* dialog = dynamic_cast<BoosterDialog*>(DialogManager::Show(DialogIndex::BoosterDialog));
    ASSERT_NE(dialog, nullptr);
    ads->SetVideoReady(true);
    ads->nextOutcome = ScriptedAdsProvider::VideoOutcome::Cancelled;
    ASSERT_TRUE(Press("BoosterButton0"));
    EXPECT_EQ(TopDialogMessage(), "Watch ads to boost 30% DMG for 1 matchs!!");
    ASSERT_TRUE(Press("OptionButton"));
    ASSERT_TRUE(ads->FinishVideo());
    // After the cancelled video neither the stock nor the mark has moved, and the button can be
    // pressed again.
    EXPECT_EQ(save.boostPower, 0);
    EXPECT_FALSE(dialog->mUsed[0]);

    ads->nextOutcome = ScriptedAdsProvider::VideoOutcome::Watched;
    ASSERT_TRUE(Press("BoosterButton0"));
    ASSERT_TRUE(Press("OptionButton"));
    ASSERT_TRUE(ads->FinishVideo());
    EXPECT_EQ(save.boostPower, 1);
    // The watched booster is marked at once; no second press on the button is needed before Next.
    EXPECT_TRUE(dialog->mUsed[0]);
    EXPECT_EQ(TextOf(dialog->gameObject(), "BoosterButton0"), "USED");
    ASSERT_TRUE(Press("NextButton"));
    EXPECT_EQ(save.boostPower, 0);
    EXPECT_TRUE(GameManager::I()->BoostPower) << "the booster watched for is used in the coming fight";
}

// Tries both sides of the limit: one zeni short and exactly the price. For a price of 1000 that is
// 999, which changes nothing, and 1000, which unlocks the fighter and leaves 0.
TEST_F(SelectionFlowTest, BuyingAZeniFighterNeedsTheWholePrice) {
    const int zeni = FirstOf(CurrencyType::ZENIE);
    const ConfigFighterRecord& r = Roster()[static_cast<size_t>(zeni)];
    DataManager* data = DataManager::I();
    // The short balance has to come first: the purchase lasts beyond its row, so after it the
    // fighter could no longer be found locked.
    for (int balance : {r.unlock_price - 1, r.unlock_price}) {
        SCOPED_TRACE(balance);
        data->saveData.vire = balance;
        BuyFighterDialogParams p;
        p.FighterIndex = zeni;
        BaseDialog* dialog = DialogManager::Show(DialogIndex::BuyFighterDialog, &p);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(TextOf(dialog->gameObject(), "PriceText"), std::to_string(r.unlock_price));
        EXPECT_TRUE(Shown(dialog->gameObject(), "CoinImage"));
        EXPECT_FALSE(Shown(dialog->gameObject(), "DiamondImage"));
        ASSERT_TRUE(Press("BuyButton"));
        const bool enough = balance >= r.unlock_price;
        EXPECT_EQ(data->IsUnlockCharacter(r.name), enough);
        EXPECT_EQ(data->vire(), enough ? 0 : balance);
        if (enough) {
            EXPECT_EQ(TopDialogMessage(), "You have unlocked " + r.name + "!");
        } else {
            // Comparing the pointer shows that the buy dialog itself is still on top and that no
            // message has covered it.
            EXPECT_EQ(TopDialog(), dialog) << "too few zeni: nothing happens";
        }
        // Closes whichever dialog the row ended on, the message or the buy dialog, before the next
        // one is shown.
        DialogManager::Hide();
    }
}

// For this currency unlock_price is a number of videos, not an amount of money. The count starts
// at 0, stays there after a cancelled video and reaches 1 after a watched one.
TEST_F(SelectionFlowTest, AVideoFighterCountsOnlyWatchedVideosInTheBuyDialog) {
    const int video = FirstOf(CurrencyType::DIRECT_ADS);
    const ConfigFighterRecord& r = Roster()[static_cast<size_t>(video)];
    BuyFighterDialogParams p;
    p.FighterIndex = video;
    BaseDialog* dialog = DialogManager::Show(DialogIndex::BuyFighterDialog, &p);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog->gameObject(), "PriceText"),
              "View 0/" + std::to_string(r.unlock_price) + " Ads\nto unlock");
    EXPECT_TRUE(Shown(dialog->gameObject(), "AdsText"));
    EXPECT_FALSE(Shown(dialog->gameObject(), "CoinImage"));
    ads->SetVideoReady(true);
    ads->nextOutcome = ScriptedAdsProvider::VideoOutcome::Cancelled;
    ASSERT_TRUE(Press("BuyButton"));
    EXPECT_EQ(TopDialogMessage(), "Watch ads to unlock fighter!!");
    ASSERT_TRUE(Press("OptionButton"));
    ASSERT_TRUE(ads->FinishVideo());
    ads->nextOutcome = ScriptedAdsProvider::VideoOutcome::Watched;
    // The dialog is shown anew for each video, and the last showing is only there to read the
    // count. It would say 2 if the cancelled video had been counted.
    dialog = DialogManager::Show(DialogIndex::BuyFighterDialog, &p);
    ASSERT_TRUE(Press("BuyButton"));
    ASSERT_TRUE(Press("OptionButton"));
    ASSERT_TRUE(ads->FinishVideo());
    dialog = DialogManager::Show(DialogIndex::BuyFighterDialog, &p);
    EXPECT_EQ(TextOf(dialog->gameObject(), "PriceText"),
              "View 1/" + std::to_string(r.unlock_price) + " Ads\nto unlock");
}

// The total is the size of the roster, whatever currency a fighter costs. The unlock is made from
// the card with the menu open, and the title must follow without the menu being opened again.
TEST_F(SelectionFlowTest, CollectionTitleCountsEveryRecordAndFollowsAnUnlock) {
    DataManager* data = DataManager::I();
    BaseUIMenu* menu = CanvasManager::Push("CollectionMenu");
    ASSERT_NE(menu, nullptr);
    Step();
    const int unlocked = data->GetNumUnlockedCharacter();
    const std::string total = std::to_string(Roster().size());
    EXPECT_EQ(TextOf(menu->gameObject(), "TitleText"), "CHARACTER: " + std::to_string(unlocked) + "/" + total);
    const int zeni = FirstOf(CurrencyType::ZENIE);
    // Exactly the price, the smallest balance that buys the fighter.
    data->saveData.vire = Roster()[static_cast<size_t>(zeni)].unlock_price;
    engine::GameObject* card = FindNode(menu->gameObject(), "FighterCollectionElementPrefab_" + std::to_string(zeni));
    ASSERT_NE(card, nullptr);
    engine::EventSystem* events = engine::EventSystem::Current();
    // The button is looked up under this card and pressed through the selection, so that it is
    // surely this fighter's button and not one of the same name on another card.
    events->SetSelected(FindNode(card, "UnlockButton"));
    ASSERT_TRUE(events->Submit());
    EXPECT_EQ(TopDialogMessage(), "You have unlocked a new warrior!!");
    EXPECT_EQ(TextOf(menu->gameObject(), "TitleText"), "CHARACTER: " + std::to_string(unlocked + 1) + "/" + total);
    EXPECT_TRUE(Shown(card, "UnlockedText"));
    EXPECT_FALSE(Shown(card, "UnlockButton"));
}

}  // namespace
}  // namespace kestrix::test

namespace kestrix::test {
namespace {

// Puts the countdown on a clock that moves only when the test moves it, stops one second short of
// the free spin and then counts the frames until the text changes.
TEST_F(SelectionFlowTest, TheLuckySpinCountdownReachesTheFreeSpin) {
    auto clock = std::make_shared<engine::FixedClock>(int64_t{1'800'000'000} * 1'000'000, 3600);
    // Must be in place before the time of the last spin is stored, so that both ends of the
    // countdown come from the same clock.
    engine::ScopedClock scoped(clock);
    DataManager::I()->saveData.lastFreeCasino = DateTimeHelper::GetTimeNow();
    // Leaves exactly one second of the cooldown, which the menu must show as 00:00:01.
    clock->AdvanceSeconds(GameConfig::CASINO_TIME_COOLDOWN - 1);
    BaseUIMenu* main = CanvasManager::Push("MainMenu");
    ASSERT_NE(main, nullptr);
    Step();
    EXPECT_EQ(TextOf(main->gameObject(), "CasinoText"), "00:00:01");
    EXPECT_FALSE(Shown(main->gameObject(), "CasinoNotify"));
    int frames = 0;
    // Clock and world advance together by one frame each time. The bound of 120 frames ends the
    // loop should the text never change; the upper check below then fails.
    while (TextOf(main->gameObject(), "CasinoText") != "FREE SPIN" && frames < 120) {
        clock->AdvanceSeconds(kFrame);
        Step();
        ++frames;
    }
    // One second is 30 frames; up to 3 more are allowed for the menu to notice and redraw.
    EXPECT_GE(frames, 30) << "the last second is shown for a second";
    EXPECT_LE(frames, 33) << "and FREE SPIN comes about a second later";
    EXPECT_TRUE(Shown(main->gameObject(), "CasinoNotify"));

    // A spin long ago: free at once.
    DataManager::I()->saveData.lastFreeCasino = DateTimeHelper::GetTimeNow().AddYears(-1);
    CanvasManager::PopAllLayer(eUILayer::Menu);
    main = CanvasManager::Push("MainMenu");
    // There is no step after the push, so the text has to be right from the moment the menu opens.
    EXPECT_EQ(TextOf(main->gameObject(), "CasinoText"), "FREE SPIN");
    // The sum is 12307 seconds: 3 hours take 10800, and the remaining 1507 are 25 minutes and 7
    // seconds, each part padded to two digits.
    EXPECT_EQ(MainMenu::FormatCountdown(3 * 3600 + 25 * 60 + 7), "03:25:07");
}

}  // namespace
}  // namespace kestrix::test

namespace kestrix::test {
namespace {

// Goes down from the chosen cell until the selection leaves the grid, remembering the last cell
// passed. The scroll view must have moved along, and the last cell must still react to a confirm.
TEST_F(SelectionFlowTest, TheWholeGridIsReachedWithTheDpadAndScrollsAlong) {
    SelectFighterMenu* menu = OpenSelection(GameMode::VERSUS);
    ASSERT_NE(menu, nullptr);
    Step(2);
    engine::EventSystem* events = engine::EventSystem::Current();
    ASSERT_NE(events->selected(), nullptr);
    EXPECT_EQ(events->selected(), menu->mCurrentFighterUI->gameObject()) << "the selection starts on the chosen cell";
    auto* scroll = FindNode<engine::ScrollView>(menu->gameObject(), "CharacterScroll");
    ASSERT_NE(scroll, nullptr);
    // The value falls as the view moves down, so the check below asks for a drop of more than half
    // the range.
    const float top = scroll->normalizedPosition().y;
    // Cells are direct children of CharacterContent, so the parent's name is enough to tell them
    // from the buttons below.
    auto inGrid = [](engine::GameObject* go) {
        return go != nullptr && go->transform()->parent()->gameObject()->name() == "CharacterContent";
    };
    engine::GameObject* lastCell = nullptr;
    // Stops at the first of three things: 12 moves made, no neighbour further down, or a selection
    // outside the grid.
    for (int i = 0; i < 12 && events->Navigate(engine::MoveDirection::Down); ++i) {
        // Gives the view a few frames to follow before the next move.
        Step(4);
        if (!inGrid(events->selected())) break;
        lastCell = events->selected();
    }
    ASSERT_NE(lastCell, nullptr);
    EXPECT_EQ(events->selected()->name(), "ChooseButton") << "below the grid: the buttons";
    EXPECT_LT(scroll->normalizedPosition().y, top - 0.5f) << "the view followed the selection down";
    // The loop ended on ChooseButton, so the last cell has to be selected again before it can be
    // confirmed.
    events->SetSelected(lastCell);
    ASSERT_TRUE(events->Submit());
    EXPECT_NE(TopDialog(), nullptr) << "the last rows are locked fighters: their unlock opens";
}

}  // namespace
}  // namespace kestrix::test

namespace kestrix::test {
namespace {

// The versus screen is covered by the battle's blank menu when it enters the battle, and the menu
// scene's load closes the whole layer with it still covered: its next showing is a new fight.
TEST_F(SelectionFlowTest, TheVersusScreenEntersTheBattleOnEveryShowing) {
    // The length of the whole sequence, taken from the menu's own constants so that the test
    // follows when these are changed.
    constexpr float kSequence =
        PrepareFightMenu::kSlideSeconds + PrepareFightMenu::kBetweenSeconds + PrepareFightMenu::kHoldSeconds;
    GameManager::I()->player = 0;
    GameManager::I()->npc = 1;
    GlobalGUI::I()->loadBattle = nullptr;  // no battle scene here: the blank menu is pushed at once
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        auto* prepare = dynamic_cast<PrepareFightMenu*>(CanvasManager::Push("PrepareFightMenu"));
        ASSERT_NE(prepare, nullptr);
        // On the second pass this fails if the flag of the first showing has survived.
        EXPECT_FALSE(prepare->enteredBattle()) << "a new showing starts its sequence";
        // Seconds become frames at 30 a second, with 10 to spare: a sequence of 2 s would give 70
        // steps.
        Step(static_cast<int>(kSequence * 30.0f) + 10);
        EXPECT_TRUE(prepare->enteredBattle());
        ASSERT_EQ(TopMenuName(), "EmptyMenu");
        ASSERT_FALSE(prepare->gameObject()->activeSelf()) << "covered by the battle's menu";
        CanvasManager::PopAllLayer(eUILayer::Menu);  // back to the menu scene
        // Closing the layer must reset the menu even though it was covered and not on top at that
        // moment.
        EXPECT_FALSE(prepare->enteredBattle());
    }
}

}  // namespace
}  // namespace kestrix::test
