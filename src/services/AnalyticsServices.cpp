/*
 * Appends named events as one-line JSON objects to two size-rotated files, one for each service. A
 * service has its folder checked on a worker thread, and the answer returns through the
 * main-thread queue; only a good one opens the file, so events logged before then are dropped.
 * After that an event passes through EventLine and Dump to Append, which writes it on the caller's
 * thread. A flag shared with the posted answers is cleared when the service is destroyed, so a
 * late answer is ignored.
 */
#include "services/AnalyticsServices.h"

#include <cinttypes>
#include <future>
#include <map>
#include <mutex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/Services.h"

namespace kestrix {

namespace fs = std::filesystem;

// ---- the files -------------------------------------------------------------------

namespace {

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

// Weak pointers let a file close when its last owner lets go. The key is the path as given, so
// callers must spell it the same way to share a writer.
std::map<fs::path, std::weak_ptr<JsonLinesFile>>& Registry() {
    static std::map<fs::path, std::weak_ptr<JsonLinesFile>> files;
    return files;
}

// The number goes before the extension: app_events.jsonl with n = 2 becomes app_events.2.jsonl.
fs::path Rotated(const fs::path& file, int n) {
    fs::path p = file;
    p.replace_filename(file.stem().string() + "." + std::to_string(n) + file.extension().string());
    return p;
}

// "2026-12-26T04:00:00.123Z": when it happened, to the millisecond.
std::string UtcText(int64_t micros) {
    const int64_t day = engine::civil::DayOf(micros);
    int64_t year = 0;
    int month = 0;
    int mday = 0;
    engine::civil::CivilFromDays(day, year, month, mday);
    // For the time above inDay is 14,400,123,000: 14,400 whole seconds give 04:00:00, and the
    // remaining 123,000 microseconds are cut down to 123 ms.
    const int64_t inDay = micros - day * engine::civil::kMicrosPerDay;
    const int64_t secs = inDay / engine::civil::kMicrosPerSecond;
    const int64_t millis = (inDay % engine::civil::kMicrosPerSecond) / 1000;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04" PRId64 "-%02d-%02dT%02d:%02d:%02d.%03dZ", year, month, mday,
                  static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60),
                  static_cast<int>(millis));
    return buf;
}

nlohmann::ordered_json EventLine(const std::string& name) {
    nlohmann::ordered_json line;
    line["event"] = name;
    line["time"] = UtcText(engine::Clock::NowUtc());
    return line;
}

// An indent of -1 keeps the object on one line, and line breaks inside strings come out escaped,
// as Append needs.
std::string Dump(const nlohmann::ordered_json& line) {
    // Event names and keys come from the game; a stray byte must not make the line unreadable.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::shared_ptr<JsonLinesFile> JsonLinesFile::Open(const fs::path& file) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    // A new path gets an empty slot, whose lock() gives null just like that of a writer already
    // gone; both go on to make a new one.
    std::weak_ptr<JsonLinesFile>& slot = Registry()[file];
    if (std::shared_ptr<JsonLinesFile> existing = slot.lock()) return existing;
    auto made = std::make_shared<JsonLinesFile>(file);
    slot = made;
    return made;
}

JsonLinesFile::JsonLinesFile(fs::path file) : file_(std::move(file)) {}

JsonLinesFile::~JsonLinesFile() {
    if (out_ != nullptr) std::fclose(out_);
}

// Append mode keeps what earlier runs wrote, and the size is read from disk so that those bytes
// count towards maxBytes.
bool JsonLinesFile::EnsureOpen() {
    if (out_ != nullptr) return true;
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    out_ = std::fopen(file_.c_str(), "ab");
    if (out_ == nullptr) return false;
    const uintmax_t size = fs::file_size(file_, ec);
    size_ = ec ? 0 : size;
    return true;
}

// The stream is closed first, so that the next EnsureOpen starts a new file instead of writing on
// into the renamed one.
void JsonLinesFile::Rotate() {
    if (out_ != nullptr) std::fclose(out_);
    out_ = nullptr;
    std::error_code ec;
    fs::remove(Rotated(file_, keep), ec);
    // Oldest first, so no file lands on one not yet moved: with keep = 3, .3 is removed, .2
    // becomes .3, .1 becomes .2, then the live file becomes .1. Errors are ignored, as the older
    // files may not exist yet.
    for (int n = keep - 1; n >= 1; --n) fs::rename(Rotated(file_, n), Rotated(file_, n + 1), ec);
    if (keep >= 1) {
        fs::rename(file_, Rotated(file_, 1), ec);
    } else {
        fs::remove(file_, ec);
    }
    size_ = 0;
}

// Takes no lock, so calls on one writer must not overlap; the registry's mutex covers Open only.
bool JsonLinesFile::Append(std::string_view line) {
    if (!EnsureOpen()) return false;
    // The 1 is the line break. With 1,048,500 bytes written and the default limit of 1,048,576, a
    // 75-byte line just fits and an 80-byte one rotates first. An empty file is not rotated, so a
    // line longer than the limit is still written.
    if (size_ > 0 && size_ + line.size() + 1 > maxBytes) {
        Rotate();
        if (!EnsureOpen()) return false;
    }
    std::string text(line);
    text += '\n';
    const size_t written = std::fwrite(text.data(), 1, text.size(), out_);
    const bool ok = written == text.size() && std::fflush(out_) == 0;
    size_ += written;
    if (!ok) {
        // Reopened at the next line: a full disk or a removed folder may have come back.
        std::fclose(out_);
        out_ = nullptr;
    }
    return ok;
}

fs::path AnalyticsFolder() {
    fs::path dir = engine::Services::DataDir();
    // An unconfigured world (a test, a tool) keeps its files where its preferences go.
    if (dir.empty()) dir = fs::temp_directory_path() / "kestrix-unconfigured";
    return dir / "analytics";
}

const char* AnalyticsDependencyStatusName(AnalyticsDependencyStatus status) {
    switch (status) {
        case AnalyticsDependencyStatus::Available: return "Available";
        case AnalyticsDependencyStatus::UnavailableNoFolder: return "UnavailableNoFolder";
        case AnalyticsDependencyStatus::UnavailableReadOnly: return "UnavailableReadOnly";
    }
    return "Unknown";
}

AnalyticsDependencyStatus CheckAnalyticsFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // This decides, not the error from making the folder: an existing folder passes and a plain
    // file of that name does not.
    if (!fs::is_directory(folder, ec)) return AnalyticsDependencyStatus::UnavailableNoFolder;
    // Written by appending only: a probe file of its own, so no event file is touched from here.
    const fs::path probe = folder / ".probe";
    std::FILE* f = std::fopen(probe.c_str(), "ab");
    if (f == nullptr) return AnalyticsDependencyStatus::UnavailableReadOnly;
    std::fclose(f);
    fs::remove(probe, ec);
    return AnalyticsDependencyStatus::Available;
}

// ---- the workers -------------------------------------------------------------------

AnalyticsWorkers::~AnalyticsWorkers() {
    for (std::thread& t : threads_) {
        if (t.joinable()) t.join();
    }
}

void AnalyticsWorkers::Run(std::function<AnalyticsDependencyStatus()> check,
                           std::function<void(AnalyticsDependencyStatus)> deliver, std::shared_ptr<bool> alive) {
    std::shared_ptr<engine::MainThreadQueue> queue = engine::Services::MainThread();
    auto result = std::make_shared<std::promise<AnalyticsDependencyStatus>>();
    // A shared_future can be copied and its get() is const, so the posted lambda can hold it by
    // value.
    std::shared_future<AnalyticsDependencyStatus> answer = result->get_future().share();
    threads_.emplace_back([check = std::move(check), result] { result->set_value(check()); });
    // The answer is taken on the main thread at the end of this frame (waiting for the worker if it
    // is still at it, which a folder check hardly is), so a run's frames see it at the same frame
    // every time; the owner is looked at there, where it is destroyed.
    (void)queue->Post([deliver = std::move(deliver), alive = std::move(alive), answer] {
        const AnalyticsDependencyStatus status = answer.get();
        // The services' deliver functions hold a bare this, so the flag is read before the call;
        // sharing it keeps it readable after the service has gone.
        if (*alive) deliver(status);
    });
}

// ---- the app-events service ----------------------------------------------------------

AppEventsService::AppEventsService() : alive_(std::make_shared<bool>(true)) {}

// The flag falls first; then workers_, declared last and so destroyed first, joins its threads
// while the other members still exist.
AppEventsService::~AppEventsService() { *alive_ = false; }

void AppEventsService::Init(std::function<void()> onInitialized) {
    if (initialized_) {
        if (onInitialized) onInitialized();
        return;
    }
    if (onInitialized) callbacks_.push_back(std::move(onInitialized));
    if (initializing_) return;
    initializing_ = true;
    const fs::path folder = AnalyticsFolder();
    workers_.Run([folder] { return CheckAnalyticsFolder(folder); },
                 [this, folder](AnalyticsDependencyStatus status) {
                     // Cleared on either outcome, so that after a failure a later Init can start a
                     // new check.
                     initializing_ = false;
                     if (status != AnalyticsDependencyStatus::Available) {
                         // Not initialised: the next activation tries again.
                         callbacks_.clear();
                         return;
                     }
                     file_ = JsonLinesFile::Open(folder / kFileName);
                     // Set before the callbacks run, so one that logs an event or calls Init again
                     // finds the service ready.
                     initialized_ = true;
                     std::vector<std::function<void()>> callbacks = std::move(callbacks_);
                     callbacks_.clear();
                     for (auto& cb : callbacks) cb();
                 },
                 alive_);
}

void AppEventsService::ActivateApp() { Write("app_activated", nullptr); }

void AppEventsService::LogAppEvent(const std::string& name, const std::vector<Param>& parameters) {
    Write(name, &parameters);
}

void AppEventsService::Write(const std::string& name, const std::vector<Param>* parameters) {
    if (!initialized_ || !file_) return;
    nlohmann::ordered_json line = EventLine(name);
    if (parameters != nullptr && !parameters->empty()) {
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        for (const Param& p : *parameters) {
            // The number 5 is written as 5, the text "5" with its quotes. A key given twice keeps
            // its first place and its last value.
            if (p.isNumber) {
                params[p.key] = p.number;
            } else {
                params[p.key] = p.text;
            }
        }
        line["params"] = std::move(params);
    }
    (void)file_->Append(Dump(line));
}

// ---- the event-log service -----------------------------------------------------------

EventLogService::EventLogService() : alive_(std::make_shared<bool>(true)) {}

EventLogService::~EventLogService() { *alive_ = false; }

void EventLogService::CheckAndFixDependenciesAsync(std::function<void(AnalyticsDependencyStatus)> done) {
    const fs::path folder = AnalyticsFolder();
    workers_.Run([folder] { return CheckAnalyticsFolder(folder); },
                 [this, folder, done = std::move(done)](AnalyticsDependencyStatus status) {
                     // Each call runs a new check, but only the first good one opens the file. A
                     // later failure reaches done without making available_ false again.
                     if (status == AnalyticsDependencyStatus::Available && !file_) {
                         file_ = JsonLinesFile::Open(folder / kFileName);
                         available_ = true;
                     }
                     if (done) done(status);
                 },
                 alive_);
}

void EventLogService::LogEvent(const std::string& name,
                               const std::vector<std::pair<std::string, std::string>>& parameters) {
    if (!available_ || !file_) return;
    nlohmann::ordered_json line = EventLine(name);
    if (!parameters.empty()) {
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        for (const auto& [key, value] : parameters) params[key] = value;
        line["params"] = std::move(params);
    }
    (void)file_->Append(Dump(line));
}

}  // namespace kestrix
