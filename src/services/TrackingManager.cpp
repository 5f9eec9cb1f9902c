/*
 * Fans each game event out to two analytics adapters, so callers need not know which service is
 * ready. Start builds the adapters and initialises them, and events and pause changes then walk
 * the same list. One adapter asks its service at each call whether it is initialised; the other
 * holds a null instance pointer until an asynchronous dependency check succeeds. An event sent
 * while a gate is closed is dropped, not queued, which is why the readiness queries exist.
 */
#include "services/TrackingManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "services/AnalyticsServices.h"

namespace kestrix {

// The variant holds a string or an int32_t, so once the string test fails the integer read
// matches: 7 gives "7".
std::string TrackValueText(const TrackValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return std::to_string(std::get<int32_t>(value));
}

// ---- app events

namespace {

// Keeps order and duplicate keys. isNumber tells the reader which of number and text was filled
// in.
std::vector<AppEventsService::Param> AppParams(const TrackParams& parameters) {
    std::vector<AppEventsService::Param> out;
    out.reserve(parameters.size());
    for (const TrackParam& p : parameters) {
        AppEventsService::Param q;
        q.key = p.key;
        if (const auto* number = std::get_if<int32_t>(&p.value)) {
            q.isNumber = true;
            q.number = *number;
        } else {
            q.text = std::get<std::string>(p.value);
        }
        out.push_back(std::move(q));
    }
    return out;
}

}  // namespace

// Runs at start and again on each resume, so it handles a service in either state. The callback
// captures the service alone and does not depend on this adapter still existing.
void AppEventsAnalytics::Init() {
    AppEventsService* service = AppEventsService::I();
    if (service->IsInitialized()) {
        service->ActivateApp();
    } else {
        service->Init([service] { service->ActivateApp(); });
    }
}

void AppEventsAnalytics::TrackEvent(const std::string& eventName) {
    AppEventsService* service = AppEventsService::I();
    if (service->IsInitialized()) service->LogAppEvent(eventName, {});
}

void AppEventsAnalytics::TrackEvent(const std::string& eventName, const TrackParams& parameters) {
    AppEventsService* service = AppEventsService::I();
    if (service->IsInitialized()) service->LogAppEvent(eventName, AppParams(parameters));
}

void AppEventsAnalytics::ApplicationOnPause(bool Paused) {
    // A resume while the service is still uninitialised asks it to initialise again.
    if (!Paused) Init();
}

// ---- event log

EventLogAnalytics::EventLogAnalytics() : alive_(std::make_shared<bool>(true)) {}

// A pending callback shares this flag through its own shared_ptr, so the bool outlives the adapter
// and can still be read.
EventLogAnalytics::~EventLogAnalytics() { *alive_ = false; }

void EventLogAnalytics::Init() {
    EventLogService* service = EventLogService::I();
    // The answer comes back on the main thread; this adapter may be gone by then.
    service->CheckAndFixDependenciesAsync([this, alive = alive_, service](AnalyticsDependencyStatus status) {
        // Must come before any member is touched, because `this` dangles once the flag is false.
        if (!*alive) return;
        if (status == AnalyticsDependencyStatus::Available) {
            mInstance = service->DefaultInstance();
            if (mInstance != nullptr) mInstance->LogEvent(EventLogService::kEventLogin, {});
        } else {
            engine::Log::Error("Analytics: event log dependencies not available: %s",
                               AnalyticsDependencyStatusName(status));
        }
    });
}

void EventLogAnalytics::TrackEvent(const std::string& eventName) {
    if (mInstance != nullptr) mInstance->LogEvent(eventName, {});
}

void EventLogAnalytics::TrackEvent(const std::string& eventName, const TrackParams& parameters) {
    // Returning early also spares building the text list for an event that would be dropped.
    if (mInstance == nullptr) return;
    std::vector<std::pair<std::string, std::string>> texts;
    texts.reserve(parameters.size());
    for (const TrackParam& p : parameters) texts.emplace_back(p.key, TrackValueText(p.value));
    mInstance->LogEvent(eventName, texts);
}

// ---- the facade

void TrackingManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

bool TrackingManager::AllServicesReady() const {
    // Before Start the list is empty and the loop alone would answer true.
    if (!mInited) return false;
    for (const auto& a : Analytics) {
        if (const auto* log = dynamic_cast<const EventLogAnalytics*>(a.get()); log != nullptr && !log->mInstance)
            return false;
        if (dynamic_cast<const AppEventsAnalytics*>(a.get()) != nullptr && !AppEventsService::I()->IsInitialized())
            return false;
    }
    return true;
}

// Needs no mInited test: an instance pointer is set only after the adapter's Init has run. A world
// without the facade counts as not ready.
bool TrackingManager::IsEventLogReady() {
    const TrackingManager* tracking = Peek();
    if (tracking == nullptr) return false;
    for (const auto& a : tracking->Analytics) {
        if (const auto* log = dynamic_cast<const EventLogAnalytics*>(a.get()); log != nullptr && log->mInstance)
            return true;
    }
    return false;
}

void TrackingManager::Start() {
    Analytics.push_back(std::make_unique<AppEventsAnalytics>());
    Analytics.push_back(std::make_unique<EventLogAnalytics>());
    for (auto& a : Analytics) a->Init();
    // Raised last, so an event sent through the facade during an adapter's Init is dropped.
    mInited = true;
}

void TrackingManager::TrackEvent(const std::string& eventName) {
    if (!mInited) return;
    for (auto& a : Analytics) a->TrackEvent(eventName);
}

void TrackingManager::TrackEvent(const std::string& eventName, const TrackParams& parameters) {
    if (!mInited) return;
    for (auto& a : Analytics) a->TrackEvent(eventName, parameters);
}

void TrackingManager::TrackEvent(const std::string& eventName, const std::string& Key, const std::string& value) {
    TrackEvent(eventName, TrackParams{{Key, value}});
}

void TrackingManager::OnApplicationPause(bool pauseStatus) {
    if (!mInited) return;
    for (auto& a : Analytics) a->ApplicationOnPause(pauseStatus);
}

}  // namespace kestrix
