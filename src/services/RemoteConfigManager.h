#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "engine/core/Singleton.h"

namespace kestrix::engine {
class HttpFetch;
}

namespace kestrix {

/// How the last fetch of the remote configuration ended.
enum class RemoteFetchStatus { NoFetchYet, Pending, Success, Failure };

/// What one fetch brought back, handed to the main thread as a whole.
struct RemoteConfigFetch {
    RemoteFetchStatus status = RemoteFetchStatus::Failure;
    std::map<std::string, int64_t, std::less<>> values;  // only on success
    std::string error;                                   // one line, on failure
};

/// The remote configuration: in-app defaults, one fetch per start from the
/// address in the "remote_config_url" setting (environment
/// KESTRIX_REMOTE_CONFIG_URL), activated values read by key. The fetch runs on a
/// worker thread; its outcome is applied on the main thread through the world's
/// main-thread queue, so readers never see a half-applied document.
class RemoteConfigManager : public engine::Singleton<RemoteConfigManager> {
public:
    static constexpr const char* sTrailPerDayKey = "trail_per_day";
    /// The allowed range of "trail_per_day"; 0 and negative values are real choices
    /// (no trial that day), anything past this is taken for a broken document.
    static constexpr int64_t kTrailPerDayMin = -1000;
    static constexpr int64_t kTrailPerDayMax = 1000;

    /// Called once the fetch has finished, whatever its outcome.
    std::function<void()> mCallback;
    /// Limits of one fetch: a slow or silent server must not hold the fetch long.
    long mConnectTimeoutMs = 5000;
    long mTotalTimeoutMs = 10000;
    /// Whether analytics is ready; the fetch waits for it. The tracking facade's by default.
    std::function<bool()> mAnalyticsReady;

    RemoteConfigManager();
    ~RemoteConfigManager();

    /// The start-up fetch, run by the caller as a routine: waits (checking each
    /// frame) until analytics is ready, then sets the defaults and fetches.
    engine::Routine Init(std::function<void()> callback);
    /// Sets the in-app defaults ("trail_per_day" = 1) and starts the fetch.
    void InitializeRemoteConfig();
    /// Starts a fetch on a worker thread, bypassing any earlier result. Its
    /// outcome reaches `FetchComplete` on the main thread at the end of a frame.
    void FetchDataAsync();
    /// Main thread: activates a successful fetch, then calls `mCallback`.
    void FetchComplete(RemoteConfigFetch fetchTask);
    /// The active value of `key`: fetched once activated, else the default, else 0.
    [[nodiscard]] int64_t GetLongValue(std::string_view key) const;

    [[nodiscard]] RemoteFetchStatus LastFetchStatus() const { return lastStatus_; }
    /// Checks a fetched document: a JSON object whose "trail_per_day", when
    /// present, is an integer in range. Anything else is a failure that keeps the defaults.
    [[nodiscard]] static RemoteConfigFetch ReadDocument(std::string_view body);

private:
    std::map<std::string, int64_t, std::less<>> defaults_;
    std::map<std::string, int64_t, std::less<>> active_;
    RemoteFetchStatus lastStatus_ = RemoteFetchStatus::NoFetchYet;
    std::unique_ptr<engine::HttpFetch> fetch_;
    uint64_t generation_ = 0;  // of the newest fetch; an older one's answer is dropped
};

}  // namespace kestrix
