/*
 * Keeps the list of pending reminders in memory and mirrors it to a JSON file in the save profile
 * when that profile is on disk. Every change goes through Persist, which rewrites the whole file,
 * or only notes the need while writes are held back until ReleaseWrites. Init empties the list and
 * the file, so reminders must be scheduled after it. Moments are stored in UTC microseconds;
 * ReminderTime works them out on the local clock so that none falls in the night.
 */
#include "services/LocalNotificationManager.h"

#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Clock.h"
#include "engine/platform/OutsideFile.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/Services.h"
#include "save/DateTimeHelper.h"
#include "save/SaveProfile.h"
#include "services/TrackingManager.h"

#include <nlohmann/json.hpp>

namespace kestrix {
namespace {

using engine::civil::kMicrosPerDay;
using engine::civil::kMicrosPerSecond;
constexpr int64_t kMicrosPerHour = 3600 * kMicrosPerSecond;

// A schedule holds a handful of entries; anything near this is not one of ours.
constexpr engine::OutsideFileKind kScheduleKind{"notifications", 256 * 1024};

// Tracking hears nothing before its first frame, nor its services before they are ready; the
// opening is reported once they are.
void TrackOpenedWhenReady(const std::shared_ptr<engine::MainThreadQueue>& queue) {
    TrackingManager* tracking = TrackingManager::I();
    if (tracking == nullptr) return;
    if (tracking->AllServicesReady()) {
        tracking->TrackEvent("OPEN_BY_NOTIFICATION");
        return;
    }
    // Tries again by posting itself until the services are ready or the manager is gone. The
    // lambda holds its own share of the queue for the next attempt.
    queue->Post([queue] { TrackOpenedWhenReady(queue); });
}

// To the second: a reminder has no use for a fraction.
std::string LocalIso(int64_t utcMicros) {
    // Whole days come off first, then the rest of the day is cut down to full seconds: 1.9 s past
    // midnight becomes 1 s.
    const int64_t utc =
        engine::civil::DayOf(utcMicros) * kMicrosPerDay +
        (utcMicros - engine::civil::DayOf(utcMicros) * kMicrosPerDay) / kMicrosPerSecond * kMicrosPerSecond;
    DateTime t;
    // The offset is the one in force at the reminder's moment, not today's, so a reminder that
    // lies beyond a clock change is written with the right local time.
    t.offsetSeconds = engine::Clock::OffsetAt(utc);
    t.wallMicros = utc + int64_t{t.offsetSeconds} * kMicrosPerSecond;
    t.hasOffset = true;
    return t.ToIso();
}

// What is wrong with an old schedule file, or "" when it is one (or there is none).
std::string ScheduleProblem(const std::filesystem::path& file) {
    std::string text;
    std::string error;
    const engine::ReadResult read = engine::ReadOutsideFile(file, kScheduleKind, text, error);
    if (read == engine::ReadResult::Missing) return "";
    if (read != engine::ReadResult::Ok) return error;
    const std::string name = std::string(kScheduleKind.name) + " " + file.string();
    // Nesting depth is checked before the parser builds anything from the text. The parse itself
    // is told not to throw, so bad JSON comes back as a discarded value and becomes a message like
    // the other problems.
    if (!engine::JsonDepthWithin(text, error)) return name + ": " + error;
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return name + ": not JSON";
    if (!doc.is_object()) return name + ": not a JSON object";
    const auto entries = doc.find("notifications");
    if (entries == doc.end() || !entries->is_array()) return name + ": field \"notifications\" is not a list";
    return "";
}

}  // namespace

// Moves a local time into the hours from 6 to 22 and keeps its minutes. 23:30 gains seven hours
// and becomes 06:30 the next day, and 02:15 becomes 06:15, while 22:59 stays. The result only ever
// moves later.
int64_t MoveOutOfNight(int64_t localWallMicros) {
    auto hourOf = [](int64_t wall) {
        return static_cast<int>((wall - engine::civil::DayOf(wall) * kMicrosPerDay) / kMicrosPerHour);
    };
    int64_t wall = localWallMicros;
    if (hourOf(wall) > 22) wall += 7 * kMicrosPerHour;
    if (const int hour = hourOf(wall); hour < 6) wall += (6 - hour) * kMicrosPerHour;
    return wall;
}

// Called at 20:30 with 4 hours, this reaches 00:30 and ends at 06:30. Called at 23:10 with 1 day,
// it reaches 23:10 the next day and ends at 06:10 on the day after.
int64_t ReminderTime(int64_t utcMicros, int days, int hours) {
    // Hours are time that passes; days keep the time of day, across a change of offset too.
    const int64_t later = utcMicros + hours * kMicrosPerHour;
    const int64_t wall = engine::Clock::LocalFromUtc(later) + days * kMicrosPerDay;
    return engine::Clock::UtcFromLocal(MoveOutOfNight(wall));
}

// An empty path means that the profile is not on disk. Callers take it as a sign to keep the
// reminders in memory only.
std::filesystem::path LocalNotificationManager::ScheduleFile() const {
    const SaveProfile& profile = SaveProfile::Current();
    return profile.OnDisk() ? profile.Dir() / kFileName : std::filesystem::path();
}

// A world must be current, as its platform services supply the seed. The same seed gives the same
// draw for the tournament reminder.
void LocalNotificationManager::Init(bool openedFromNotification) {
    openedFromNotification_ = openedFromNotification;
    // Its own stream: a draw from the world's would change every fight that follows the start-up.
    const uint64_t seed = engine::World::Current()->Service<engine::PlatformServices>().seed;
    random_.Seed(engine::Random::Mix(seed, 0x6e6f74696679ULL));
    if (openedFromNotification) ReportOpened();
    CancelAll();
}

void LocalNotificationManager::ReportOpened() { TrackOpenedWhenReady(engine::Services::MainThread()); }

void LocalNotificationManager::CancelAll() {
    pending_.clear();
    // Clearing this lets the next failed write be logged once more; until then repeated failures
    // stay quiet.
    writeFailureLogged_ = false;
    const std::filesystem::path file = ScheduleFile();
    if (file.empty()) return;
    // The old file has to be examined before Persist overwrites it. The finding waits in this
    // field, through held writes too, until a write is tried and can say what became of the file.
    replacing_ = ScheduleProblem(file);
    Persist();
}

void LocalNotificationManager::Persist() {
    if (holding_) {
        dirty_ = true;
        return;
    }
    dirty_ = false;
    const std::filesystem::path file = ScheduleFile();
    if (file.empty()) return;
    // Taking the text out of the field means that a problem with the old file is reported with one
    // write attempt and not with later ones.
    const std::string problem = std::exchange(replacing_, {});
    std::string error;
    if (!WriteSchedule(error)) {
        if (writeFailureLogged_) return;
        writeFailureLogged_ = true;
        engine::Log::Warning("%s%snotifications %s: not written: %s; reminders kept in memory", problem.c_str(),
                             problem.empty() ? "" : "; ", file.c_str(), error.c_str());
    } else if (!problem.empty()) {
        engine::Log::Warning("%s; replaced by this start's schedule", problem.c_str());
    }
}

// However many reminders were added while writes were held, they cost one write here, and none if
// nothing changed.
void LocalNotificationManager::ReleaseWrites() {
    holding_ = false;
    if (dirty_) Persist();
}

void LocalNotificationManager::CreateScheduledNotification(const std::string& title, const std::string& contentInfo,
                                                           const std::string& contentText, int64_t whenUtcMicros) {
    // Counted up before use and not reset by CancelAll, so an id does not come back while this
    // manager lives.
    ++mNotificationId;
    pending_.push_back({mNotificationId, title, contentInfo, contentText, whenUtcMicros, kSmallIcon});
    Persist();
}

void LocalNotificationManager::ScheduleBootNotifications() {
    const int64_t now = engine::Clock::NowUtc();
    CreateScheduledNotification(kTitle, "Free Lucky Spin!", "Come back and try your luck!", ReminderTime(now, 0, 4));
    const int days = random_.Range(2, 4);
    CreateScheduledNotification(kTitle, "Tournament", "Defeat all fighter to become great fighter!",
                                ReminderTime(now, days, 0));
}

void LocalNotificationManager::ScheduleDailyRewardReminder() {
    CreateScheduledNotification(kTitle, "Great Reward!", "Come back and get great reward!",
                                ReminderTime(engine::Clock::NowUtc(), 1, 0));
}

// Lists reminders in the order they were created, not by time. The ordered JSON type keeps the
// fields as written here instead of sorting them by name.
std::string LocalNotificationManager::ScheduleDocument() const {
    nlohmann::ordered_json doc;
    // What the phone's channel would be made with; the desktop has nobody to show it.
    doc["channel"] = {{"group", "kestrix"},  {"group_name", "Kestrix"}, {"id", "kestrix_reminders"},
                      {"name", "Reminders"}, {"badge", true},           {"lights", true},
                      {"vibration", true},   {"lock_screen", "public"}};
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ScheduledNotification& n : pending_) {
        list.push_back({{"id", n.id},
                        {"title", n.title},
                        {"info", n.contentInfo},
                        {"text", n.contentText},
                        {"when", LocalIso(n.whenUtcMicros)},
                        {"icon", n.smallIcon},
                        {"cancel_on_tap", true},
                        {"show_when", true}});
    }
    doc["notifications"] = std::move(list);
    return doc.dump(2) + "\n";
}

bool LocalNotificationManager::WriteSchedule(std::string& error) const {
    return engine::WriteFileAtomically(ScheduleFile(), ScheduleDocument(), error);
}

}  // namespace kestrix
