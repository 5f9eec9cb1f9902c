#include "services/TrackingManager.h"

#include "engine/core/Log.h"

namespace kestrix {

std::string TrackValueText(const TrackValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return std::to_string(std::get<int32_t>(value));
}

void LogAnalytics::TrackEvent(const std::string& eventName) { engine::Log::Info("track: %s", eventName.c_str()); }

void LogAnalytics::TrackEvent(const std::string& eventName, const TrackParams& parameters) {
    std::string line = "track: " + eventName;
    for (const TrackParam& p : parameters) line += " " + p.key + "=" + TrackValueText(p.value);
    engine::Log::Info("%s", line.c_str());
}

void TrackingManager::Start() {
    Analytics.push_back(std::make_unique<LogAnalytics>());
    for (auto& a : Analytics) a->Init();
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
