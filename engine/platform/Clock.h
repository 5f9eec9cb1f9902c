#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrix::engine {

/// Wall-clock time for the game's date rules (daily resets, trial days, timestamps).
/// Instants are microseconds since 1970-01-01T00:00:00 UTC. The process reads one
/// clock, the system's unless a test or the command line installed another.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual int64_t UtcNowMicros() const = 0;
    /// The local offset from UTC in seconds at `utcMicros` (daylight saving included).
    [[nodiscard]] virtual int32_t UtcOffsetSeconds(int64_t utcMicros) const = 0;

    /// The installed clock.
    [[nodiscard]] static std::shared_ptr<const Clock> Current();
    /// Installs `clock` for the whole process; null puts the system clock back.
    static void Install(std::shared_ptr<const Clock> clock);

    [[nodiscard]] static int64_t NowUtc() { return Current()->UtcNowMicros(); }
    [[nodiscard]] static int32_t OffsetAt(int64_t utcMicros) { return Current()->UtcOffsetSeconds(utcMicros); }
    /// The local wall time of an instant (microseconds on the local wall, counted as if it were UTC).
    [[nodiscard]] static int64_t LocalFromUtc(int64_t utcMicros);
    /// The instant a local wall time names in the installed clock's zone. A time the change to summer
    /// time skips is read with the offset before the change, so it lands as far past the change as it
    /// was into the gap; a time that happens twice takes the earlier instant.
    [[nodiscard]] static int64_t UtcFromLocal(int64_t wallMicros);
};

/// The machine's clock and time zone.
class SystemClock : public Clock {
public:
    [[nodiscard]] int64_t UtcNowMicros() const override;
    [[nodiscard]] int32_t UtcOffsetSeconds(int64_t utcMicros) const override;
};

/// A clock that stands still until moved: tests, and headless runs given --now.
/// Without a fixed offset it uses the machine's time zone.
class FixedClock : public Clock {
public:
    explicit FixedClock(int64_t utcMicros, std::optional<int32_t> offsetSeconds = std::nullopt)
        : now_(utcMicros), offset_(offsetSeconds) {}
    [[nodiscard]] int64_t UtcNowMicros() const override { return now_.load(); }
    [[nodiscard]] int32_t UtcOffsetSeconds(int64_t utcMicros) const override;
    void Set(int64_t utcMicros) { now_.store(utcMicros); }
    void AdvanceSeconds(double seconds) { now_.fetch_add(static_cast<int64_t>(seconds * 1e6)); }

private:
    std::atomic<int64_t> now_;
    std::optional<int32_t> offset_;
};

/// Installs a clock for a scope and puts the previous one back.
class ScopedClock {
public:
    explicit ScopedClock(std::shared_ptr<const Clock> clock) : previous_(Clock::Current()) {
        Clock::Install(std::move(clock));
    }
    ~ScopedClock() { Clock::Install(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::shared_ptr<const Clock> previous_;
};

namespace civil {
constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;
/// Days since 1970-01-01 of a proleptic Gregorian date (any year).
[[nodiscard]] int64_t DaysFromCivil(int64_t year, int month, int day);
void CivilFromDays(int64_t days, int64_t& year, int& month, int& day);
/// Floor division of micros into days.
[[nodiscard]] int64_t DayOf(int64_t micros);
/// Day of the year, 1..366.
[[nodiscard]] int DayOfYear(int64_t days);
[[nodiscard]] bool IsLeapYear(int64_t year);
}  // namespace civil

/// Reads "YYYY-MM-DDTHH:MM:SS[.fraction][Z|+HH:MM|-HH:MM]" (a space may stand for the T).
/// Without a zone the time is local to the machine. False with a reason on bad text.
[[nodiscard]] bool ParseClockTime(std::string_view text, int64_t& utcMicros, std::optional<int32_t>& offsetSeconds,
                                  std::string& error);

}  // namespace kestrix::engine
