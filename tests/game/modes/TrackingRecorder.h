#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/TrackingManager.h"

namespace kestrix {

/// Replaces the tracking sinks with one that writes each event into `seen` as
/// "NAME key=value ...", so a test can read what a flow reported and in which order.
inline void RecordTrackingInto(std::vector<std::string>& seen) {
    struct Recorder : IAnalytic {
        std::vector<std::string>* seen = nullptr;
        void Init() override {}
        void TrackEvent(const std::string& name) override { seen->push_back(name); }
        void TrackEvent(const std::string& name, const TrackParams& p) override {
            std::string line = name;
            for (const auto& param : p) line += " " + param.key + "=" + TrackValueText(param.value);
            seen->push_back(line);
        }
        void ApplicationOnPause(bool) override {}
    };
    TrackingManager* tracking = TrackingManager::I();
    tracking->mInited = true;
    tracking->Analytics.clear();
    auto recorder = std::make_unique<Recorder>();
    recorder->seen = &seen;
    tracking->Analytics.push_back(std::move(recorder));
}

}  // namespace kestrix
