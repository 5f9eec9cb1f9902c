#include "data/ConfigDataManager.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "engine/core/Routine.h"

namespace kestrix {

namespace {

// Process-wide and immutable once stored: each table is loaded at most once,
// under the lock, and published through an atomic pointer.
struct Tables {
    std::mutex lock;
    std::unique_ptr<ConfigBattleMap> battleMap;
    std::unique_ptr<ConfigFighter> fighter;
    std::unique_ptr<ConfigAI> ai;
    std::unique_ptr<ConfigGameMode> gameMode;
    std::unique_ptr<ConfigDailyMission> dailyMission;
    std::atomic<const ConfigBattleMap*> battleMapPtr{nullptr};
    std::atomic<const ConfigFighter*> fighterPtr{nullptr};
    std::atomic<const ConfigAI*> aiPtr{nullptr};
    std::atomic<const ConfigGameMode*> gameModePtr{nullptr};
    std::atomic<const ConfigDailyMission*> dailyMissionPtr{nullptr};
};

Tables& AllTables() {
    static Tables tables;
    return tables;
}

template <class T>
const T* LoadOne(std::unique_ptr<T>& slot, std::atomic<const T*>& published, const char* path) {
    if (const T* t = published.load(std::memory_order_acquire)) return t;
    std::lock_guard guard(AllTables().lock);
    if (slot) return slot.get();
    auto table = std::make_unique<T>();
    if (!table->Load(path)) return nullptr;
    slot = std::move(table);
    published.store(slot.get(), std::memory_order_release);
    return slot.get();
}

// One load step of the boot routine, in table order; stops at the first missing table.
bool LoadInOrder() {
    Tables& t = AllTables();
    if (!LoadOne(t.battleMap, t.battleMapPtr, "DataTable/ConfigBattleMap")) return false;
    if (!LoadOne(t.fighter, t.fighterPtr, "DataTable/ConfigFighter")) return false;
    if (!LoadOne(t.ai, t.aiPtr, "DataTable/ConfigAI")) return false;
    if (!LoadOne(t.gameMode, t.gameModePtr, "DataTable/ConfigGameMode")) return false;
    return LoadOne(t.dailyMission, t.dailyMissionPtr, "DataTable/ConfigDailyMission") != nullptr;
}

}  // namespace

const ConfigBattleMap* ConfigDataManager::configBattleMap() { return AllTables().battleMapPtr.load(); }
const ConfigFighter* ConfigDataManager::configFighter() { return AllTables().fighterPtr.load(); }
const ConfigAI* ConfigDataManager::configAI() { return AllTables().aiPtr.load(); }
const ConfigGameMode* ConfigDataManager::configGameMode() { return AllTables().gameModePtr.load(); }
const ConfigDailyMission* ConfigDataManager::configDailyMission() { return AllTables().dailyMissionPtr.load(); }

bool ConfigDataManager::Ready() { return configDailyMission() != nullptr && configFighter() != nullptr; }

bool ConfigDataManager::LoadAll() { return LoadInOrder(); }

void ConfigDataManager::Init(std::function<void()> callBack) {
    StartCoroutine(ProgressLoadConfig(std::move(callBack)));
}

engine::Routine ConfigDataManager::ProgressLoadConfig(std::function<void()> callBack) {
    // A table that fails to load is not retried: the boot waits on it, as the
    // shipped game would with a broken install. The failing load logged once.
    bool tried = false;
    while (!Ready()) {
        if (!tried) {
            tried = true;
            LoadInOrder();
            if (Ready()) break;
        }
        co_await engine::NextFrame{};
    }
    if (callBack) callBack();
    co_await engine::NextFrame{};
}

}  // namespace kestrix
