#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/platform/Random.h"

namespace kestrix {

/// One reminder waiting to be shown.
struct ScheduledNotification {
    int id = 0;
    std::string title;
    std::string contentInfo;
    std::string contentText;
    int64_t whenUtcMicros = 0;
    std::string smallIcon;
};

/// A local wall time (microseconds on the local wall) moved out of the night: a time whose hour
/// is after 22 goes 7 hours on, then one whose hour is before 6 goes on to that hour 6.
[[nodiscard]] int64_t MoveOutOfNight(int64_t localWallMicros);
/// The instant `hours` hours after `utcMicros`, then `days` calendar days on at the same local
/// time of day, moved out of the night on the local wall clock (daylight saving followed).
[[nodiscard]] int64_t ReminderTime(int64_t utcMicros, int days, int hours);

/// The game's local notifications. No notification service runs on the desktop, so what would be
/// posted to it is kept in the data dir's "notifications.json" (the channel and every pending
/// notification, times as local ISO 8601 with their offset), rewritten whole at each change;
/// an in-memory profile keeps it in memory only. Main thread only.
class LocalNotificationManager : public engine::Singleton<LocalNotificationManager> {
public:
    static constexpr const char* kFileName = "notifications.json";
    static constexpr const char* kTitle = "Kestrix";
    static constexpr const char* kSmallIcon = "notify_free";

    int mNotificationId = 0;  ///< the last id posted

    /// Start-up: reports an opening from a notification ("OPEN_BY_NOTIFICATION", sent as soon as
    /// tracking runs), sets up the channel and cancels every notification a previous start left.
    void Init(bool openedFromNotification);
    /// Posts one notification to appear at `whenUtcMicros`, under the next id.
    void CreateScheduledNotification(const std::string& title, const std::string& contentInfo,
                                     const std::string& contentText, int64_t whenUtcMicros);

    /// The start-up reminders: the free spin 4 hours on, the tournament 2 or 3 days on.
    void ScheduleBootNotifications();
    /// The daily reward's reminder, a day on; its owner decides whether one is due.
    void ScheduleDailyRewardReminder();

    /// Start-up posts several reminders in a row: held, they reach the schedule file in one write
    /// when released (written at once otherwise).
    void HoldWrites() { holding_ = true; }
    void ReleaseWrites();

    /// Whether this run was started by tapping one of the game's notifications (the launcher
    /// says so before start-up; Init reads it).
    void SetLaunchedFromNotification(bool launched) { launchedFromNotification_ = launched; }
    [[nodiscard]] bool LaunchedFromNotification() const { return launchedFromNotification_; }
    /// Whether the last Init was told the run was opened from a notification.
    [[nodiscard]] bool OpenedFromNotification() const { return openedFromNotification_; }

    [[nodiscard]] const std::vector<ScheduledNotification>& Pending() const { return pending_; }
    /// The schedule file of the current profile; empty for an in-memory one.
    [[nodiscard]] std::filesystem::path ScheduleFile() const;
    /// The schedule as it is written.
    [[nodiscard]] std::string ScheduleDocument() const;

private:
    void CancelAll();
    bool WriteSchedule(std::string& error) const;
    /// Writes the schedule now, or at ReleaseWrites while held; a failure is logged once per start.
    void Persist();
    void ReportOpened();

    std::vector<ScheduledNotification> pending_;
    engine::Random random_{1};
    bool launchedFromNotification_ = false;
    bool openedFromNotification_ = false;
    bool writeFailureLogged_ = false;
    bool holding_ = false;
    bool dirty_ = false;
    std::string replacing_;  ///< what was wrong with the last start's file, said with the first write
};

}  // namespace kestrix
