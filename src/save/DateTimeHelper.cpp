/*
 * Converts date-times between wall-clock microseconds, ISO text and calendar day numbers.
 * wallMicros already includes the offset, so UTC is reached by subtracting offsetSeconds, and the
 * offset is kept beside it for that purpose. Times read from the clock carry an offset, while
 * those made from ticks do not. ToIso and ParseIso are the pair through which the progress record
 * stores its dates.
 */
#include "save/DateTimeHelper.h"

#include <cstdio>
#include <optional>

#include "engine/platform/Clock.h"

namespace kestrix {

using namespace engine::civil;

// Negative, as year 1 lies 719162 days before 1970. It is also the base to which GetTimeNow(ticks)
// adds.
const int64_t DateTime::kYearOne = DaysFromCivil(1, 1, 1) * kMicrosPerDay;

int64_t DateTime::LocalDay() const {
    if (!hasOffset) return DayOf(wallMicros);
    // Goes through UTC so that times taken at different offsets are compared in one zone: 23:30 at
    // +01:00 is 22:30 UTC, which is 01:30 of the next day if the clock is now at +03:00.
    const int64_t utc = wallMicros - int64_t{offsetSeconds} * kMicrosPerSecond;
    return DayOf(utc + int64_t{engine::Clock::OffsetAt(utc)} * kMicrosPerSecond);
}

DateTime DateTime::AddYears(int years) const {
    const int64_t days = DayOf(wallMicros);
    const int64_t timeOfDay = wallMicros - days * kMicrosPerDay;
    int64_t y = 0;
    int m = 0;
    int d = 0;
    CivilFromDays(days, y, m, d);
    y += years;
    // The target year may lack the day: 2024-02-29 plus one year gives 2025-02-28. years may be
    // negative, as in the calls that pass -1.
    if (m == 2 && d == 29 && !IsLeapYear(y)) d = 28;
    DateTime out = *this;
    out.wallMicros = DaysFromCivil(y, m, d) * kMicrosPerDay + timeOfDay;
    return out;
}

std::string DateTime::ToIso() const {
    const int64_t days = DayOf(wallMicros);
    const int64_t micros = wallMicros - days * kMicrosPerDay;
    int64_t y = 0;
    int m = 0;
    int d = 0;
    CivilFromDays(days, y, m, d);
    const int64_t secs = micros / kMicrosPerSecond;
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                  static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                  static_cast<long long>(secs % 60));
    std::string out = text;
    // 250000 microseconds print as ".250000" and are cut to ".25". A fraction of zero is skipped,
    // so the trimming loop below always meets a non-zero digit.
    if (int64_t frac = micros % kMicrosPerSecond; frac != 0) {
        char f[16];
        std::snprintf(f, sizeof f, ".%06lld", static_cast<long long>(frac));
        std::string fs = f;
        while (fs.back() == '0') fs.pop_back();
        out += fs;
    }
    if (hasOffset) {
        // The sign is printed separately, so the digits come from the absolute value: -12600
        // seconds gives "-03:30".
        const int32_t off = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
        std::snprintf(text, sizeof text, "%c%02d:%02d", offsetSeconds < 0 ? '-' : '+', off / 3600, off / 60 % 60);
        out += text;
    }
    return out;
}

bool DateTime::ParseIso(std::string_view text, DateTime& out) {
    // Read the wall time as if at UTC, then apply the written offset, if any.
    std::string wallOnly(text);
    std::optional<int32_t> offset;
    const size_t t = wallOnly.find('T');
    if (t == std::string::npos) return false;
    // Searched from the 'T' onwards, because the hyphens of the date would match as well.
    const size_t zone = wallOnly.find_first_of("Z+-", t);
    std::string zoneText;
    if (zone != std::string::npos) {
        zoneText = wallOnly.substr(zone);
        wallOnly.resize(zone);
    }
    int64_t wall = 0;
    std::string error;
    std::optional<int32_t> none;
    if (!engine::ParseClockTime(wallOnly + "Z", wall, none, error)) return false;
    if (!zoneText.empty()) {
        int64_t probe = 0;
        // The zone alone, checked by the same reader on a fixed date.
        if (!engine::ParseClockTime("1970-01-01T00:00:00" + zoneText, probe, offset, error)) return false;
    }
    // Written only after both parts have parsed, so a false return leaves the caller's value as it
    // was.
    out.wallMicros = wall;
    out.hasOffset = offset.has_value();
    out.offsetSeconds = offset.value_or(0);
    return true;
}

DateTime DateTimeHelper::GetTimeNow() {
    const int64_t utc = engine::Clock::NowUtc();
    const int32_t offset = engine::Clock::OffsetAt(utc);
    DateTime now;
    now.wallMicros = utc + int64_t{offset} * kMicrosPerSecond;
    now.offsetSeconds = offset;
    now.hasOffset = true;
    return now;
}

DateTime DateTimeHelper::GetTimeNow(int64_t ticks) {
    DateTime out;
    // Ten ticks make one microsecond, and a remainder below that is dropped.
    out.wallMicros = DateTime::kYearOne + ticks / 10;
    return out;
}

int64_t DateTimeHelper::TimeEndOfDay() {
    const DateTime now = GetTimeNow();
    // At 23:59:30 exactly, 29.999 seconds remain and the result is 29. Within the last millisecond
    // the difference is negative, but the division cuts it to 0.
    const int64_t end = DayOf(now.wallMicros) * kMicrosPerDay + kMicrosPerDay - 1000;  // 23:59:59.999
    return (end - now.wallMicros) / kMicrosPerSecond;
}

// Changes at UTC midnight, while TimeEndOfDay counts to local midnight, so the two need not turn
// over together.
int DateTimeHelper::UtcDayOfYear() { return DayOfYear(DayOf(engine::Clock::NowUtc())); }

}  // namespace kestrix
