#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Singleton.h"

namespace kestrix {

/// A parameter value: a text or a 32-bit integer (enumerators go by their name, as text).
using TrackValue = std::variant<std::string, int32_t>;
struct TrackParam {
    std::string key;
    TrackValue value;
};
/// An event's parameters in the order they were added, which services keep.
using TrackParams = std::vector<TrackParam>;

/// The text form of a value: the text itself, or the integer in decimal.
[[nodiscard]] std::string TrackValueText(const TrackValue& value);

/// One analytics service behind the tracking facade.
class IAnalytic {
public:
    virtual ~IAnalytic() = default;
    virtual void Init() = 0;
    virtual void TrackEvent(const std::string& eventName) = 0;
    virtual void TrackEvent(const std::string& eventName, const TrackParams& parameters) = 0;
    virtual void ApplicationOnPause(bool Paused) = 0;
};

/// The adapter to the app-events service: events go to the service with their
/// parameters as they are (numbers as numbers), only while the service reports
/// itself initialised; the app's activation is reported at start and on each resume.
class AppEventsAnalytics : public IAnalytic {
public:
    void Init() override;
    void TrackEvent(const std::string& eventName) override;
    void TrackEvent(const std::string& eventName, const TrackParams& parameters) override;
    void ApplicationOnPause(bool Paused) override;
};

class EventLogService;

/// The adapter to the event-log service: silent until the service's dependency
/// check, run on a worker thread, has reported success on the main thread (for the
/// rest of the process when it fails); parameters go as their text forms, in order.
class EventLogAnalytics : public IAnalytic {
public:
    EventLogAnalytics();
    ~EventLogAnalytics() override;
    EventLogAnalytics(const EventLogAnalytics&) = delete;
    EventLogAnalytics& operator=(const EventLogAnalytics&) = delete;

    /// The service's default instance, once its dependencies are known to be there.
    EventLogService* mInstance = nullptr;

    void Init() override;
    void TrackEvent(const std::string& eventName) override;
    void TrackEvent(const std::string& eventName, const TrackParams& parameters) override;
    void ApplicationOnPause(bool /*Paused*/) override {}

private:
    std::shared_ptr<bool> alive_;
};

/// Hands every event to each analytics service in `Analytics`, in list order:
/// the app-events adapter, then the event-log adapter, added and started at its
/// first frame. Events sent before it are dropped; nothing reads them back. Main
/// thread only. Kept across scene loads.
class TrackingManager : public engine::SingletonMono<TrackingManager> {
public:
    std::vector<std::unique_ptr<IAnalytic>> Analytics;
    bool mInited = false;

    void TrackEvent(const std::string& eventName);
    void TrackEvent(const std::string& eventName, const TrackParams& parameters);
    /// One text parameter: `Key` = `value`.
    void TrackEvent(const std::string& eventName, const std::string& Key, const std::string& value);

    /// Whether the event-log adapter of this world's tracking has seen its service's
    /// dependency check succeed; remote configuration waits for it.
    [[nodiscard]] static bool IsEventLogReady();
    /// Whether started and every adapter's service is ready, so an event sent now reaches them all
    /// (for start-up events that would otherwise be lost to the services' readiness checks).
    [[nodiscard]] bool AllServicesReady() const;

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool pauseStatus) override;
};

}  // namespace kestrix
