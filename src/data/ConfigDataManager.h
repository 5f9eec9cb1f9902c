#pragma once

#include <functional>

#include "engine/core/Singleton.h"
#include "data/ConfigRecords.h"

namespace kestrix {

/// Loads the five tables once per process and keeps them for its lifetime.
/// The tables are read-only after loading and shared by every world (guarded load).
class ConfigDataManager : public engine::SingletonMono<ConfigDataManager> {
public:
    // The five tables; null until loaded. Functions rather than fields so that
    // worlds on other threads read them safely (they are set once, under a lock).
    [[nodiscard]] static const ConfigBattleMap* configBattleMap();
    [[nodiscard]] static const ConfigFighter* configFighter();
    [[nodiscard]] static const ConfigAI* configAI();
    [[nodiscard]] static const ConfigGameMode* configGameMode();
    [[nodiscard]] static const ConfigDailyMission* configDailyMission();

    /// Starts the loading routine; `callBack` runs once all five tables are present.
    void Init(std::function<void()> callBack);

    /// Loads the tables at once (boot-free paths: tests, --battle). True when all five are there.
    static bool LoadAll();
    /// True once all five tables are loaded.
    [[nodiscard]] static bool Ready();

private:
    engine::Routine ProgressLoadConfig(std::function<void()> callBack);
};

}  // namespace kestrix
