/*
 * Checks time parsing, the calendar arithmetic, and the conversion between UTC and local wall
 * time. Instants are counted in microseconds since 1970, while offsets are in seconds. The static
 * Clock calls read whichever clock a ScopedClock has installed, so tests that need known times or
 * offsets install a FixedClock for their own scope. The Berlin cases also switch the process to
 * that time zone.
 */
#include "engine/platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "support/ScopedTimeZone.h"

namespace kestrix::engine {
namespace {

TEST(ClockTest, ParsesTimesWithAndWithoutZone) {
    struct Case {
        const char* text;
        int64_t utcSeconds;
        // Empty means the text named no zone, which is different from an explicit offset of 0.
        std::optional<int32_t> offset;
    } cases[] = {
        {"1970-01-01T00:00:00Z", 0, 0},
        {"2027-01-01T23:59:30Z", 1798847970, 0},
        {"2027-01-02T01:59:30+02:00", 1798847970, 7200},
        {"2027-01-01T18:29:30-05:30", 1798847970, -19800},
        {"2027-01-01 23:59:30.5Z", 1798847970, 0},
    };
    // The three middle spellings name one instant: 18:29:30 at -05:30 is 23:59:30 UTC. The
    // division by microseconds per second drops the half second of the last case.
    for (const Case& c : cases) {
        int64_t utc = 0;
        std::optional<int32_t> offset;
        std::string error;
        ASSERT_TRUE(ParseClockTime(c.text, utc, offset, error)) << c.text << ": " << error;
        EXPECT_EQ(utc / civil::kMicrosPerSecond, c.utcSeconds) << c.text;
        EXPECT_EQ(offset, c.offset) << c.text;
    }
    // No zone: the machine's local time, so the offset comes from the system clock.
    int64_t utc = 0;
    std::optional<int32_t> offset;
    std::string error;
    ASSERT_TRUE(ParseClockTime("2027-01-01T23:59:30", utc, offset, error)) << error;
    EXPECT_FALSE(offset.has_value());
    // Adding the offset in force at that instant gives back the wall time, so the check does not
    // depend on the machine's zone.
    EXPECT_EQ(utc / civil::kMicrosPerSecond + SystemClock().UtcOffsetSeconds(utc), 1798847970);
}

TEST(ClockTest, RefusesBadTimesWithAReason) {
    // 2027 is not a leap year, so 29 February is refused, as are hour 24, a 25 hour offset,
    // trailing text and a decimal point without digits.
    for (const char* bad : {"", "tomorrow", "2027-13-01T00:00:00", "2027-02-29T00:00:00", "2027-01-01T24:00:00",
                            "2027-01-01T00:00:00+25:00", "2027-01-01T00:00:00 extra", "2027-01-01T00:00:00."}) {
        int64_t utc = 0;
        std::optional<int32_t> offset;
        std::string error;
        EXPECT_FALSE(ParseClockTime(bad, utc, offset, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(ClockTest, InstalledClockIsReadAndPutBack) {
    const int64_t before = Clock::NowUtc();
    {
        // The test keeps its own pointer so that it can move the clock after installing it.
        auto fixed = std::make_shared<FixedClock>(1000 * civil::kMicrosPerSecond, 3600);
        ScopedClock scoped(fixed);
        EXPECT_EQ(Clock::NowUtc(), 1000 * civil::kMicrosPerSecond);
        EXPECT_EQ(Clock::OffsetAt(0), 3600);
        fixed->AdvanceSeconds(1.5);
        EXPECT_EQ(Clock::NowUtc(), 1001500000);
    }
    // If the fixed clock were still installed, this would read 1001.5 seconds after 1970, far
    // below the earlier reading.
    EXPECT_GE(Clock::NowUtc(), before);
}

TEST(ClockTest, CivilDaysAndDayOfYear) {
    EXPECT_EQ(civil::DaysFromCivil(1970, 1, 1), 0);
    int64_t y = 0;
    int m = 0;
    int d = 0;
    // The round trip covers both sides of 1970 and a century leap day: day 11016 is 2000-02-29.
    for (const int64_t days : {-719162LL, -1LL, 0LL, 11016LL, 20819LL}) {
        civil::CivilFromDays(days, y, m, d);
        EXPECT_EQ(civil::DaysFromCivil(y, m, d), days);
    }
    civil::CivilFromDays(-719162, y, m, d);  // 0001-01-01
    EXPECT_EQ(y * 10000 + m * 100 + d, 10101);
    EXPECT_EQ(civil::DayOfYear(civil::DaysFromCivil(2028, 12, 31)), 366);
    // 31 days of January, 28 of February and 1 of March make 60.
    EXPECT_EQ(civil::DayOfYear(civil::DaysFromCivil(2027, 3, 1)), 60);
    // An instant just before 1970 belongs to day -1, so the division has to round down, not
    // towards zero.
    EXPECT_EQ(civil::DayOf(-1), -1);
}

using test::ScopedTimeZone;

// Counts the fields as if they were UTC. Utc does the same sum, and the two names just tell which
// kind of time a table entry holds.
int64_t Wall(int y, int mo, int d, int h, int mi) {
    return (civil::DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60) * civil::kMicrosPerSecond;
}
int64_t Utc(int y, int mo, int d, int h, int mi) { return Wall(y, mo, d, h, mi); }

TEST(ClockTest, LocalWallTimesAcrossBerlinsChangesOfOffset) {
    ScopedTimeZone berlin("Europe/Berlin");
    ScopedClock system(std::make_shared<FixedClock>(Utc(2027, 3, 1, 12, 0)));  // the zone's offsets, not a fixed one
    struct Case {
        const char* what;
        int64_t wall;
        int64_t utc;
    } cases[] = {
        {"winter", Wall(2027, 3, 27, 12, 0), Utc(2027, 3, 27, 11, 0)},
        {"just before the spring gap", Wall(2027, 3, 28, 1, 59), Utc(2027, 3, 28, 0, 59)},
        // 02:00-03:00 does not exist on 28 March: read at +01:00, it lands past the change.
        {"in the spring gap", Wall(2027, 3, 28, 2, 30), Utc(2027, 3, 28, 1, 30)},
        {"after the spring gap", Wall(2027, 3, 28, 3, 0), Utc(2027, 3, 28, 1, 0)},
        {"summer", Wall(2027, 7, 1, 12, 0), Utc(2027, 7, 1, 10, 0)},
        // 02:00-03:00 happens twice on 31 October: the first one, still at +02:00.
        {"in the autumn overlap", Wall(2027, 10, 31, 2, 30), Utc(2027, 10, 31, 0, 30)},
        {"after the autumn overlap", Wall(2027, 10, 31, 3, 0), Utc(2027, 10, 31, 2, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Clock::UtcFromLocal(c.wall), c.utc) << c.what;
    }
    // One minute of UTC moves the wall clock from 01:59 to 03:00, because the offset goes from
    // +01:00 to +02:00 at 01:00 UTC.
    EXPECT_EQ(Clock::LocalFromUtc(Utc(2027, 3, 28, 0, 59)), Wall(2027, 3, 28, 1, 59));
    EXPECT_EQ(Clock::LocalFromUtc(Utc(2027, 3, 28, 1, 0)), Wall(2027, 3, 28, 3, 0));
    // Both instants of the doubled hour read as the same wall time.
    EXPECT_EQ(Clock::LocalFromUtc(Utc(2027, 10, 31, 0, 30)), Wall(2027, 10, 31, 2, 30));
    EXPECT_EQ(Clock::LocalFromUtc(Utc(2027, 10, 31, 1, 30)), Wall(2027, 10, 31, 2, 30));
}

TEST(ClockTest, AFixedOffsetClockHasNoChangesOfOffset) {
    ScopedTimeZone berlin("Europe/Berlin");
    // The clock's own offset must win over the zone set above: 02:30 at -05:00 is 07:30 UTC, even
    // though Berlin skips that hour.
    ScopedClock fixed(std::make_shared<FixedClock>(Utc(2027, 3, 1, 12, 0), -5 * 3600));
    EXPECT_EQ(Clock::UtcFromLocal(Wall(2027, 3, 28, 2, 30)), Utc(2027, 3, 28, 7, 30));
    EXPECT_EQ(Clock::LocalFromUtc(Utc(2027, 10, 31, 1, 30)), Wall(2027, 10, 30, 20, 30));
}

}  // namespace
}  // namespace kestrix::engine
