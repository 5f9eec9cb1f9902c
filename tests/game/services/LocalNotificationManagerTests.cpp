/*
 * Checks how reminder times are worked out and how the pending schedule is kept in memory and as
 * JSON on disk. The time tests call free functions with values from At. The others share a fixture
 * with a temporary data dir, a fixed clock and a fixed seed, and go through the singleton manager:
 * Init drops what an earlier start scheduled, the Schedule calls add entries, and the result is
 * read back from Pending or by parsing the file. A test that expects a file must call OnDisk
 * before Init. The last two follow the opening event into tracking.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/runtime/Services.h"
#include "game/modes/TrackingRecorder.h"
#include "save/SaveProfile.h"
#include "services/LocalNotificationManager.h"
#include "support/HostileFiles.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"
#include "support/ScopedTimeZone.h"

#include <nlohmann/json.hpp>

using namespace kestrix;
using engine::civil::DaysFromCivil;
using engine::civil::kMicrosPerSecond;

namespace {

// A date and time on a wall clock, or a UTC instant written the same way.
int64_t At(int y, int mo, int d, int h, int mi) {
    // Days since the epoch become seconds, the time of day is added, and the sum is scaled to
    // microseconds. No zone is applied, so 10:00 at +01:00 must be passed as 9:00 when an instant
    // is meant.
    return (DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60) * kMicrosPerSecond;
}

using test::ScopedTimeZone;

TEST(NightShiftTest, NightHoursMoveToTheMorning) {
    struct Case {
        int h, mi;
        int dayAfter, wantH, wantMi;
    } cases[] = {
        {23, 30, 1, 6, 30},  // past 22: seven hours on, into the next morning
        {3, 15, 0, 6, 15},   // before 6: on to the sixth hour
        {22, 0, 0, 22, 0},   // the hour 22 itself is not after 22
        {22, 59, 0, 22, 59}, {23, 0, 1, 6, 0},  {23, 59, 1, 6, 59}, {0, 0, 0, 6, 0},
        {5, 0, 0, 6, 0},     {5, 59, 0, 6, 59}, {6, 0, 0, 6, 0},    {12, 45, 0, 12, 45},
    };
    for (const Case& c : cases) {
        // 31 December: a shifted time crosses into the next year too.
        const int64_t wall = At(2027, 12, 31, c.h, c.mi) + 17 * kMicrosPerSecond;
        // The 17 seconds stand on both sides, so a shift that cut the time to whole minutes would
        // fail. For 23:30 the wanted value is 06:30 on 31 December plus one day, which is 1
        // January 2028, 06:30:17.
        const int64_t want =
            At(2027, 12, 31, c.wantH, c.wantMi) + c.dayAfter * engine::civil::kMicrosPerDay + 17 * kMicrosPerSecond;
        EXPECT_EQ(MoveOutOfNight(wall), want) << c.h << ":" << c.mi;
    }
}

TEST(NightShiftTest, ReminderTimesFollowTheLocalClockAcrossChangesOfOffset) {
    ScopedTimeZone berlin("Europe/Berlin");
    engine::ScopedClock zone(std::make_shared<engine::FixedClock>(0));  // the zone's offsets
    struct Case {
        const char* what;
        int64_t nowUtc;
        int days, hours;
        int64_t wantUtc;
    } cases[] = {
        // Saturday 10:00 +01:00, two days on: Monday 10:00 at +02:00, not 11:00.
        {"days over the spring change", At(2027, 3, 27, 9, 0), 2, 0, At(2027, 3, 29, 8, 0)},
        {"days over the autumn change", At(2027, 10, 30, 8, 0), 2, 0, At(2027, 11, 1, 9, 0)},
        // 00:30 +01:00 on the night of the change: four hours later it is 05:30 +02:00, shifted to 06:30.
        {"hours over the spring change", At(2027, 3, 27, 23, 30), 0, 4, At(2027, 3, 28, 4, 30)},
        // 23:30 +02:00 on Saturday, a day on: Sunday 23:30, moved to Monday 06:30 at +01:00.
        {"past 22 over the autumn change", At(2027, 10, 30, 21, 30), 1, 0, At(2027, 11, 1, 5, 30)},
        // 02:30 a day on falls in the hour the change skips; the morning shift is made on the wall first.
        {"into the spring gap", At(2027, 3, 27, 1, 30), 1, 0, At(2027, 3, 28, 4, 30)},
        {"an ordinary summer day", At(2027, 7, 1, 10, 0), 0, 4, At(2027, 7, 1, 14, 0)},
    };
    for (const Case& c : cases) {
        // Days are counted on the wall clock, not as 24 hours. In the first row 09:00 UTC is 10:00
        // local, and 10:00 two days later at +02:00 is 08:00 UTC, 47 hours on. In the gap row
        // 02:30 becomes 06:30 on the wall before the offset is looked up, giving 04:30 UTC.
        EXPECT_EQ(ReminderTime(c.nowUtc, c.days, c.hours), c.wantUtc) << c.what;
    }
}

/// A world with its saves in a temporary data dir, or in memory.
class NotificationTest : public test::WorldFixture {
protected:
    // The base fixture is set up first, then the services are pointed at the temporary dir. The 1
    // is the seed, which makes the draw of the tournament day repeatable.
    void SetUp() override {
        WorldFixture::SetUp();
        engine::Services::Configure(dir.Path(), 1);
    }
    // Without this call the profile stays in memory and the manager has no schedule path, so
    // nothing reaches File().
    void OnDisk() { SaveProfile::Current().UseDataDir(); }
    [[nodiscard]] std::filesystem::path File() const { return dir.Path() / LocalNotificationManager::kFileName; }
    // Parsing runs with exceptions off: a missing or broken file yields a discarded value instead
    // of a throw. Callers must therefore test is_object() before they index into the result.
    [[nodiscard]] nlohmann::json Schedule() const {
        std::ifstream in(File(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return nlohmann::json::parse(s.str(), nullptr, false);
    }
    // An empty result means a valid schedule without entries, while {-1} means no usable schedule
    // at all. Tests rely on this difference to tell an emptied file from a missing one.
    [[nodiscard]] std::vector<int> IdsOnFile() const {
        std::vector<int> ids;
        const nlohmann::json doc = Schedule();
        if (!doc.is_object() || !doc.contains("notifications")) return {-1};
        for (const auto& n : doc["notifications"]) ids.push_back(n.value("id", -1));
        return ids;
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the manager can open the file. An existing file is truncated.
    void Write(const std::string& bytes) const { std::ofstream(File(), std::ios::binary) << bytes; }

    test::TempDir dir;
    // 20:00 at +01:00: the spin reminder falls at midnight and goes on to 06:00.
    engine::ScopedClock clock{std::make_shared<engine::FixedClock>(At(2027, 1, 1, 19, 0), 3600)};
};

TEST_F(NotificationTest, TheBootScheduleIsWrittenWithItsTextsTimesAndIds) {
    OnDisk();
    LocalNotificationManager* n = LocalNotificationManager::I();
    // The counter holds the last id handed out. It starts at 0, so the two boot reminders get 1
    // and 2 and it ends at 2.
    EXPECT_EQ(n->mNotificationId, 0);
    n->Init(false);
    n->ScheduleBootNotifications();
    const nlohmann::json doc = Schedule();
    ASSERT_TRUE(doc.is_object()) << "no schedule at " << File();
    EXPECT_EQ(doc["channel"]["id"], "kestrix_reminders");
    // The size has to be asserted, not just expected: doc is const, and indexing a const JSON
    // array past its end is undefined.
    ASSERT_EQ(doc["notifications"].size(), 2u);
    const auto& spin = doc["notifications"][0];
    EXPECT_EQ(spin["id"], 1);
    EXPECT_EQ(spin["title"], "Kestrix");
    EXPECT_EQ(spin["info"], "Free Lucky Spin!");
    EXPECT_EQ(spin["text"], "Come back and try your luck!");
    EXPECT_EQ(spin["when"], "2027-01-02T06:00:00+01:00");
    EXPECT_EQ(spin["icon"], "notify_free");
    const auto& tournament = doc["notifications"][1];
    EXPECT_EQ(tournament["id"], 2);
    EXPECT_EQ(tournament["info"], "Tournament");
    EXPECT_EQ(tournament["text"], "Defeat all fighter to become great fighter!");
    // The tournament falls two or three days after 1 January 20:00, depending on the random draw,
    // so either day is accepted here.
    const std::set<std::string> days = {"2027-01-03T20:00:00+01:00", "2027-01-04T20:00:00+01:00"};
    EXPECT_TRUE(days.count(tournament["when"].get<std::string>())) << tournament["when"];
    EXPECT_EQ(n->mNotificationId, 2);
}

TEST_F(NotificationTest, EachStartCancelsWhatThePreviousOneScheduled) {
    OnDisk();
    // A previous run's schedule, sound and with three reminders pending.
    Write(R"({"notifications": [{"id": 1}, {"id": 2}, {"id": 3}]})");
    LocalNotificationManager* n = LocalNotificationManager::I();
    // Captured from before the first Init, so a valid old schedule that caused any log line would
    // show up at the end of the test.
    engine::LogCapture log;
    n->Init(false);
    // Init by itself already rewrites the file with an empty list. A deleted file would read as
    // {-1} and fail here.
    EXPECT_EQ(IdsOnFile(), std::vector<int>{});
    EXPECT_TRUE(n->Pending().empty());
    n->ScheduleBootNotifications();
    n->ScheduleDailyRewardReminder();
    EXPECT_EQ(IdsOnFile(), (std::vector<int>{1, 2, 3}));
    // A second Init on the same manager drops reminders 1 to 3 but leaves the id counter at 3, so
    // the next two become 4 and 5.
    n->Init(false);
    n->ScheduleBootNotifications();
    // Only this start's two remain, under ids that go on counting.
    EXPECT_EQ(IdsOnFile(), (std::vector<int>{4, 5}));
    ASSERT_EQ(n->Pending().size(), 2u);
    EXPECT_EQ(n->Pending()[0].id, 4);
    // front() on an empty list would be undefined, but the streamed message is evaluated only when
    // the expectation fails, and then there is at least one line.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

// Start-up holds the writes: the old schedule stays on disk until the whole new one replaces it.
TEST_F(NotificationTest, HeldWritesReachTheFileInOneWriteOnRelease) {
    OnDisk();
    Write(R"({"notifications": [{"id": 7}, {"id": 8}]})");
    LocalNotificationManager* n = LocalNotificationManager::I();
    // The hold must come before Init, which would otherwise empty the file at once and lose 7 and
    // 8 before their replacement is complete.
    n->HoldWrites();
    n->Init(false);
    n->ScheduleBootNotifications();
    n->ScheduleDailyRewardReminder();
    EXPECT_EQ(IdsOnFile(), (std::vector<int>{7, 8})) << "nothing written while held";
    n->ReleaseWrites();
    // Numbering begins at 1 although the old file ended at 8: the counter lives in the manager and
    // is not taken from the file.
    EXPECT_EQ(IdsOnFile(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Schedule()["notifications"][2]["info"], "Great Reward!");
    n->ScheduleDailyRewardReminder();  // released: written at once again
    EXPECT_EQ(IdsOnFile(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(NotificationTest, TheDailyRewardReminderComesADayOnOutOfTheNight) {
    OnDisk();
    LocalNotificationManager* n = LocalNotificationManager::I();
    n->Init(false);
    {
        // This clock replaces the fixture's 20:00 for the block. A day after 23:30 on 1 January is
        // 23:30 on 2 January, which is past 22 and so moves seven hours on, to 06:30 on 3 January.
        engine::ScopedClock late(std::make_shared<engine::FixedClock>(At(2027, 1, 1, 22, 30), 3600));  // 23:30 local
        n->ScheduleDailyRewardReminder();
    }
    const nlohmann::json doc = Schedule();
    ASSERT_EQ(doc["notifications"].size(), 1u);
    EXPECT_EQ(doc["notifications"][0]["info"], "Great Reward!");
    EXPECT_EQ(doc["notifications"][0]["text"], "Come back and get great reward!");
    EXPECT_EQ(doc["notifications"][0]["when"], "2027-01-03T06:30:00+01:00");
}

TEST_F(NotificationTest, ABadScheduleFileIsReplacedWithOneLine) {
    OnDisk();
    // The binary row passes its length of 4 because the bytes begin with a zero, which would end a
    // plain C string before its first character. The last field is a fragment the log line must
    // contain.
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"not JSON", "{ \"notifications\": [", "not JSON"},
        {"a list", "[1, 2]", "not a JSON object"},
        {"entries not a list", R"({"notifications": 7})", "\"notifications\""},
        {"binary", std::string("\x00\xff\x01{", 4), "not JSON"},
        {"nested too deep", "{\"notifications\": " + test::NestedArrays(5000) + "}", "deeper than 64"},
    };
    for (const auto& c : cases) {
        Write(c.bytes);
        // A new capture per case keeps the count of one line from including earlier cases,
        // although the same manager is used throughout.
        engine::LogCapture log;
        LocalNotificationManager::I()->Init(false);
        ASSERT_EQ(log.Lines().size(), 1u) << c.name;
        EXPECT_NE(log.Lines()[0].find(File().string()), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(c.says), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find("replaced"), std::string::npos) << log.Lines()[0];
        // Whatever was there, Init leaves a valid schedule with no entries behind, so the result
        // is an empty list and not {-1}.
        EXPECT_EQ(IdsOnFile(), std::vector<int>{}) << c.name;
    }
}

TEST_F(NotificationTest, HostileEntriesAtTheScheduleNeverBlockAndAreReportedOnce) {
    OnDisk();
    for (const test::HostileCase& c : test::HostileCases()) {
        if (!test::HostileCaseApplies(c.kind)) continue;
        // The previous case may have left a file, a folder or something else under this name.
        // remove_all copes with each of these, and with nothing being there.
        std::filesystem::remove_all(File());
        ASSERT_TRUE(test::MakeHostile(File(), c.kind)) << c.name;
        engine::LogCapture log;
        LocalNotificationManager* n = LocalNotificationManager::I();
        n->Init(false);
        n->ScheduleBootNotifications();
        // Init and the scheduling after it both deal with the same bad entry, yet together they
        // may log one line only. The assertion also guards the indexing below.
        ASSERT_EQ(log.Lines().size(), 1u) << c.name;
        EXPECT_NE(log.Lines()[0].find(c.says), std::string::npos) << c.name << ": " << log.Lines()[0];
        if (c.kind == test::Hostile::Folder) {
            // A folder with something in it cannot be renamed over: kept, and the schedule stays in memory.
            EXPECT_NE(log.Lines()[0].find("not written"), std::string::npos) << log.Lines()[0];
            EXPECT_EQ(test::DescribeEntry(File()), "folder");
        } else {
            // Entries other than a folder are replaced, so both boot reminders must be readable
            // from disk afterwards.
            EXPECT_EQ(IdsOnFile().size(), 2u) << c.name << ": " << test::DescribeEntry(File());
        }
        EXPECT_EQ(n->Pending().size(), 2u) << c.name;
    }
}

TEST_F(NotificationTest, AnInMemoryProfileWritesNoFile) {
    LocalNotificationManager* n = LocalNotificationManager::I();
    n->Init(false);
    n->ScheduleBootNotifications();
    EXPECT_EQ(n->Pending().size(), 2u);
    // OnDisk was not called, so the manager reports an empty path while the two reminders are
    // still held in memory.
    EXPECT_TRUE(n->ScheduleFile().empty());
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(NotificationTest, TheTournamentDayIsDrawnWithoutTouchingTheWorldsRandom) {
    std::set<int64_t> seen;
    // Forty seeds are tried so that both possible days turn up in the set. Init in each round
    // clears the last round's reminders, which keeps the tournament at index 1.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        engine::Services::Configure(dir.Path(), seed);
        // A copy of the generator, taken before the manager runs. If scheduling drew from the
        // shared one, the next numbers of the two would differ.
        engine::Random untouched = engine::Services::Random();
        LocalNotificationManager* n = LocalNotificationManager::I();
        n->Init(false);
        n->ScheduleBootNotifications();
        ASSERT_EQ(n->Pending().size(), 2u);
        seen.insert(n->Pending()[1].whenUtcMicros);
        // The fight after the start-up draws the same numbers as it would without it.
        EXPECT_EQ(engine::Services::Random().NextU32(), untouched.NextU32()) << "seed " << seed;
    }
    EXPECT_EQ(seen, (std::set<int64_t>{At(2027, 1, 3, 19, 0), At(2027, 1, 4, 19, 0)}));
}

TEST_F(NotificationTest, TheOpeningIsReportedOnlyWhenOpenedFromANotification) {
    std::vector<std::string> seen;
    RecordTrackingInto(seen);
    LocalNotificationManager* n = LocalNotificationManager::I();
    n->Init(false);
    Step(2);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(n->OpenedFromNotification());
    // The same manager is initialised again, now as opened from a notification. The event must
    // arrive exactly once over the two frames that follow.
    n->Init(true);
    Step(2);
    EXPECT_EQ(seen, std::vector<std::string>{"OPEN_BY_NOTIFICATION"});
    EXPECT_TRUE(n->OpenedFromNotification());
}

TEST_F(NotificationTest, AnOpeningAtStartUpReachesTrackingOnceItRuns) {
    std::vector<std::string> seen;
    RecordTrackingInto(seen);
    // With tracking not yet started, the event has to wait: it may not show up right after Init,
    // nor be lost, nor be sent twice once the frames run.
    TrackingManager::I()->mInited = false;  // as at start-up: its first frame is still to come
    LocalNotificationManager::I()->Init(true);
    EXPECT_TRUE(seen.empty());
    Step(3);
    EXPECT_EQ(seen, std::vector<std::string>{"OPEN_BY_NOTIFICATION"});
}

}  // namespace
