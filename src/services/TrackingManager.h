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

/// The sink used until a real analytics service is wired: one log line per event,
/// "track: NAME key=value ...", parameters in order. Ready as soon as it exists.
class LogAnalytics : public IAnalytic {
public:
    void Init() override {}
    void TrackEvent(const std::string& eventName) override;
    void TrackEvent(const std::string& eventName, const TrackParams& parameters) override;
    void ApplicationOnPause(bool /*Paused*/) override {}
};

/// Hands every event to each analytics service in `Analytics`, in list order.
/// Events sent before its first frame are dropped, as nothing is set up yet;
/// nothing reads them back. Main thread only.
class TrackingManager : public engine::SingletonMono<TrackingManager> {
public:
    std::vector<std::unique_ptr<IAnalytic>> Analytics;
    bool mInited = false;

    void TrackEvent(const std::string& eventName);
    void TrackEvent(const std::string& eventName, const TrackParams& parameters);
    /// One text parameter: `Key` = `value`.
    void TrackEvent(const std::string& eventName, const std::string& Key, const std::string& value);

    /// Whether the event-log service has passed its readiness check; remote
    /// configuration waits for it. The log sink needs no check, so this holds at once.
    [[nodiscard]] static bool IsEventLogReady() { return true; }

    void Start() override;
    void OnApplicationPause(bool pauseStatus) override;
};

}  // namespace kestrix
