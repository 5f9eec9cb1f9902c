/*
 * Runs the daily rewards against a clock the tests set themselves: the reward calendar, the daily
 * task panel with its video buttons and the seasonal gift, plus key navigation on the main menu.
 * ClaimWhenDue() goes the player's way, from the due check through the dialog and its Claim button
 * to the message. The task tests open the panel from a main menu and press its buttons. Results
 * are read back from the shared save data and the labels, with balances compared to a value noted
 * earlier in the same test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RewardFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "modes/DailyRewardManager.h"
#include "modes/GiftCodeManager.h"
#include "modes/SeasonalGift.h"
#include "save/DataManager.h"
#include "services/LocalNotificationManager.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/DailyTaskPanel.h"
#include "ui/screens/MainMenu.h"
#include "ui/screens/RewardDialogs.h"
#include "data/ConfigDataManager.h"

namespace kestrix::test {
namespace {

class DailyRewardTest : public RewardFixture {
protected:
    static DailyRewardManager* Daily() { return DailyRewardManager::I(); }
    static GameSaveData& Save() { return DataManager::I()->saveData; }
    // Opens the dialog as the main menu would when a reward is due and presses Claim; the message shown.
    std::string ClaimWhenDue() {
        Daily()->CheckReward();
        // A marker that differs from an empty message, so a reward that is not due can be told
        // from a claim that paid nothing. Open dialogs are hidden before returning, because the
        // next call judges by the dialog that is current.
        if (DialogManager::I()->GetCurrentDialog() != DialogIndex::DailyRewardDialog) return "<not due>";
        EXPECT_TRUE(Press("ClaimButton"));
        Step();
        const std::string message = TopDialogMessage();
        while (TopDialog() != nullptr) DialogManager::Hide();
        return message;
    }
};

TEST_F(DailyRewardTest, OneClaimPerUtcDayAcrossMidnightsAndTheYearsEnd) {
    // A fresh install: nothing due by the date until the next UTC day.
    EXPECT_EQ(Daily()->GetClaimedDay(), 0);
    EXPECT_EQ(ClaimWhenDue(), "<not due>");
    const int zeni = Save().vire;
    SetNow("2026-03-10T23:59:00Z");
    EXPECT_EQ(ClaimWhenDue(), "<not due>");
    SetNow("2026-03-11T00:01:00Z");
    EXPECT_EQ(ClaimWhenDue(), "Your daily reward: 50 Zenni!!");
    EXPECT_EQ(Save().vire, zeni + 50);
    EXPECT_EQ(Daily()->GetClaimedDay(), 1);
    // 11 March is day 31 + 28 + 11 = 70 of the year. The full date is stored beside it, since the
    // day number alone cannot tell years apart.
    EXPECT_EQ(Daily()->mData.LastClaimDay, 70);
    EXPECT_EQ(Daily()->mData.LastClaimDate, "2026-03-11");
    SetNow("2026-03-11T23:59:59Z");
    EXPECT_EQ(ClaimWhenDue(), "<not due>");

    // The year's end: 31 December (day 365), then 1 January (day 1).
    SetNow("2026-12-31T10:00:00Z");
    // The second claim comes months after the first and still pays the calendar's next entry:
    // claims move the calendar on, not elapsed days.
    EXPECT_EQ(ClaimWhenDue(), "Your daily reward: 5 Diamond!!");
    EXPECT_EQ(Daily()->mData.LastClaimDay, 365);
    // Day 1 is less than 365, so asking for a higher day number alone would refuse this claim.
    SetNow("2027-01-01T00:00:00Z");
    EXPECT_EQ(ClaimWhenDue(), "Your daily reward: Nimbar Fighter!!");
    EXPECT_TRUE(DataManager::I()->IsUnlockCharacter("Boss4"));
}

// Two claims on one UTC day are refused even where local midnight falls between them.
TEST_F(DailyRewardTest, LocalMidnightIsNotANewDay) {
    clock = std::make_shared<engine::FixedClock>(Utc("2026-03-11T03:00:00Z"), -5 * 3600);  // 22:00 local
    engine::ScopedClock local(clock);
    // Locally it is still 10 March, but UTC has reached the 11th, and UTC decides, so the claim is
    // due.
    EXPECT_NE(ClaimWhenDue(), "<not due>");
    SetNow("2026-03-11T06:00:00Z");  // 01:00 local, the next local day
    EXPECT_EQ(ClaimWhenDue(), "<not due>");
}

TEST_F(DailyRewardTest, AClockSetBackPaysNothingAgain) {
    SetNow("2026-03-12T09:00:00Z");
    ASSERT_NE(ClaimWhenDue(), "<not due>");
    const int claimed = Daily()->GetClaimedDay();
    // One day back, one year back on the same calendar day, and the same day at a later hour. The
    // first is day 70 against a claimed 71, so a check for merely a different day would pay again.
    for (const char* back : {"2026-03-11T09:00:00Z", "2025-03-12T09:00:00Z", "2026-03-12T23:00:00Z"}) {
        SetNow(back);
        EXPECT_EQ(ClaimWhenDue(), "<not due>") << back;
    }
    EXPECT_EQ(Daily()->GetClaimedDay(), claimed);
    // An old record without the date still works by the day of the year.
    Daily()->mData.LastClaimDate.clear();
    // Without a date the day number decides alone: 12 March is 31 + 28 + 12 = 71 and is refused,
    // 13 March is 72 and pays.
    Daily()->mData.LastClaimDay = 71;
    SetNow("2026-03-12T09:00:00Z");  // day 71
    EXPECT_EQ(ClaimWhenDue(), "<not due>");
    SetNow("2026-03-13T09:00:00Z");
    EXPECT_NE(ClaimWhenDue(), "<not due>");
}

// Claim pressed twice, or the claim called again with no dialog: one day paid.
TEST_F(DailyRewardTest, PressedTwicePaysOnce) {
    SetNow("2026-03-11T09:00:00Z");
    Daily()->CheckReward();
    ASSERT_EQ(DialogManager::I()->GetCurrentDialog(), DialogIndex::DailyRewardDialog);
    BaseDialog* dialog = TopDialog();
    const int zeni = Save().vire;
    auto* reward = dynamic_cast<DailyRewardDialog*>(dialog);
    ASSERT_NE(reward, nullptr);
    // Called directly with no Step() between, so the second press arrives before another frame has
    // run.
    reward->OnClaim();
    reward->OnClaim();
    EXPECT_EQ(Daily()->ClaimReward(), "");
    EXPECT_EQ(Save().vire, zeni + 50);
    EXPECT_EQ(Daily()->GetClaimedDay(), 1);
    // Back instead of Claim leaves the reward due for the next visit.
    SetNow("2026-03-12T09:00:00Z");
    Daily()->CheckReward();
    while (TopDialog() != nullptr) TopDialog()->OnBack();
    // Backing out has to leave this flag cleared and the day unclaimed, so the same date can still
    // pay.
    EXPECT_FALSE(Daily()->mIsClaiming);
    EXPECT_NE(ClaimWhenDue(), "<not due>");
}

TEST_F(DailyRewardTest, NoReminderNearTheCalendarsEndAndNothingPastIt) {
    auto reminders = [] {
        const auto& pending = LocalNotificationManager::I()->Pending();
        return std::count_if(pending.begin(), pending.end(),
                             [](const ScheduledNotification& n) { return n.contentInfo == "Great Reward!"; });
    };
    ASSERT_EQ(Daily()->DayCount(), 7);
    EXPECT_EQ(reminders(), 1);  // boot, day 0
    // The calendar has 7 days. After 5 claims a reminder is still scheduled; after 6 one reward is
    // left but no reminder is, and after 7 nothing remains. Both managers are initialised again in
    // each round, so that the count reflects the ClaimedDay set here.
    for (int claimed : {5, 6, 7}) {
        LocalNotificationManager::I()->Init(false);
        Daily()->mData.ClaimedDay = claimed;
        Daily()->Init();
        EXPECT_EQ(reminders(), claimed == 5 ? 1 : 0) << claimed;
    }
    SetNow("2026-04-01T09:00:00Z");
    EXPECT_EQ(ClaimWhenDue(), "<not due>");  // the calendar does not start over
}

class DailyTaskTest : public DailyRewardTest {
protected:
    DailyTaskPanel* Panel() {
        auto* main = dynamic_cast<MainMenu*>(CanvasManager::Push("MainMenu"));
        EXPECT_NE(main, nullptr);
        Step(2);
        while (TopDialog() != nullptr) DialogManager::Hide();
        auto* panel = FindNode(main->gameObject(), "DailyTaskPanel")->GetComponent<DailyTaskPanel>();
        panel->Open();
        Step(12);
        return panel;
    }
    // Rows and buttons count from 0 but missions from 1, so Row(1) and BTN_CLAIM1 belong to
    // mission 2.
    engine::GameObject* Row(int i) { return FindNode(TopMenu()->gameObject(), "Task" + std::to_string(i)); }
};

TEST_F(DailyTaskTest, RowsShowProgressCappedAndClaimOnce) {
    DailyTaskPanel* panel = Panel();
    DataManager::I()->UpdateDailyMission(2, 5);  // target 3
    EXPECT_TRUE(panel->CheckDailyTask());
    EXPECT_EQ(TextOf(Row(1), "LBL_TASK_PROGRESS1"), "PROGRESS: 3/3");
    EXPECT_EQ(TextOf(Row(1), "LBL_CLAIM1"), "CLAIM");
    EXPECT_EQ(TextOf(Row(0), "LBL_TASK_PROGRESS0"), "PROGRESS: 0/2");
    EXPECT_EQ(TextOf(Row(1), "LBL_TASK_DESCRIPTION1"), "Play 3 Arcade matches");
    EXPECT_FALSE(Press("BTN_CLAIM0")) << "not reached yet";
    const int zeni = Save().vire;
    ASSERT_TRUE(Press("BTN_CLAIM1"));
    // Calls the handler directly, past the button's own state, so OnClaim() itself has to refuse a
    // claimed task.
    panel->OnClaim(1);  // a second press
    EXPECT_EQ(Save().vire, zeni + 30);
    EXPECT_TRUE(Save().dailyTask[2].isClaimed);
    // Mission 5 counts the claims of the others. One claim is short of its target, so nothing is
    // left to claim and CheckDailyTask() returns false below.
    EXPECT_EQ(Save().dailyTask[5].number, 1);
    EXPECT_EQ(TextOf(Row(1), "LBL_CLAIM1"), "CLAIMED");
    EXPECT_FALSE(Press("BTN_CLAIM1"));
    EXPECT_FALSE(panel->CheckDailyTask());
}

TEST_F(DailyTaskTest, DoublingCountsOnlyForClaimsAfterIt) {
    ads->finishAtOnce = true;
    ads->SetVideoReady(true);
    DailyTaskPanel* panel = Panel();
    DataManager::I()->UpdateDailyMission(1, 2);  // 20 zeni
    DataManager::I()->UpdateDailyMission(2, 3);  // 30 zeni
    (void)panel->CheckDailyTask();
    const int zeni = Save().vire;
    // Claimed before the doubling, this stays at 20 zeni. The 30 of mission 2, claimed after it,
    // becomes 60, so the whole gain is 80.
    ASSERT_TRUE(Press("BTN_CLAIM0"));
    EXPECT_EQ(Save().vire, zeni + 20);
    ASSERT_TRUE(Press("BTN_DAILY_TASK_X2"));
    EXPECT_TRUE(Save().doubleDailyTaskReward);
    EXPECT_EQ(Save().vire, zeni + 20) << "claimed rewards are not topped up";
    EXPECT_EQ(TextOf(Row(1), "LBL_REWARD1"), "x60");
    EXPECT_FALSE(Press("BTN_DAILY_TASK_X2")) << "once a day";
    ASSERT_TRUE(Press("BTN_CLAIM1"));
    EXPECT_EQ(Save().vire, zeni + 20 + 60);
}

TEST_F(DailyTaskTest, RefreshOnlyWhenAllAreClaimedAndOnceADay) {
    ads->finishAtOnce = true;
    ads->SetVideoReady(true);
    DailyTaskPanel* panel = Panel();
    const ConfigDailyMission* table = ConfigDataManager::configDailyMission();
    // Mission 5 is left out because claiming the other four fills it.
    for (const auto& r : table->records)
        if (r.id != 5) DataManager::I()->UpdateDailyMission(r.id, r.target);
    (void)panel->CheckDailyTask();
    for (int i = 0; i < 4; ++i) {
        // Tried before each of the four claims, so even a single unclaimed ordinary task must keep
        // the refresh shut.
        EXPECT_FALSE(Press("BTN_DAILY_TASK_REFRESH")) << "a task is still open";
        ASSERT_TRUE(Press("BTN_CLAIM" + std::to_string(i)));
    }
    // The fifth (claim the others) has counted four claims.
    ASSERT_TRUE(Press("BTN_CLAIM4"));
    const int zeni = Save().vire;
    ASSERT_TRUE(Press("BTN_DAILY_TASK_REFRESH"));
    EXPECT_TRUE(Save().refreshDailyTaskReward);
    EXPECT_EQ(Save().rewardVideoView, 1);
    EXPECT_EQ(TextOf(Row(0), "LBL_TASK_PROGRESS0"), "PROGRESS: 0/2");
    // Every task can be done and claimed once more today, and paid again.
    DataManager::I()->UpdateDailyMission(1, 2);
    (void)panel->CheckDailyTask();
    ASSERT_TRUE(Press("BTN_CLAIM0"));
    EXPECT_EQ(Save().vire, zeni + 20);
    // Starts at 1 because the first task has just been claimed for the second time. Record i
    // belongs to button i. With the whole list claimed again the refresh still stays shut, as it
    // has been used today.
    for (size_t i = 1; i < table->records.size(); ++i) {
        DataManager::I()->UpdateDailyMission(table->records[i].id, table->records[i].target);
        (void)panel->CheckDailyTask();
        ASSERT_TRUE(Press("BTN_CLAIM" + std::to_string(i)));
    }
    EXPECT_FALSE(Press("BTN_DAILY_TASK_REFRESH")) << "once a day";
}

TEST_F(DailyTaskTest, TheSeasonalGiftOpensADayAfterTheFirstStartAndGivesOnce) {
    const std::vector<int32_t> gift = SeasonalGift::Fighters();
    ASSERT_FALSE(gift.empty());
    EXPECT_FALSE(SeasonalGift::CanClaim());
    // An early claim returns an empty text and must not use the gift up, as it is claimed for real
    // further down.
    EXPECT_EQ(SeasonalGift::Claim(), "");
    EXPECT_EQ(SeasonalGift::OpensText(), "Opens on 2026-03-11 12:00 UTC");
    const std::string claimedDay = NoelGiftManager::I()->mSaveData.ClaimedDay;
    SetNow("2026-03-11T12:00:00Z");
    ASSERT_TRUE(SeasonalGift::CanClaim());
    (void)DialogManager::Show(DialogIndex::NoelGiftDialog);
    Step();
    ASSERT_TRUE(Press("ClaimButton"));
    EXPECT_NE(TopDialogMessage().find("Your seasonal gift"), std::string::npos) << TopDialogMessage();
    for (int32_t id : gift)
        EXPECT_TRUE(DataManager::I()->IsUnlockCharacter(ConfigDataManager::configFighter()->records[id].name));
    EXPECT_FALSE(SeasonalGift::CanClaim());
    EXPECT_EQ(SeasonalGift::Claim(), "");
    EXPECT_EQ(NoelGiftManager::I()->mSaveData.ClaimedDay, claimedDay) << "the record is only read";
}

// Keys and pads reach every reward screen from the main menu's start button.
TEST_F(DailyTaskTest, EveryRewardButtonOfTheMainMenuIsReachableByKeys) {
    CanvasManager::Push("MainMenu");
    Settle();
    while (TopDialog() != nullptr) DialogManager::Hide();
    engine::EventSystem* events = engine::EventSystem::Current();
    engine::GameObject* root = TopMenu()->gameObject();
    for (const char* name : {"CasinoButton", "DailyTaskButton", "GiftButton", "CalendarButton"}) {
        events->SetSelected(FindNode(root, "StartGameButton"));
        bool reached = false;
        // A short walk: down to the bottom row and along it, or up to the corners.
        const engine::MoveDirection walks[][3] = {
            {engine::MoveDirection::Down, engine::MoveDirection::Down, engine::MoveDirection::Left},
            {engine::MoveDirection::Down, engine::MoveDirection::Down, engine::MoveDirection::Down},
            {engine::MoveDirection::Up, engine::MoveDirection::Right, engine::MoveDirection::Right},
            {engine::MoveDirection::Up, engine::MoveDirection::Left, engine::MoveDirection::Left}};
        // Each walk sets out again from the start button, and a hit after any of its steps counts,
        // so a button passes if it is met within three moves.
        for (const auto& walk : walks) {
            events->SetSelected(FindNode(root, "StartGameButton"));
            for (engine::MoveDirection d : walk) {
                (void)events->Navigate(d);
                reached = reached || events->selected() == FindNode(root, name);
            }
        }
        EXPECT_TRUE(reached) << name;
    }
    // Submit opens the panel and moves the selection inside it. Cancel closes it and must give the
    // selection back to the button that opened it, or a player using keys would lose their place.
    events->SetSelected(FindNode(root, "DailyTaskButton"));
    ASSERT_TRUE(events->Submit());
    Settle();
    EXPECT_NE(events->selected(), nullptr);
    EXPECT_TRUE(events->selected()->transform()->IsChildOf(FindNode(root, "DailyTaskPanel")->transform()))
        << "the open panel takes the keys";
    EXPECT_TRUE(events->Cancel());
    Settle();
    EXPECT_FALSE(Shown(root, "DailyTaskPanel"));
    EXPECT_EQ(events->selected(), FindNode(root, "DailyTaskButton"));
}

}  // namespace
}  // namespace kestrix::test
