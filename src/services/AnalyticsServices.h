#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Singleton.h"

namespace kestrix {

/// One file of JSON lines (one event an object a line), appended to and flushed
/// line by line, and rotated by size: past `maxBytes` the file becomes "NAME.1.jsonl"
/// (the one before that "NAME.2.jsonl", and so on up to `keep` old files).
/// There is one writer per file in the process: Open hands out the same one.
class JsonLinesFile {
public:
    static constexpr uintmax_t kDefaultMaxBytes = 1u << 20;
    static constexpr int kDefaultKeep = 3;

    /// The writer of `file` (made on first use; its folder is created when a line is written).
    [[nodiscard]] static std::shared_ptr<JsonLinesFile> Open(const std::filesystem::path& file);

    explicit JsonLinesFile(std::filesystem::path file);
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    /// Appends `line` (a JSON text without a line break) and a line break. False when
    /// it could not be written; the writer tries again at the next line.
    bool Append(std::string_view line);

    [[nodiscard]] const std::filesystem::path& path() const { return file_; }
    uintmax_t maxBytes = kDefaultMaxBytes;
    int keep = kDefaultKeep;

private:
    bool EnsureOpen();
    void Rotate();

    std::filesystem::path file_;
    std::FILE* out_ = nullptr;
    uintmax_t size_ = 0;
};

/// The folder of the analytics files: "analytics" in the data dir.
[[nodiscard]] std::filesystem::path AnalyticsFolder();

/// How the readiness check of an analytics service ended.
enum class AnalyticsDependencyStatus : uint8_t {
    Available,
    UnavailableNoFolder,  // no data dir, or the analytics folder cannot be made
    UnavailableReadOnly,  // the folder cannot be written to
};
[[nodiscard]] const char* AnalyticsDependencyStatusName(AnalyticsDependencyStatus status);

/// Checks (and fixes where it can: makes the folder) that `folder` takes files.
/// Touches nothing but the file system, so it may run on any thread.
[[nodiscard]] AnalyticsDependencyStatus CheckAnalyticsFolder(const std::filesystem::path& folder);

/// Runs `check` on a worker thread and hands its result to `deliver` on the world's
/// main thread, at the end of the frame in which it was asked for. Nothing is
/// delivered once the world or the owner of `alive` has gone. Workers are joined
/// when this is destroyed.
class AnalyticsWorkers {
public:
    AnalyticsWorkers() = default;
    ~AnalyticsWorkers();
    AnalyticsWorkers(const AnalyticsWorkers&) = delete;
    AnalyticsWorkers& operator=(const AnalyticsWorkers&) = delete;
    void Run(std::function<AnalyticsDependencyStatus()> check, std::function<void(AnalyticsDependencyStatus)> deliver,
             std::shared_ptr<bool> alive);

private:
    std::vector<std::thread> threads_;
};

/// The app-events service: logs named app events with their parameters as given
/// (numbers stay numbers) to "analytics/app_events.jsonl", and is told each time
/// the app becomes active. It logs nothing until its initialisation has completed.
class AppEventsService : public engine::Singleton<AppEventsService> {
public:
    static constexpr const char* kFileName = "app_events.jsonl";

    /// A parameter as the service takes it: a text or a whole number.
    struct Param {
        std::string key;
        bool isNumber = false;
        std::string text;
        int64_t number = 0;
    };

    AppEventsService();
    ~AppEventsService();

    [[nodiscard]] bool IsInitialized() const { return initialized_; }
    /// Checks its folder on a worker; on the main thread it then becomes initialised
    /// (when the folder takes files) and runs `onInitialized`. A second call while
    /// one is under way only adds its callback.
    void Init(std::function<void()> onInitialized);
    /// Notes that the app is active ("app_activated").
    void ActivateApp();
    void LogAppEvent(const std::string& name, const std::vector<Param>& parameters);

private:
    void Write(const std::string& name, const std::vector<Param>* parameters);

    bool initialized_ = false;
    bool initializing_ = false;
    std::vector<std::function<void()>> callbacks_;
    std::shared_ptr<JsonLinesFile> file_;
    std::shared_ptr<bool> alive_;
    AnalyticsWorkers workers_;
};

/// The event-log service: logs named events with text parameters to
/// "analytics/event_log.jsonl". It offers its default instance only to whoever
/// has seen its dependency check succeed.
class EventLogService : public engine::Singleton<EventLogService> {
public:
    static constexpr const char* kFileName = "event_log.jsonl";
    static constexpr const char* kEventLogin = "login";

    EventLogService();
    ~EventLogService();

    /// Checks and fixes its dependencies on a worker; `done` gets the status on the main thread.
    void CheckAndFixDependenciesAsync(std::function<void(AnalyticsDependencyStatus)> done);
    /// The default instance (this one) once a check has succeeded, else null.
    [[nodiscard]] EventLogService* DefaultInstance() { return available_ ? this : nullptr; }
    void LogEvent(const std::string& name, const std::vector<std::pair<std::string, std::string>>& parameters);

private:
    bool available_ = false;
    std::shared_ptr<JsonLinesFile> file_;
    std::shared_ptr<bool> alive_;
    AnalyticsWorkers workers_;
};

}  // namespace kestrix
