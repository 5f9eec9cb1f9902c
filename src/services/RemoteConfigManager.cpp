#include "services/RemoteConfigManager.h"

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/Services.h"
#include "services/TrackingManager.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace kestrix {
namespace {

RemoteConfigFetch Failed(std::string error) {
    RemoteConfigFetch f;
    f.status = RemoteFetchStatus::Failure;
    f.error = std::move(error);
    return f;
}

}  // namespace

RemoteConfigManager::RemoteConfigManager() : mAnalyticsReady([] { return TrackingManager::IsEventLogReady(); }) {}

// Cancels a fetch still running and waits for its worker, which the cancel makes quick.
RemoteConfigManager::~RemoteConfigManager() = default;

engine::Routine RemoteConfigManager::Init(std::function<void()> callback) {
    mCallback = std::move(callback);
    // Nothing touches the configuration before analytics is ready; if it never is,
    // this waits for the rest of the run.
    co_await engine::WaitUntil{[this] { return !mAnalyticsReady || mAnalyticsReady(); }};
    InitializeRemoteConfig();
}

void RemoteConfigManager::InitializeRemoteConfig() {
    defaults_.insert_or_assign(sTrailPerDayKey, 1);
    FetchDataAsync();
}

void RemoteConfigManager::FetchDataAsync() {
    std::shared_ptr<engine::MainThreadQueue> queue = engine::Services::MainThread();
    lastStatus_ = RemoteFetchStatus::Pending;
    // A fetch still running is cancelled; only the newest one reports.
    fetch_.reset();
    const uint64_t generation = ++generation_;
    const std::string url = engine::Services::Settings().Get("remote_config_url");
    // Posted through the queue like a real answer, so completion always comes at the end of a frame.
    auto deliver = [this, queue, generation](RemoteConfigFetch result) {
        queue->Post([this, generation, result = std::move(result)]() mutable {
            if (generation == generation_) FetchComplete(std::move(result));
        });
    };
    if (url.empty()) {
        deliver(Failed("no remote_config_url set"));
        return;
    }
    engine::HttpRequest request;
    request.url = url;
    request.maxBodyBytes = 64 * 1024;  // the document is a few keys
    request.connectTimeoutMs = mConnectTimeoutMs;
    request.totalTimeoutMs = mTotalTimeoutMs;
    fetch_ = std::make_unique<engine::HttpFetch>(std::move(request), [deliver, url](engine::HttpResponse r) {
        // Parsed here on the worker; only the checked result crosses to the main thread.
        if (r.error == engine::HttpError::Cancelled) return;
        deliver(r.ok() ? ReadDocument(r.body)
                       : Failed(url + ": " + engine::HttpErrorName(r.error) + " (" + r.message + ")"));
    });
}

void RemoteConfigManager::FetchComplete(RemoteConfigFetch fetchTask) {
    lastStatus_ = fetchTask.status;
    if (fetchTask.status == RemoteFetchStatus::Success) {
        active_ = std::move(fetchTask.values);
    } else {
        engine::Log::Info("RemoteConfig: fetch failed: %s; defaults kept", fetchTask.error.c_str());
    }
    if (mCallback) mCallback();
}

int64_t RemoteConfigManager::GetLongValue(std::string_view key) const {
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return 0;
}

RemoteConfigFetch RemoteConfigManager::ReadDocument(std::string_view body) {
    nlohmann::json doc = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return Failed("remote config: not a JSON document");
    if (!doc.is_object())
        return Failed(std::string("remote config: top level is ") + doc.type_name() + ", expected object");
    RemoteConfigFetch f;
    f.status = RemoteFetchStatus::Success;
    if (auto it = doc.find(sTrailPerDayKey); it != doc.end()) {
        const nlohmann::json& v = *it;
        if (!v.is_number_integer()) return Failed("remote config: trail_per_day " + v.dump() + " is not an integer");
        // Unsigned values past the signed range would wrap: compare before reading as signed.
        const bool inRange = v.is_number_unsigned()
                                 ? v.get<uint64_t>() <= static_cast<uint64_t>(kTrailPerDayMax)
                                 : v.get<int64_t>() >= kTrailPerDayMin && v.get<int64_t>() <= kTrailPerDayMax;
        if (!inRange)
            return Failed("remote config: trail_per_day " + v.dump() + " is out of range " +
                          std::to_string(kTrailPerDayMin) + ".." + std::to_string(kTrailPerDayMax));
        f.values.emplace(sTrailPerDayKey, v.get<int64_t>());
    }
    return f;
}

}  // namespace kestrix
