/*
 * Plays fights to a chosen end and checks the RewardMenu that follows: its texts and buttons, the
 * claim with or without a video, rebirth, and the offer after a trial fighter. Begin builds a
 * fresh world, Open finishes the fight and fetches the menu, and Press fires a button's click.
 * Videos run through the scripted service, where a test sets the outcome and then ends the video
 * itself. Payments are checked as differences from a balance read just before the press, so
 * starting balances do not matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "ResultFixture.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "modes/GameConfig.h"
#include "modes/MatchRewards.h"
#include "ui/menus/GenericDialogs.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/RewardMenu.h"

namespace kestrix::test {
namespace {

class RewardMenuTest : public ResultFixture {
protected:
    // Ends the fight with the given winner and returns the result menu on top. It needs a fight
    // started by Begin, and gives null when the fight did not finish or another menu is on top, so
    // callers check the pointer before using it.
    RewardMenu* Open(bool playerWins) {
        Finish(playerWins);
        // An ASSERT that fails inside Finish returns only from Finish; without this test the code
        // would go on to look for a menu that never came.
        if (HasFatalFailure()) return nullptr;
        // The end of the fight pushes the result menu itself.
        auto* menu = dynamic_cast<RewardMenu*>(CanvasManager::GetTopMenu(eUILayer::Menu));
        EXPECT_NE(menu, nullptr);
        Step(1);
        return menu;
    }
    static std::string Text(const engine::Ref<engine::Text>& t) { return t ? t->text() : "<none>"; }
    // Uses activeInHierarchy, so a button under a hidden parent counts as not shown even if it is
    // active itself.
    static bool Shown(const engine::Ref<engine::Button>& b) { return b && b->gameObject()->activeInHierarchy(); }
    // Fires the click handler directly, with no tap on the screen, so it does not check that the
    // button is visible or can be reached.
    static void Press(const engine::Ref<engine::Button>& b) {
        ASSERT_TRUE(b);
        b->onClick.Invoke();
    }
    static BattleSetup Setup(GameMode mode) {
        BattleSetup s;
        s.mode = mode;
        s.player = 0;
        s.npc = 1;
        return s;
    }
    /// The zeni the table gives the mode at EASY.
    static int Reward(GameMode mode) {
        // The row is found by an id made from difficulty and mode together, and is used without a
        // null test, so the tables must be loaded and hold that pair.
        return ConfigDataManager::configGameMode()
            ->GetRecord(GameManager::GetModeID(GameDifficult::EASY, mode))
            ->reward;
    }
};

TEST_F(RewardMenuTest, EachOutcomeShowsItsTitleAmountsAndButtons) {
    struct Case {
        const char* name;
        GameMode mode;
        bool playerWins;
        int survivalBeaten;  // survival: opponents already down when the player falls
        int rebirthsUsed;
        const char* title;
        std::string amount, bonus;
        bool claim, mainMenu, reborn;
        const char* event;
    };
    // Needed before the cases are built, since Reward reads the mode table while the array is
    // being filled.
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    const Case cases[] = {
        // Knocked out at once: a perfect win, the five-zeni bonus.
        {"win", GameMode::VERSUS, true, 0, 0, "YOU WIN", "x" + std::to_string(Reward(GameMode::VERSUS)), "x5", true,
         false, false, "WIN_MODE_VERSUS"},
        {"defeat", GameMode::ARCADE, false, 0, 0, "DEFEAT", "x0", "x0", false, true, true, "LOSE_MODE_ARCADE"},
        {"survival that earned", GameMode::SURVIVAL, false, 2, 0, "RESULT",
         "x" + std::to_string(2 * Reward(GameMode::SURVIVAL)), "x0", true, false, false, "LOSE_MODE_SURVIVAL"},
        {"survival that earned nothing", GameMode::SURVIVAL, false, 0, 0, "DEFEAT", "x0", "x0", false, true, true,
         "LOSE_MODE_SURVIVAL"},
        {"three rebirths used", GameMode::VERSUS, false, 0, 3, "DEFEAT", "x0", "x0", false, true, false,
         "LOSE_MODE_VERSUS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Begin(Setup(c.mode));
        // Begin reports failure through ASSERTs that leave only Begin itself, so the loop has to
        // stop here before it touches a battle that never started.
        if (HasFatalFailure()) return;
        // Only the count matters to the expected amount: two entries make the survival case expect
        // twice the mode's reward, while an empty list turns it into a plain defeat.
        GameManager::I()->arcadeLastEnemy.assign(static_cast<size_t>(c.survivalBeaten), 5);
        // Set before the fight ends, because the menu decides about its rebirth buttons from it:
        // at 3 both are gone, at 0 a defeat offers them.
        battle->RebornCounter = c.rebirthsUsed;
        RewardMenu* menu = Open(c.playerWins);
        if (menu == nullptr) return;
        EXPECT_EQ(Text(menu->TitleText), c.title);
        EXPECT_EQ(Text(menu->RewardAmountText), c.amount);
        EXPECT_EQ(Text(menu->BonusAmountText), c.bonus);
        EXPECT_EQ(Shown(menu->ClaimButton), c.claim);
        EXPECT_EQ(Shown(menu->MainMenuButton), c.mainMenu);
        EXPECT_EQ(Shown(menu->RebornDiamondButton), c.reborn);
        EXPECT_EQ(Shown(menu->RebornAdsButton), c.reborn);
        EXPECT_TRUE(Tracked(c.event));
        // Compared with playerWins instead of a plain true, so that a defeat must not have
        // reported the winner's interstitial.
        EXPECT_EQ(Tracked("INTERSTITIAL Inter_Where=Win_Battle"), c.playerWins);
        EXPECT_EQ(Text(menu->ZenieText), std::to_string(DataManager::I()->vire()));
    }
}

TEST_F(RewardMenuTest, TheVideoButtonIsGreyWhileNoVideoCanBeShown) {
    Begin(Setup(GameMode::VERSUS));
    RewardMenu* menu = Open(false);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->videoButtonGreyed());
    // Changed while the menu is already open: the grey state is expected to follow at once, with
    // no frame stepped in between.
    ads->SetVideoReady(true);
    EXPECT_FALSE(menu->videoButtonGreyed()) << "it follows the service's availability while shown";
    ads->SetVideoReady(false);
    EXPECT_TRUE(menu->videoButtonGreyed());
    // Pressed without a video it says so and the screen stays.
    Press(menu->RebornAdsButton);
    auto* message = dynamic_cast<MessageDialog*>(DialogManager::CurrentDialog());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(FindNode<engine::Text>(message->gameObject(), "MessageText")->text(),
              "Ads not available! Please come back later!");
    EXPECT_EQ(TopMenu(), "RewardMenu");
}

TEST_F(RewardMenuTest, ClaimPaysDoubleOnlyForAWatchedVideo) {
    using Outcome = ScriptedAdsProvider::VideoOutcome;
    struct Case {
        const char* name;
        Outcome outcome;
        int multiplier;
        int views;
    };
    for (const Case& c : {Case{"watched", Outcome::Watched, 2, 1}, Case{"cancelled", Outcome::Cancelled, 1, 0}}) {
        SCOPED_TRACE(c.name);
        Begin(Setup(GameMode::VERSUS));
        ads->SetVideoReady(true);
        RewardMenu* menu = Open(true);
        ASSERT_NE(menu, nullptr);
        // Reward and bonus are doubled together: 100 and 5 make 105, which pays 210 for a watched
        // video and 105 for a cancelled one.
        const int total = menu->mRewardAmount + menu->mRewardBonus;
        ASSERT_GT(total, 0);
        const int before = DataManager::I()->vire();
        const int viewsBefore = DataManager::I()->saveData.rewardVideoView;
        Press(menu->ClaimButton);
        auto* question = dynamic_cast<MessageWithOptionDialog*>(DialogManager::CurrentDialog());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(FindNode<engine::Text>(question->gameObject(), "MessageText")->text(),
                  "Watch ads to x2 your reward (" + std::to_string(total) + "x2 Vire)!!");
        EXPECT_EQ(DataManager::I()->vire(), before) << "nothing paid before the choice";
        // Accepts the video, which then stays open until FinishVideo, so the outcome can still be
        // set on the next line.
        question->optionButton->onClick.Invoke();
        ads->nextOutcome = c.outcome;
        ASSERT_TRUE(ads->FinishVideo());
        EXPECT_EQ(DataManager::I()->vire() - before, c.multiplier * total);
        // Only a video watched to the end counts as a view; the cancelled one pays the plain
        // reward and leaves the counter alone.
        EXPECT_EQ(DataManager::I()->saveData.rewardVideoView - viewsBefore, c.views);
        WaitForScene(SceneIndex::MainScene);
        EXPECT_EQ(ActiveScene(), SceneIndex::MainScene) << "the claim leaves the battle";
    }
}

TEST_F(RewardMenuTest, TheMatchIsPaidOnceHoweverTheClaimArrives) {
    // Two presses with no video to offer.
    Begin(Setup(GameMode::VERSUS));
    RewardMenu* menu = Open(true);
    ASSERT_NE(menu, nullptr);
    const int total = menu->mRewardAmount + menu->mRewardBonus;
    int before = DataManager::I()->vire();
    Press(menu->ClaimButton);
    Press(menu->ClaimButton);
    // Calls the handler itself as well, so the protection has to sit in the claim and not just in
    // the button.
    menu->OnClaim();
    EXPECT_EQ(DataManager::I()->vire() - before, total);

    // A service that calls the video's end twice, and the question's other button after it.
    Begin(Setup(GameMode::VERSUS));
    ads->SetVideoReady(true);
    menu = Open(true);
    ASSERT_NE(menu, nullptr);
    before = DataManager::I()->vire();
    const int viewsBefore = DataManager::I()->saveData.rewardVideoView;
    Press(menu->ClaimButton);
    auto* question = dynamic_cast<MessageWithOptionDialog*>(DialogManager::CurrentDialog());
    ASSERT_NE(question, nullptr);
    // Copied before the other button is pressed, since the dialog may be gone by the time this
    // callback is used.
    const DialogCallback claimInstead = question->OnBackButton;
    question->optionButton->onClick.Invoke();
    // Kept as a copy so that it can be called twice, even if the network drops its own callback
    // after the first call.
    const AdsNetwork::VideoEnd end = AdsNetwork::I()->mOnAdsVideoEnd;
    ASSERT_TRUE(end);
    end(AdsVideoEndError::None);
    end(AdsVideoEndError::None);
    claimInstead();
    // The total from the first fight still applies, as this one has the same mode and the same
    // kind of win. With 105 the result must be 210; a second video payment would give 420, and a
    // plain claim on top 315.
    EXPECT_EQ(DataManager::I()->vire() - before, 2 * total);
    EXPECT_EQ(DataManager::I()->saveData.rewardVideoView - viewsBefore, 1);
}

TEST_F(RewardMenuTest, RebirthForDiamondsGoesBackToTheFightOrSaysThereAreTooFew) {
    // Twelve diamonds are added so that the balance covers the price of five.
    Begin(Setup(GameMode::VERSUS), [] { DataManager::I()->AddDiamond(12); });
    RewardMenu* menu = Open(false);
    ASSERT_NE(menu, nullptr);
    // Read after the fight has ended and just before the press, so the difference of 5 is the
    // price of the rebirth alone.
    const int diamonds = DataManager::I()->diamond();
    Press(menu->RebornDiamondButton);
    EXPECT_EQ(DataManager::I()->diamond(), diamonds - 5);
    EXPECT_EQ(battle->RebornCounter, 1);
    EXPECT_EQ(TopMenu(), "EmptyMenu") << "the menu popped for the fight to go on";

    // Spends the whole balance, whatever the new record starts with, so that the rebirth cannot be
    // paid.
    Begin(Setup(GameMode::VERSUS), [] { (void)DataManager::I()->SpendDiamond(DataManager::I()->diamond()); });
    menu = Open(false);
    ASSERT_NE(menu, nullptr);
    Press(menu->RebornDiamondButton);
    auto* message = dynamic_cast<MessageDialog*>(DialogManager::CurrentDialog());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(FindNode<engine::Text>(message->gameObject(), "MessageText")->text(), "Don't have enought diamond!!");
    // A refused rebirth must not use up one of the limited tries, and the menu stays so the player
    // can choose again.
    EXPECT_EQ(battle->RebornCounter, 0);
    EXPECT_EQ(TopMenu(), "RewardMenu");
}

TEST_F(RewardMenuTest, AnUnwatchedRebirthVideoLeavesAsTheMainMenuButton) {
    Begin(Setup(GameMode::VERSUS));
    ads->SetVideoReady(true);
    RewardMenu* menu = Open(false);
    ASSERT_NE(menu, nullptr);
    // Unlike the claim, this takes the menu down before the video ends, so the cancelled video has
    // no menu to return to and has to leave the battle.
    Press(menu->RebornAdsButton);
    EXPECT_EQ(TopMenu(), "EmptyMenu") << "the menu is down while the video plays";
    ads->nextOutcome = ScriptedAdsProvider::VideoOutcome::Cancelled;
    ASSERT_TRUE(ads->FinishVideo());
    EXPECT_EQ(battle->RebornCounter, 0);
    EXPECT_TRUE(Tracked("INTERSTITIAL Inter_Where=Lose_Battle"));
    WaitForScene(SceneIndex::MainScene);
    EXPECT_EQ(ActiveScene(), SceneIndex::MainScene);
}

TEST_F(RewardMenuTest, ATrialFighterEndsWithItsOffer) {
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    const auto& fighters = ConfigDataManager::configFighter()->records;
    // Minus one means not found yet; it also makes the loop keep the first match of each kind.
    int byVideo = -1, byZeni = -1;
    for (size_t i = 0; i < fighters.size(); ++i) {
        const CurrencyType t = fighters[i].price_type;
        if (byVideo < 0 && t == CurrencyType::DIRECT_ADS) byVideo = static_cast<int>(i);
        // The price must be above zero, so a free fighter is passed over. With ZENIE at 0,
        // DIRECT_ADS, then ZENIE at 500, byVideo becomes 1 and byZeni 2.
        if (byZeni < 0 && t == CurrencyType::ZENIE && fighters[i].unlock_price > 0) byZeni = static_cast<int>(i);
    }
    // Has to be fatal: a leftover -1 cast to size_t would index far outside the fighter list.
    ASSERT_GE(byVideo, 0);
    ASSERT_GE(byZeni, 0);

    // One that cannot be bought: come back tomorrow.
    BattleSetup setup = Setup(GameMode::VERSUS);
    setup.player = byVideo;
    Begin(setup);
    // The offer is made for a fighter the player does not own, so the test stops here if the
    // record already has this one unlocked.
    ASSERT_FALSE(DataManager::I()->IsUnlockCharacter(fighters[static_cast<size_t>(byVideo)].name));
    ASSERT_NE(Open(false), nullptr);
    auto* message = dynamic_cast<MessageDialog*>(DialogManager::CurrentDialog());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(FindNode<engine::Text>(message->gameObject(), "MessageText")->text(),
              "Come back tomorrow for more trial fighters!");

    // One for zeni: the buying dialog is asked for (its screen comes with the selection screens).
    setup.player = byZeni;
    Begin(setup);
    ASSERT_NE(Open(false), nullptr);
    // Holds both when no dialog is up and when one of another kind is; it rules out just the "come
    // back tomorrow" message.
    EXPECT_EQ(dynamic_cast<MessageDialog*>(DialogManager::CurrentDialog()), nullptr);
    // An unlocked fighter is offered nothing.
    Begin(Setup(GameMode::VERSUS));
    // Setup plays fighter 0, which is the unlocked one here, so no dialog at all may be open.
    ASSERT_NE(Open(false), nullptr);
    EXPECT_EQ(DialogManager::CurrentDialog(), nullptr);
}

}  // namespace
}  // namespace kestrix::test
