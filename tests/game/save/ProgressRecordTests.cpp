/*
 * Checks the progress record from its stored text to its live values and back, together with the
 * date-time type it relies on. Most record tests either change the live DataManager and look at
 * its values, or plant a text in the preferences and load it. Where saving itself is in question,
 * Restart() starts a new run, so the values must come back from the store. Time comes from a fixed
 * clock that a test moves by hand, which makes day changes and stored dates exact.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "save/DataManager.h"
#include "SaveFixture.h"

using namespace kestrix;

namespace {

// In microseconds, the unit of the clock's UtcNowMicros() and Set().
constexpr int64_t kHour = 3600 * engine::civil::kMicrosPerSecond;

// Gives the UTC instant, with any offset in the text already taken into account; the offset itself
// is dropped. A text that does not parse fails the test.
int64_t At(const char* text) {
    int64_t utc = 0;
    std::optional<int32_t> offset;
    std::string error;
    EXPECT_TRUE(engine::ParseClockTime(text, utc, offset, error)) << error;
    return utc;
}

class ProgressRecordTest : public test::SaveFixture {
protected:
    // Local time is UTC+2 all year, whatever the machine's zone.
    std::shared_ptr<engine::FixedClock> clock =
        std::make_shared<engine::FixedClock>(At("2027-01-01T21:59:30Z"), 2 * 3600);
    // Declared after the clock it is built from. As a member it is in force before SetUp runs and
    // stays so until the fixture is destroyed.
    engine::ScopedClock scoped{clock};

    engine::Prefs& Prefs() { return SaveProfile::Current().Prefs(); }
    // Plants a text as the saved record and loads it into the running DataManager. The same object
    // is reused on a second call, so a load must also replace whatever the earlier one left
    // behind.
    DataManager* Loaded(const std::string& stored) {
        DataManager* data = DataManager::I();  // made first: its own load reads nothing
        Prefs().SetString(DataManager::kSaveKey, stored);
        data->LoadSaveGameData();
        return data;
    }
};

// Pins the length limit: a shorter text counts as no save at all, even when it is valid JSON, so
// its vire of 1 is ignored.
TEST_F(ProgressRecordTest, TenCharactersIsNoRecordElevenIsOne) {
    DataManager* data = Loaded(R"({"vire":1})");  // 10 characters
    EXPECT_TRUE(data->firstLaunch);
    EXPECT_EQ(data->vire(), 0);
    data = Loaded(R"({"vire":12})");  // 11 characters
    EXPECT_FALSE(data->firstLaunch);
    EXPECT_EQ(data->vire(), 12);
}

TEST_F(ProgressRecordTest, RoundTripsThroughTheStoreAndANewRun) {
    DataManager* data = DataManager::I();
    data->AddVire(250);
    data->AddDiamond(7);
    data->UpdateDailyMission(3, 1);
    data->ClaimedDailyMission(5);
    data->saveData.gameDifficult = GameDifficult::HARD;
    data->saveData.SetLastHeroChoose(4);
    // The reset has to come between the two updates of task 3. It drops the first count and the
    // claim on task 5, so the stored text holds task 3 alone with n 2, not 3.
    data->CheckResetNewDay();  // sets lastLogin, clears the tasks
    data->UpdateDailyMission(3, 2);
    const std::string stored = Prefs().GetString(DataManager::kSaveKey);
    const DateTime lastLogin = data->saveData.lastLogin;  // `data` goes with the restart
    EXPECT_NE(stored.find(R"("dt":{"3":{"n":2,"ic":false}})"), std::string::npos) << stored;
    EXPECT_NE(stored.find(R"("lastLogin":"2027-01-01T23:59:30+02:00")"), std::string::npos) << stored;
    EXPECT_NE(stored.find(R"("playedDay":1,"playedDay_":1)"), std::string::npos) << stored;
    Restart();
    DataManager* again = DataManager::I();
    EXPECT_EQ(again->vire(), 250);
    EXPECT_EQ(again->diamond(), 7);
    EXPECT_EQ(again->gameDifficult(), GameDifficult::HARD);
    EXPECT_EQ(again->saveData.lastHeroChoose(), 4);
    EXPECT_EQ(again->saveData.dailyTask.at(3).number, 2);
    EXPECT_EQ(again->saveData.lastLogin, lastLogin);
    // Writing the reloaded record gives the identical text, so no member is lost or altered by a
    // trip through the store.
    EXPECT_EQ(again->saveData.ToJson(), stored);
}

TEST_F(ProgressRecordTest, DailyResetAtLocalMidnightAndWhenTheClockGoesBack) {
    DataManager* data = DataManager::I();
    data->CheckResetNewDay();  // the first reset: lastLogin started at year 1
    EXPECT_EQ(data->saveData.playedDay, 1);
    data->UpdateDailyMission(1, 1);
    data->ViewRewaredAds();
    data->CheckResetNewDay();  // same local day: nothing
    EXPECT_EQ(data->saveData.playedDay, 1);
    EXPECT_EQ(data->saveData.rewardVideoView, 1);
    clock->AdvanceSeconds(20);  // 23:59:50 local
    data->CheckResetNewDay();
    EXPECT_EQ(data->saveData.playedDay, 1);
    clock->AdvanceSeconds(15);  // 00:00:05 local, still 22:00 UTC on the 1st
    data->CheckResetNewDay();
    EXPECT_EQ(data->saveData.playedDay, 2);
    EXPECT_TRUE(data->saveData.dailyTask.empty());
    EXPECT_EQ(data->saveData.rewardVideoView, 0);
    // The local date is now 31 December 2026, earlier than the last login. A different day in
    // either direction triggers the reset, and lastLogin moves back with it, which is why the
    // second call below changes nothing.
    clock->Set(clock->UtcNowMicros() - 48 * kHour);  // set back two days
    data->CheckResetNewDay();
    EXPECT_EQ(data->saveData.playedDay, 3);
    data->CheckResetNewDay();
    EXPECT_EQ(data->saveData.playedDay, 3);
}

TEST_F(ProgressRecordTest, VideosUnlockAtTheirCountWithOneMessage) {
    DataManager* data = DataManager::I();
    data->saveData.totalAdsWatched = 9;  // Hollis costs 5 videos, Tarn 10, Nyxa 20
    engine::LogCapture log;
    // The view raises the total from 9 to 10 before prices are compared, so Tarn's price is met
    // exactly and Hollis, long affordable, unlocks as well. Two fighters share one message.
    data->ViewRewaredAds();
    EXPECT_TRUE(data->IsUnlockCharacter("Hollis"));
    EXPECT_TRUE(data->IsUnlockCharacter("Tarn"));
    EXPECT_FALSE(data->IsUnlockCharacter("Nyxa"));
    EXPECT_EQ(log.Count(DataManager::kUnlockByAdsMessage), 1u);
    // At 11 nobody new is reached, and fighters already owned must not announce themselves again.
    data->ViewRewaredAds();
    EXPECT_EQ(log.Count(DataManager::kUnlockByAdsMessage), 1u);
    EXPECT_EQ(data->saveData.totalAdsWatched, 11);
    EXPECT_EQ(data->saveData.rewardVideoView, 2);
}

TEST_F(ProgressRecordTest, AmountsAreCheckedAndSaturate) {
    DataManager* data = DataManager::I();
    EXPECT_FALSE(data->AddVire(-5));
    EXPECT_FALSE(data->SpendVire(1));  // more than the balance
    EXPECT_TRUE(data->AddVire(INT_MAX));
    // Adding to a full balance still reports success, but the sum stays at INT_MAX instead of
    // wrapping to a negative number.
    EXPECT_TRUE(data->AddVire(10));
    EXPECT_EQ(data->vire(), INT_MAX);
    EXPECT_FALSE(data->SpendVire(-1));
    EXPECT_TRUE(data->SpendVire(INT_MAX));
    EXPECT_EQ(data->vire(), 0);
    EXPECT_TRUE(data->AddDiamond(30));
    // One diamond short of the price: the call must leave both the balance and the fighter as they
    // were.
    EXPECT_FALSE(data->UnlockNewCharacter(CurrencyType::DIAMOND, 31, "Tarn"));
    EXPECT_FALSE(data->IsUnlockCharacter("Tarn"));
    const int before = data->GetNumUnlockedCharacter();
    EXPECT_TRUE(data->UnlockNewCharacter(CurrencyType::DIAMOND, 20, "Tarn"));
    // An owned fighter reports success without payment, so the balance is 30 - 20 = 10 after both
    // calls.
    EXPECT_TRUE(data->UnlockNewCharacter(CurrencyType::DIAMOND, 20, "Tarn"));  // already: not charged twice
    EXPECT_EQ(data->diamond(), 10);
    EXPECT_EQ(data->GetNumUnlockedCharacter(), before + 1);
}

TEST_F(ProgressRecordTest, ReadingRules) {
    // totalAdsWatched from the first two counters; lastHeroChoose past the table reads 0.
    DataManager* data = Loaded(R"({"krelmAdsWatched":2,"futureAdsWatched":3,"totalAdsWatched":0,"lastHeroChoose":57})");
    // 2 + 3 = 5 takes the place of the stored total of 0.
    EXPECT_EQ(data->saveData.totalAdsWatched, 5);
    EXPECT_EQ(data->saveData.lastHeroChoose(), 0);
    // Missing members: the start values, the last free spin a year ago; free fighters granted.
    EXPECT_EQ(data->saveData.lastFreeCasino.ToIso().substr(0, 10), "2026-01-01");
    EXPECT_TRUE(data->IsUnlockCharacter("Rendo"));
    // Absent members and a hero index past the table are ordinary input, not damage, so no copy is
    // set aside.
    EXPECT_FALSE(Prefs().HasKey(DataManager::kAsideKey));
}

// Text that is not a record, or has bad members, is kept aside under another key: nothing is lost.
TEST_F(ProgressRecordTest, UnreadableOrBadTextIsKeptAside) {
    struct Case {
        const char* name;
        const char* stored;
        // When false, the damage stays with the bad member: it falls back to its start value and
        // the others are still read. A vire past 32 bits therefore reads 0 and is not cut to the
        // largest int, and a bad date leaves vire at 40.
        bool fresh;  ///< nothing of it could be read
        int vire;
    } cases[] = {
        {"garbage", "not json at all, not json", true, 0},
        {"array", "[1,2,3,4,5,6,7,8,9]", true, 0},
        {"truncated", R"({"vire":40,"diamond":3,"unlockChar)", true, 0},
        {"mistyped", R"({"vire":"forty","diamond":3})", false, 0},
        {"difficulty out of range", R"({"vire":40,"gameDifficult":9})", false, 40},
        {"past 32 bits", R"({"vire":99999999999,"diamond":3})", false, 0},
        {"bad task id", R"({"vire":40,"dt":{"x":{"n":1,"ic":false}}})", false, 40},
        {"bad date", R"({"vire":40,"lastLogin":"yesterday"})", false, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the copy set aside by the previous case, which could otherwise satisfy the check
        // on kAsideKey below.
        Prefs().DeleteAll();
        engine::LogCapture log;
        DataManager* data = Loaded(c.stored);
        EXPECT_EQ(data->firstLaunch, c.fresh);
        EXPECT_EQ(data->vire(), c.vire);
        EXPECT_EQ(data->gameDifficult(), GameDifficult::EASY);
        // The copy is the whole original text, also when just one member was bad.
        EXPECT_EQ(Prefs().GetString(DataManager::kAsideKey), c.stored);
        EXPECT_EQ(log.Count(DataManager::kAsideKey), 1u);
        EXPECT_TRUE(data->IsUnlockCharacter("Rendo"));
    }
}

TEST_F(ProgressRecordTest, SwitchesAndTheRecordAreOnDiskAtOnce) {
    DataManager* data = DataManager::I();
    data->SetSoundOn(false);
    data->SetVibrateOn(false);
    data->AddVire(5);
    // A new run reads them back: nothing waited for an exit.
    Restart();
    EXPECT_FALSE(DataManager::I()->isSoundOn());
    EXPECT_FALSE(DataManager::I()->isVibrateOn());
    EXPECT_TRUE(DataManager::I()->isMusicOn());
    EXPECT_EQ(DataManager::I()->vire(), 5);
}

// A text without an offset stays without one, and Z is written back as +00:00. Fractions are kept
// to the microsecond and cut, not rounded: .1234567 becomes .123456.
TEST(DateTimeTest, IsoTextRoundTrips) {
    struct Case {
        const char* text;
        const char* written;
    } cases[] = {
        {"0001-01-01T00:00:00", "0001-01-01T00:00:00"},
        {"2027-01-01T23:59:30.25+01:00", "2027-01-01T23:59:30.25+01:00"},
        {"2027-03-01T10:00:00.1234567-05:30", "2027-03-01T10:00:00.123456-05:30"},
        {"2026-06-30T12:00:00Z", "2026-06-30T12:00:00+00:00"},
    };
    for (const Case& c : cases) {
        DateTime t;
        ASSERT_TRUE(DateTime::ParseIso(c.text, t)) << c.text;
        EXPECT_EQ(t.ToIso(), c.written);
    }
    DateTime t;
    // Each text breaks one rule: nothing there, a day February lacks, no time part, an hour past
    // 23, and an offset without its full digits.
    for (const char* bad : {"", "2027-02-30T00:00:00", "2027-01-01", "2027-01-01T25:00:00", "2027-01-01T00:00:00+1"})
        EXPECT_FALSE(DateTime::ParseIso(bad, t)) << bad;
    EXPECT_TRUE(DateTime::ParseIso("2024-02-29T08:00:00", t));
    // 2023 has no 29 February, so going back a year lands on the 28th, not on 1 March.
    EXPECT_EQ(t.AddYears(-1).ToIso(), "2023-02-28T08:00:00");
}

TEST(DateTimeTest, EndOfDayAndTicks) {
    engine::ScopedClock scoped(std::make_shared<engine::FixedClock>(At("2027-01-01T23:59:30+00:00"), 0));
    // Counted to 23:59:59, the last second of the day, so 23:59:30 leaves 29 seconds and not 30.
    EXPECT_EQ(DateTimeHelper::TimeEndOfDay(), 29);
    EXPECT_EQ(DateTimeHelper::UtcDayOfYear(), 1);
    EXPECT_EQ(DateTimeHelper::GetTimeNow(0).ToIso(), "0001-01-01T00:00:00");
    // The argument counts steps of 100 nanoseconds from the start of year 1: 86,400 seconds times
    // 10,000,000 is exactly one day.
    EXPECT_EQ(DateTimeHelper::GetTimeNow(864000000000LL).ToIso(), "0001-01-02T00:00:00");
}

}  // namespace
