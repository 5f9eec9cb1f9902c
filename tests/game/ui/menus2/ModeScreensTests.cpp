/*
 * Checks the tournament and tower menus against the managers behind them, covering what is shown,
 * what a press does and what is still there after a restart. Helpers turn a menu into plain
 * values, a Row for a tower line or lists of strings for the bracket, so one comparison covers a
 * whole screen and a failure prints readably. Tests set up manager state first, open the menu, let
 * it settle and then read or press it. Menu and dialog pointers belong to one run, so after
 * Restart a menu is opened afresh and managers are fetched again through I().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <ostream>
#include <string>
#include <vector>

#include "Menus2Fixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "data/ConfigDataManager.h"
#include "modes/GameManager.h"
#include "modes/MatchRewards.h"
#include "modes/TournamentManager.h"
#include "modes/TowerManager.h"
#include "save/DataManager.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/TournamentScreens.h"
#include "ui/screens/TowerScreens.h"

namespace kestrix::test {
namespace {

// The visible state of one tower row. Gathering it into a value lets a single EXPECT_EQ catch an
// unexpected button or image as well as a wrong label.
struct Row {
    bool shown;
    std::string text;
    std::string button;  // "" when hidden
    bool cleared;
    bool portrait;
    bool operator==(const Row&) const = default;
};

// Lets a failed comparison print both rows in words instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << (r.shown ? "shown " : "hidden ") << '"' << r.text << "\" [" << r.button << "]"
              << (r.cleared ? " cleared" : "") << (r.portrait ? " portrait" : "");
}

class ModeScreensTest : public Menus2Fixture {
protected:
    static Row RowAt(const TowerModeMainMenu& menu, int i) {
        engine::GameObject* go = menu.mStageUIs[static_cast<size_t>(i)]->gameObject();
        // A hidden row yields a blank Row without its children being read, so text left in an
        // inactive row cannot affect a comparison.
        if (!go->activeSelf()) return {false, "", "", false, false};
        const bool button = Shown(go, "FightButton");
        return {true, TextOf(go, "StageText"), button ? TextOf(go, "FightButton") : "", Shown(go, "ClearedImage"),
                Shown(go, "EnemyImage")};
    }
    // Presses a row the way a key or pad would, by selecting its button and submitting. It returns
    // false when the button is absent, hidden or not interactable, so ASSERT_TRUE on it also
    // proves that the player could reach the button.
    static bool PressRow(const TowerModeMainMenu& menu, int i) {
        engine::Button* b = menu.mStageUIs[static_cast<size_t>(i)]->FightButton.Get();
        if (b == nullptr || !b->gameObject()->activeInHierarchy() || !b->interactable()) return false;
        engine::EventSystem::Current()->SetSelected(b->gameObject());
        return engine::EventSystem::Current()->Submit();
    }
};

// The first configured fighter stands for the player. Tests ask again after a Restart and get the
// same name, because the tables are loaded from the same configuration.
std::string PlayerName() { return ConfigDataManager::configFighter()->records.front().name; }

// Gives null when the push fails or yields a menu of another type, which is why callers assert on
// the result before using it.
TournamentMainMenu* OpenBracket() {
    return dynamic_cast<TournamentMainMenu*>(CanvasManager::Push(TournamentMainMenu::kIdentifier));
}

// What every slot of the bracket shows, round by round: "name" or "name x" for a beaten fighter,
// "?" for an empty slot; in the order of the round's fighter list.
std::vector<std::vector<std::string>> Slots(const TournamentMainMenu& menu) {
    std::vector<std::vector<std::string>> out;
    for (int r = 0; r < 5; ++r) {
        std::vector<std::string> round;
        // Each round has half the slots of the one before: 16 >> r gives 16, 8, 4, 2 and 1 for r
        // from 0 to 4.
        for (int i = 0; i < (16 >> r); ++i) {
            // The index is the fighter's position in the round's list, not the place on screen;
            // the player is at list position 15 of round 0 but sits in FighterRound[0][0].
            const TournamentFighterUI* slot = menu.SlotOf(r, i);
            if (slot == nullptr) {
                // A slot that does not exist gets its own word, which Expected() never produces
                // for an empty place, so a hole in the layout cannot pass for an empty slot.
                round.emplace_back("missing");
                continue;
            }
            round.push_back(slot->fighterName().empty() ? "?" : slot->fighterName() + (slot->lost() ? " x" : ""));
        }
        out.push_back(round);
    }
    return out;
}

// The same, worked out from the saved lists alone.
std::vector<std::vector<std::string>> Expected() {
    const TournamentManager* t = TournamentManager::I();
    std::vector<std::vector<std::string>> out;
    for (int r = 0; r < 5; ++r) {
        const auto list = t->GetFighterListAtRound(r);
        // The following round tells who was beaten. For r = 4 this asks for a round past the
        // final, and the r < 4 test below keeps that answer from being used.
        const auto next = t->GetFighterListAtRound(r + 1);
        std::vector<std::string> round;
        for (int i = 0; i < (16 >> r); ++i) {
            // A round not played yet may have no list or a short one, and the places without a
            // name read "?" just as in Slots().
            if (!list || i >= static_cast<int>(list->size())) {
                round.emplace_back("?");
                continue;
            }
            const std::string& name = (*list)[static_cast<size_t>(i)];
            // A fighter is beaten when the next round has a list and the name is not in it. After
            // one win round 1 holds eight of the sixteen names, so the other eight of round 0 get
            // " x", while nobody in round 1 is marked as long as round 2 has no list. This relies
            // on names being unique within a round.
            const bool beaten = r < 4 && next && std::find(next->begin(), next->end(), name) == next->end();
            round.push_back(name + (beaten ? " x" : ""));
        }
        out.push_back(round);
    }
    return out;
}

TEST_F(ModeScreensTest, TheBracketReadsTheSameAfterARestartMidTournament) {
    GameManager::I()->gameDifficult = GameDifficult::MEDIUM;
    ASSERT_TRUE(TournamentManager::I()->JoinTournament(PlayerName()));
    TournamentManager::I()->PlayerEndGame(true);
    // Taken as a copy, because Restart destroys the manager that holds the list.
    const std::vector<std::string> firstRound = *TournamentManager::I()->GetFighterListAtRound(0);
    const int opponent = TournamentManager::I()->GetEnemyIndex();

    Restart();
    // The chosen difficulty is put back from the tournament that was read from disk, before the
    // menu opens and shows its reward.
    GameManager::I()->gameDifficult = TournamentManager::I()->CurrentDifficult();
    TournamentMainMenu* menu = OpenBracket();
    ASSERT_NE(menu, nullptr);
    Settle();
    ASSERT_EQ(*TournamentManager::I()->GetFighterListAtRound(0), firstRound);
    EXPECT_EQ(TournamentManager::I()->GetEnemyIndex(), opponent) << "the same next opponent";
    const auto shown = Slots(*menu);
    EXPECT_EQ(shown, Expected());
    // Round 0: all sixteen, eight beaten; round 1: the eight winners, none beaten yet; later rounds empty.
    EXPECT_EQ(std::count_if(shown[0].begin(), shown[0].end(), [](const std::string& s) { return s.ends_with(" x"); }),
              8);
    EXPECT_EQ(shown[1].back(), PlayerName()) << "the player stays last while alive";
    // Round index 2 has 16 >> 2 = 4 slots, and none of them has a name yet.
    EXPECT_EQ(shown[2], std::vector<std::string>(4, "?"));
    EXPECT_EQ(shown[4], std::vector<std::string>{"?"});
    // The player's slot is the first of round 0 (list position 15), framed as the player's.
    EXPECT_TRUE(menu->FighterRound[0][0]->isPlayer());
    EXPECT_FALSE(menu->FighterRound[0][1]->isPlayer());
    EXPECT_EQ(TextOf(menu->gameObject(), "FightButton"), "FIGHT");
    EXPECT_TRUE(Shown(menu->gameObject(), "BackButton"));
    EXPECT_TRUE(Shown(menu->gameObject(), "CoinRewardText"));
    EXPECT_FALSE(Shown(menu->gameObject(), "DiamondRewardText"));
    // The amount matches the 50 coins that the champion test is paid at the same MEDIUM
    // difficulty.
    EXPECT_EQ(TextOf(menu->gameObject(), "CoinRewardText"), "Champion Reward:     x50");
}

TEST_F(ModeScreensTest, AfterALossTheBracketOffersOnlyQuitWhichEndsItForGood) {
    ASSERT_TRUE(TournamentManager::I()->JoinTournament(PlayerName()));
    // A loss decides the rest of the bracket too, so a champion is already shown in round 4 below
    // although the player fell in round 0.
    TournamentManager::I()->PlayerEndGame(false);
    TournamentMainMenu* menu = OpenBracket();
    ASSERT_NE(menu, nullptr);
    Settle();
    const auto shown = Slots(*menu);
    EXPECT_EQ(shown, Expected());
    EXPECT_EQ(shown[0].back(), PlayerName() + " x") << "beaten in round 0";
    EXPECT_EQ(shown[4].front(), (*TournamentManager::I()->GetFighterListAtRound(0))[0]) << "slot 0 takes it all";
    EXPECT_EQ(TextOf(menu->gameObject(), "FightButton"), "QUIT");
    EXPECT_FALSE(Shown(menu->gameObject(), "BackButton"));

    // The balance is kept to show that quitting pays nothing and costs nothing.
    const int zeni = DataManager::I()->vire();
    ASSERT_TRUE(Press("FightButton"));
    Settle();
    EXPECT_EQ(TopMenuName(), "SelectModeMenu");
    // A single menu on the layer means the bracket was replaced, so going back cannot lead into a
    // tournament that has ended.
    EXPECT_EQ(CanvasManager::I()->OpenedUIStack[static_cast<size_t>(eUILayer::Menu)].size(), 1u);
    EXPECT_FALSE(TournamentManager::I()->IsOnTournament());
    EXPECT_EQ(DataManager::I()->vire(), zeni);
    Restart();
    EXPECT_FALSE(TournamentManager::I()->IsOnTournament()) << "the surrender was saved";
}

TEST_F(ModeScreensTest, TheChampionClaimsOnceAndTheBracketEnds) {
    GameManager::I()->gameDifficult = GameDifficult::MEDIUM;
    ASSERT_TRUE(TournamentManager::I()->JoinTournament(PlayerName()));
    // Four wins reduce sixteen fighters to one: 16, 8, 4, 2, 1. The player's name then fills the
    // one slot of round 4.
    for (int r = 0; r < 4; ++r) TournamentManager::I()->PlayerEndGame(true);
    TournamentMainMenu* menu = OpenBracket();
    ASSERT_NE(menu, nullptr);
    Settle();
    EXPECT_EQ(Slots(*menu)[4].front(), PlayerName());
    EXPECT_EQ(TextOf(menu->gameObject(), "FightButton"), "CLAIM REWARD");
    const int zeni = DataManager::I()->vire();
    // The counter is compared with its earlier value rather than with zero, so the check does not
    // depend on what ran before.
    const int doubles = MatchRewards::DoublePayments();
    // The handler is called directly because the message opened by the first call would stand in
    // front of the button. Both calls together must pay 50 once.
    menu->OnFightButton();
    menu->OnFightButton();  // a second press before the message is read
    EXPECT_EQ(DataManager::I()->vire(), zeni + 50);
    EXPECT_EQ(MatchRewards::DoublePayments(), doubles);
    EXPECT_EQ(TopDialogMessage(), "You have win 50 Coin!!");
    ASSERT_TRUE(Press("OkButton"));
    Settle();
    EXPECT_EQ(TopMenuName(), "SelectModeMenu");
    // The claim must be on disk as a whole: if the coins were saved but the end of the tournament
    // was not, the reward could be claimed again in the next run.
    Restart();
    EXPECT_FALSE(TournamentManager::I()->IsOnTournament());
    EXPECT_EQ(DataManager::I()->vire(), zeni + 50);
}

TEST_F(ModeScreensTest, TheLostMatchScreenRecordsTheLossOnceAndOffersOneRebirth) {
    ASSERT_TRUE(TournamentManager::I()->JoinTournament(PlayerName()));
    GameManager* game = GameManager::I();
    // These fields describe a tournament match that has just been lost with its reward still open;
    // they are set before the push so that the menu opens on that result.
    game->gameMode = GameMode::TOURNAMENT;
    game->isWin = false;
    game->matchRewardOpen = true;
    auto* menu = dynamic_cast<TournamentRewardMenu*>(CanvasManager::Push("TournamentRewardMenu"));
    ASSERT_NE(menu, nullptr);
    Settle();
    EXPECT_EQ(TextOf(menu->gameObject(), "RoundText"), "Tournament Round 1");
    EXPECT_EQ(TextOf(menu->gameObject(), "TitleText"), "YOU LOSE");
    EXPECT_TRUE(Shown(menu->gameObject(), "RebornDiamondButton"));
    EXPECT_TRUE(Shown(menu->gameObject(), "RebornAdsButton"));
    // Leaving twice must record one loss. A second record would disturb the round and the number
    // of results checked below.
    menu->OnMainMenu();
    menu->OnMainMenu();
    EXPECT_EQ(TournamentManager::I()->GetRound(), 4);
    EXPECT_FALSE(TournamentManager::I()->IsPlayerAlive());
    // Sixteen fighters need 8 + 4 + 2 + 1 = 15 matches to find a winner, so 15 results mean that
    // none is missing and none was added twice.
    EXPECT_EQ(TournamentManager::I()->mSaveData.ResultList.size(), 15u) << "every match decided once";
}

// ------------------------------------------------------------------ tower

TowerModeMainMenu* OpenTower() { return dynamic_cast<TowerModeMainMenu*>(CanvasManager::Push("TowerModeMainMenu")); }

TEST_F(ModeScreensTest, TheTowerListAtTheFirstAndTheLastStages) {
    TowerManager* tower = TowerManager::I();
    const int max = tower->MaxStage();
    // The rows read below go up to STAGE 10 when the player is at the first stage, so the table
    // must be long enough to fill them with real stages.
    ASSERT_GE(max, 12);
    TowerModeMainMenu* menu = OpenTower();
    ASSERT_NE(menu, nullptr);
    Settle();
    // Twenty rows form a window around the current stage: row i stands for zero-based stage
    // CurrentTower + i - 10. At CurrentTower 0, row 10 is stage 0, labelled STAGE 1, and row 19 is
    // stage 9, labelled STAGE 10.
    ASSERT_EQ(menu->mStageUIs.size(), 20u);
    // Stage 0: rows 0..9 (stages -10..-1) hidden; row 10 is the stage to fight, the next ones to read about.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(RowAt(*menu, i).shown) << i;
    EXPECT_EQ(RowAt(*menu, 10), (Row{true, "STAGE 1", "FIGHT", false, true}));
    EXPECT_EQ(RowAt(*menu, 11), (Row{true, "STAGE 2", "INFO", false, true}));
    EXPECT_EQ(RowAt(*menu, 19), (Row{true, "STAGE 10", "INFO", false, true}));
    // Later rows sit above earlier ones.
    EXPECT_GT(menu->mStageUIs[10]->transform()->GetSiblingIndex(), menu->mStageUIs[11]->transform()->GetSiblingIndex());

    // The last stage to fight, then everything cleared.
    tower->mSaveGameData.CurrentTower = max - 1;
    CanvasManager::PopAllLayer(eUILayer::Menu);
    menu = OpenTower();
    Settle();
    EXPECT_EQ(RowAt(*menu, 9), (Row{true, "STAGE " + std::to_string(max - 1), "", true, false}));
    EXPECT_EQ(RowAt(*menu, 10), (Row{true, "STAGE " + std::to_string(max), "FIGHT", false, true}));
    // Row 11 is now stage index max, one past the last, and takes the closing label with no button
    // or portrait; the row after it is hidden.
    EXPECT_EQ(RowAt(*menu, 11), (Row{true, "COMMING SOON!", "", false, false}));
    EXPECT_FALSE(RowAt(*menu, 12).shown);

    tower->mSaveGameData.CurrentTower = max;
    CanvasManager::PopAllLayer(eUILayer::Menu);
    menu = OpenTower();
    Settle();
    // With CurrentTower at max, row 0 is index max - 10 and so carries the number max - 9. All ten
    // rows below the middle are cleared stages.
    EXPECT_EQ(RowAt(*menu, 0), (Row{true, "STAGE " + std::to_string(max - 9), "", true, false}));
    EXPECT_EQ(RowAt(*menu, 9), (Row{true, "STAGE " + std::to_string(max), "", true, false}));
    EXPECT_EQ(RowAt(*menu, 10), (Row{true, "COMMING SOON!", "", false, false}));
    EXPECT_FALSE(RowAt(*menu, 11).shown);
}

TEST_F(ModeScreensTest, TheStageDialogsDescribeTheStageAndGuardTheRequirement) {
    TowerModeMainMenu* menu = OpenTower();
    ASSERT_NE(menu, nullptr);
    Settle();
    TowerManager* tower = TowerManager::I();
    DataManager* data = DataManager::I();
    // The number of unlocked fighters drives both halves of the test: the bonus text when it is
    // enough and the refusal when it is not.
    const int unlocked = data->GetNumUnlockedCharacter();
    // Row 11 is one above the current stage, which is stage 2 and therefore Record[1].
    ASSERT_TRUE(PressRow(*menu, 11));
    ASSERT_EQ(TopDialogName(), "TowerStageInfoDialog");
    engine::GameObject* dialog = TopDialog()->gameObject();
    const TowerConfigData& second = tower->Config.Record[1];
    EXPECT_EQ(TextOf(dialog, "TitleText"), "Tower Stage 2");
    EXPECT_EQ(TextOf(dialog, "RequirementText"),
              "Requirement: Collect " + std::to_string(second.NumFighterRequire) + " Character!");
    // Each enemy has two images, k and k + 5. Both must show for an enemy the stage has and both
    // must hide for one it lacks; with three enemies 0 to 2 and 5 to 7 are visible.
    for (int k = 0; k < 5; ++k) {
        const bool has = k < static_cast<int>(second.Enemies.size());
        EXPECT_EQ(Shown(dialog, "EnemyImage" + std::to_string(k)), has) << k;
        EXPECT_EQ(Shown(dialog, "EnemyImage" + std::to_string(k + 5)), has) << k;
    }
    ASSERT_TRUE(Press("CloseButton"));
    EXPECT_EQ(TopDialog(), nullptr);

    // The current stage announces the damage bonus once its requirement is met, and FIGHT picks a fighter.
    ASSERT_LE(tower->Config.Record[0].NumFighterRequire, unlocked);
    ASSERT_TRUE(PressRow(*menu, 10));
    ASSERT_EQ(TopDialogName(), "TowerCurrentStageInfoDialog");
    // The bonus in percent equals the number of fighters, so the same number appears twice in the
    // text: 4 fighters give 4%.
    const std::string n = std::to_string(unlocked);
    EXPECT_EQ(TextOf(TopDialog()->gameObject(), "RequirementText"),
              "Your have " + n + " fighters, you bonus damage: " + n + "%");
    EXPECT_EQ(TextOf(TopDialog()->gameObject(), "RewardText"),
              "Reward: " + std::to_string(tower->Config.Record[0].Reward.Coin));
    ASSERT_TRUE(Press("FightButton"));
    EXPECT_EQ(TopDialog(), nullptr);
    Settle();
    EXPECT_EQ(TopMenuName(), "SelectFighterMenu");
    EXPECT_EQ(GameManager::I()->gameMode, GameMode::TOWER);

    // A stage asking for more fighters than collected sends the player to the collection.
    int stage = 0;
    // Looks for the first stage that asks for more fighters than are unlocked, so the test follows
    // the tables instead of fixing a stage number. The assertion after it stops the test if there
    // is no such stage.
    while (stage < tower->MaxStage() && tower->Config.Record[static_cast<size_t>(stage)].NumFighterRequire <= unlocked)
        ++stage;
    ASSERT_LT(stage, tower->MaxStage());
    tower->mSaveGameData.CurrentTower = stage;
    CanvasManager::PopAllLayer(eUILayer::Menu);
    menu = OpenTower();
    Settle();
    ASSERT_TRUE(PressRow(*menu, 10));
    EXPECT_EQ(TextOf(TopDialog()->gameObject(), "RequirementText"),
              "Requirement: Collect " +
                  std::to_string(tower->Config.Record[static_cast<size_t>(stage)].NumFighterRequire) + " Character!");
    ASSERT_TRUE(Press("FightButton"));
    EXPECT_EQ(TopDialogName(), "MessageWithOptionDialog");
    EXPECT_EQ(TopDialogMessage(), "You dont have enough collected fighter!!");
    ASSERT_TRUE(Press("OptionButton"));
    EXPECT_EQ(TopDialog(), nullptr) << "the stage dialog closed with the question";
    Settle();
    EXPECT_EQ(TopMenuName(), "CollectionMenu");
}

TEST_F(ModeScreensTest, ATowerClaimPressedTwicePaysOnce) {
    TowerManager* tower = TowerManager::I();
    const TowerReward reward = tower->GetReward(0);
    // The checks below compare coin balances, so the first stage has to pay in coins.
    ASSERT_EQ(KindOf(reward), TowerRewardKind::Coin);
    GameManager* game = GameManager::I();
    game->gameMode = GameMode::TOWER;
    game->isWin = true;
    game->matchRewardOpen = true;
    game->matchMissionOpen = true;
    // Plays the stage as the game would, one beaten enemy at a time, until the reward may be
    // claimed.
    tower->StartFightTower();
    while (!tower->CanClaimReward()) tower->DoneBattleEnemy(true);
    auto* menu =
        dynamic_cast<TowerRewardMenu*>(CanvasManager::Push("TowerRewardMenu", std::vector<std::any>{std::any(true)}));
    ASSERT_NE(menu, nullptr);
    Settle();
    EXPECT_EQ(TextOf(menu->gameObject(), "TitleText"), "YOU WIN-TOWER STAGE 1");
    EXPECT_EQ(TextOf(menu->gameObject(), "RewardAmountText"), "x" + std::to_string(reward.Coin));
    EXPECT_TRUE(Shown(menu->gameObject(), "ClaimButton"));
    EXPECT_FALSE(Shown(menu->gameObject(), "MainMenuButton"));
    ASSERT_EQ(TopDialogName(), "RatingDialog") << "the first counted win asks for a rating";
    // The rating prompt is dismissed first so that the dialog found after the claim is the reward
    // message.
    ASSERT_TRUE(Press("NoButton"));
    const int zeni = DataManager::I()->vire();
    const int doubles = MatchRewards::DoublePayments();
    ASSERT_TRUE(Press("ClaimButton"));
    // A second claim while the message is still open. The balance, the stage and the double
    // payment counter must stay as the first claim left them.
    menu->OnClaim();
    EXPECT_EQ(DataManager::I()->vire(), zeni + reward.Coin);
    EXPECT_EQ(tower->CurrentStage(), 1);
    EXPECT_EQ(MatchRewards::DoublePayments(), doubles);
    EXPECT_EQ(TopDialogMessage(), TowerManager::ClaimMessage(reward, 1));
    ASSERT_TRUE(Press("OkButton"));
    // A third claim after the message is closed, since an open dialog must not be the thing that
    // stops a repeat.
    menu->OnClaim();
    EXPECT_EQ(DataManager::I()->vire(), zeni + reward.Coin);
    Restart();
    EXPECT_EQ(TowerManager::I()->CurrentStage(), 1);
    EXPECT_EQ(DataManager::I()->vire(), zeni + reward.Coin);
}

TEST_F(ModeScreensTest, KeysAndPadsReachEveryButtonOfTheTowerAndBracketMenus) {
    auto* events = engine::EventSystem::Current();
    TowerModeMainMenu* tower = OpenTower();
    ASSERT_NE(tower, nullptr);
    Settle();
    // The stage to fight is selected; up climbs to the later stages, and from the top row Back is reached.
    EXPECT_EQ(events->selected(), tower->mStageUIs[10]->FightButton->gameObject());
    ASSERT_TRUE(events->Navigate(engine::MoveDirection::Up));
    EXPECT_EQ(events->selected(), tower->mStageUIs[11]->FightButton->gameObject());
    ASSERT_TRUE(events->Submit());
    EXPECT_EQ(TopDialogName(), "TowerStageInfoDialog");
    ASSERT_TRUE(events->Cancel());
    EXPECT_EQ(TopDialog(), nullptr);
    // Climbs until Back is selected, trying Left where Up leads nowhere. The cap of 12 ends the
    // loop if navigation gets stuck, and the expectation below then fails; rows 11 to 19 are eight
    // steps apart, which leaves a few for the way to Back.
    for (int i = 0; i < 12 && events->selected() != tower->BackButton->gameObject(); ++i) {
        if (!events->Navigate(engine::MoveDirection::Up)) (void)events->Navigate(engine::MoveDirection::Left);
        Step();
    }
    EXPECT_EQ(events->selected(), tower->BackButton->gameObject());

    CanvasManager::PopAllLayer(eUILayer::Menu);
    ASSERT_TRUE(TournamentManager::I()->JoinTournament(PlayerName()));
    TournamentMainMenu* bracket = OpenBracket();
    ASSERT_NE(bracket, nullptr);
    Settle();
    EXPECT_EQ(events->selected(), bracket->FightButton->gameObject());
    // The same climb on a smaller menu, where four tries must be enough.
    for (int i = 0; i < 4 && events->selected() != bracket->BackButton->gameObject(); ++i) {
        if (!events->Navigate(engine::MoveDirection::Up)) (void)events->Navigate(engine::MoveDirection::Left);
    }
    EXPECT_EQ(events->selected(), bracket->BackButton->gameObject());
    ASSERT_TRUE(events->Cancel());  // Back keeps the bracket
    Settle();
    EXPECT_EQ(TopMenuName(), "SelectModeMenu");
    EXPECT_TRUE(TournamentManager::I()->IsOnTournament());
}

}  // namespace
}  // namespace kestrix::test
