#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrix {

/// A date-time as the progress record keeps it: a wall-clock time and, for times
/// taken from the clock, the UTC offset it was taken at. The default is midnight
/// of 1 January of year 1 with no offset.
struct DateTime {
    int64_t wallMicros = kYearOne;  ///< wall-clock time, microseconds from 1970-01-01T00:00 on that wall
    int32_t offsetSeconds = 0;
    bool hasOffset = false;

    static const int64_t kYearOne;

    /// The calendar day (days from 1970-01-01) of this time in the clock's local zone now;
    /// a time without offset is taken as written.
    [[nodiscard]] int64_t LocalDay() const;
    /// The same wall time `years` years later (29 February becomes 28 February).
    [[nodiscard]] DateTime AddYears(int years) const;
    /// ISO 8601 with fractional seconds (trailing zeros dropped) and the offset,
    /// e.g. "2027-01-01T23:59:30.25+01:00"; the default reads "0001-01-01T00:00:00".
    [[nodiscard]] std::string ToIso() const;
    /// The inverse of ToIso (also "Z" and up to seven fractional digits); false on bad text.
    [[nodiscard]] static bool ParseIso(std::string_view text, DateTime& out);

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

/// The game's time source: the installed engine clock, read as local time.
class DateTimeHelper {
public:
    /// Now, local time with the current offset.
    [[nodiscard]] static DateTime GetTimeNow();
    /// A time from .NET-style ticks (100 ns units since 0001-01-01T00:00), no offset.
    [[nodiscard]] static DateTime GetTimeNow(int64_t ticks);
    /// Whole seconds from now to 23:59:59.999 of today, local time.
    [[nodiscard]] static int64_t TimeEndOfDay();
    /// Day of the year (1..366) of today's UTC date.
    [[nodiscard]] static int UtcDayOfYear();
};

}  // namespace kestrix
