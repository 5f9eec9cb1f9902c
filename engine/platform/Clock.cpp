/*
 * Converts between UTC instants, local wall times and calendar dates, counted in microseconds or
 * days since 1970. One shared clock pointer behind a mutex serves the process: Current hands out a
 * copy and Install swaps it, while the conversions ask that clock for offsets. The calendar
 * arithmetic rests on floor division, so dates before 1970 follow the same path as later ones.
 * ParseClockTime checks the text's shape, then its ranges, then its fraction and zone; text
 * without a zone goes through the machine's own time zone and not the installed clock.
 */
#include "engine/platform/Clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>

namespace kestrix::engine {
namespace {

std::mutex& ClockMutex() {
    static std::mutex m;
    return m;
}

// The caller must hold ClockMutex for as long as it uses the returned reference, since it is the
// shared slot itself. The static is built on first use, so a clock exists even during static
// initialisation.
std::shared_ptr<const Clock>& Installed() {
    static std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

// C++ division rounds toward zero; this takes one off when the signs differ and something is left
// over. FloorDiv(-1, 400) is 0 - 1 = -1.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Reads exactly `count` decimal digits and returns false if the text is too short, so callers may
// pass positions past the end. After a failure `out` may hold a partial number.
bool Digits(std::string_view s, size_t at, size_t count, int64_t& out) {
    if (at + count > s.size()) return false;
    out = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// The machine zone's offset for a local wall time (mktime decides daylight saving).
std::optional<int64_t> LocalWallToUtc(int64_t wallMicros) {
    const int64_t days = civil::DayOf(wallMicros);
    int64_t year = 0;
    int month = 0;
    int day = 0;
    civil::CivilFromDays(days, year, month, day);
    // DayOf rounds down, so this stays within 0..86399 for times before 1970 too.
    const int64_t secOfDay = (wallMicros - days * civil::kMicrosPerDay) / civil::kMicrosPerSecond;
    std::tm tm{};
    tm.tm_year = static_cast<int>(year - 1900);
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = static_cast<int>(secOfDay / 3600);
    tm.tm_min = static_cast<int>(secOfDay / 60 % 60);
    tm.tm_sec = static_cast<int>(secOfDay % 60);
    // A negative value makes mktime work out whether daylight saving applies.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && (tm.tm_year != 69 || tm.tm_mday != 31)) return std::nullopt;
    return static_cast<int64_t>(t) * civil::kMicrosPerSecond + (wallMicros % civil::kMicrosPerSecond);
}

}  // namespace

std::shared_ptr<const Clock> Clock::Current() {
    std::lock_guard lock(ClockMutex());
    // The copy is made under the lock and keeps the clock alive for the caller even if Install
    // replaces it right after.
    return Installed();
}

void Clock::Install(std::shared_ptr<const Clock> clock) {
    std::lock_guard lock(ClockMutex());
    // Dropping the last reference to the old clock destroys it while the mutex is held, so a
    // Clock's destructor must not call Current or Install.
    Installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

int64_t Clock::LocalFromUtc(int64_t utcMicros) {
    return utcMicros + int64_t{OffsetAt(utcMicros)} * civil::kMicrosPerSecond;
}

int64_t Clock::UtcFromLocal(int64_t wallMicros) {
    // One copy serves the whole calculation, so a clock installed meanwhile cannot mix two zones.
    const std::shared_ptr<const Clock> clock = Current();
    // The offsets a day either side bracket any one change; each is a candidate if it reads back.
    const int64_t withBefore =
        wallMicros - int64_t{clock->UtcOffsetSeconds(wallMicros - civil::kMicrosPerDay)} * civil::kMicrosPerSecond;
    const int64_t withAfter =
        wallMicros - int64_t{clock->UtcOffsetSeconds(wallMicros + civil::kMicrosPerDay)} * civil::kMicrosPerSecond;
    auto readsBack = [&](int64_t utc) {
        return utc + int64_t{clock->UtcOffsetSeconds(utc)} * civil::kMicrosPerSecond == wallMicros;
    };
    const bool beforeFits = readsBack(withBefore);
    const bool afterFits = readsBack(withAfter);
    // Both fit on an ordinary day, when they are equal, or when the wall time occurs twice. With
    // offsets 7200 before and 3600 after, 02:30 gives 00:30 and 01:30 UTC, and the earlier is
    // taken.
    if (beforeFits && afterFits) return std::min(withBefore, withAfter);
    if (afterFits) return withAfter;
    // For a change from 3600 to 7200 at 01:00 UTC, the skipped 02:30 becomes 01:30 UTC, which
    // reads back as 03:30.
    return withBefore;  // fits, or the wall time is in a gap: the offset before the change carries it past
}

int64_t SystemClock::UtcNowMicros() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int32_t SystemClock::UtcOffsetSeconds(int64_t utcMicros) const {
    const std::time_t t = static_cast<std::time_t>(FloorDiv(utcMicros, civil::kMicrosPerSecond));
    std::tm local{};
    // An instant localtime_r cannot express is treated as having no offset from UTC.
    if (localtime_r(&t, &local) == nullptr) return 0;
    return static_cast<int32_t>(local.tm_gmtoff);
}

int32_t FixedClock::UtcOffsetSeconds(int64_t utcMicros) const {
    if (offset_) return *offset_;
    // The machine's offset is looked up for the instant asked about, not for the time this clock
    // stands at.
    return SystemClock().UtcOffsetSeconds(utcMicros);
}

namespace civil {

// Howard Hinnant's days_from_civil / civil_from_days.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March so that the leap day comes last; January and February belong to
    // the year before.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t mp = (m + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, y is 1969, era 4, yoe 369 and doy 306, so doe is 135080 and 584388 + 135080
    // - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& year, int& month, int& day) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // The corrections take out leap days before dividing by 365. On an era's last day, 146096,
    // they leave 145999, giving year 399 where plain division would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Undoes the March start: January and February fall in the next calendar year.
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

int64_t DayOf(int64_t micros) { return FloorDiv(micros, kMicrosPerDay); }

bool IsLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DayOfYear(int64_t days) {
    int64_t year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days, year, month, day);
    return static_cast<int>(days - DaysFromCivil(year, 1, 1)) + 1;
}

}  // namespace civil

bool ParseClockTime(std::string_view s, int64_t& utcMicros, std::optional<int32_t>& offsetSeconds, std::string& error) {
    int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    // Each index is guarded by a size test to its left, so the order of these conditions matters.
    const bool shape = Digits(s, 0, 4, y) && s.size() > 4 && s[4] == '-' && Digits(s, 5, 2, mo) && s.size() > 7 &&
                       s[7] == '-' && Digits(s, 8, 2, d) && s.size() > 10 && (s[10] == 'T' || s[10] == ' ') &&
                       Digits(s, 11, 2, h) && s.size() > 13 && s[13] == ':' && Digits(s, 14, 2, mi) && s.size() > 16 &&
                       s[16] == ':' && Digits(s, 17, 2, se);
    if (!shape) {
        error = "expected YYYY-MM-DDTHH:MM:SS, got \"" + std::string(s) + "\"";
        return false;
    }
    const int64_t monthDays[] = {31, civil::IsLeapYear(y) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes monthDays; the order keeps the lookup in range.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > monthDays[mo - 1] || h > 23 || mi > 59 || se > 59) {
        error = "no such date or time: \"" + std::string(s) + "\"";
        return false;
    }
    size_t at = 19;
    int64_t fraction = 0;
    if (at < s.size() && s[at] == '.') {
        ++at;
        int digits = 0;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
            // Digits past the sixth are consumed but dropped, so finer fractions are cut off, not
            // rounded.
            if (digits < 6) fraction = fraction * 10 + (s[at] - '0');
            ++digits;
            ++at;
        }
        if (digits == 0) {
            error = "no digits after the decimal point in \"" + std::string(s) + "\"";
            return false;
        }
        // Scales short fractions to microseconds: ".25" reads as 25 and becomes 250000.
        for (int i = digits; i < 6; ++i) fraction *= 10;
    }
    // Clears any value the caller passed in, because an empty offset below means the text named no
    // zone.
    offsetSeconds.reset();
    if (at < s.size()) {
        if (s[at] == 'Z' && at + 1 == s.size()) {
            offsetSeconds = 0;
        } else if ((s[at] == '+' || s[at] == '-') && at + 6 == s.size() && s[at + 3] == ':') {
            int64_t oh = 0, om = 0;
            if (!Digits(s, at + 1, 2, oh) || !Digits(s, at + 4, 2, om) || oh > 14 || om > 59) {
                error = "bad UTC offset in \"" + std::string(s) + "\"";
                return false;
            }
            const int64_t off = oh * 3600 + om * 60;
            offsetSeconds = static_cast<int32_t>(s[at] == '-' ? -off : off);
        } else {
            error = "unexpected text after the time in \"" + std::string(s) + "\"";
            return false;
        }
    }
    const int64_t wall =
        (civil::DaysFromCivil(y, static_cast<int>(mo), static_cast<int>(d)) * 86400 + h * 3600 + mi * 60 + se) *
            civil::kMicrosPerSecond +
        fraction;
    if (offsetSeconds) {
        // Local time is UTC plus the offset, so 12:00+02:00 becomes 10:00 UTC.
        utcMicros = wall - int64_t{*offsetSeconds} * civil::kMicrosPerSecond;
        return true;
    }
    const auto utc = LocalWallToUtc(wall);
    if (!utc) {
        error = "cannot place \"" + std::string(s) + "\" in the local time zone";
        return false;
    }
    utcMicros = *utc;
    return true;
}

}  // namespace kestrix::engine
