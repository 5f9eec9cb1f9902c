#include "save/DataManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/runtime/Services.h"
#include "data/ConfigDataManager.h"

namespace kestrix {

void DataManager::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    // Reads before boot's Init (a battle started directly, tests) still see fresh values.
    if (!loaded_) LoadSaveGameData();
}

void DataManager::Init(const std::function<void()>& callback) {
    LoadSaveGameData();
    if (callback) callback();
}

void DataManager::LoadSaveGameData() {
    loaded_ = true;
    saveData.InitData();
    firstLaunch = true;
    // Fighters made free by a later table are granted at once.
    if (const ConfigFighter* fighters = ConfigDataManager::configFighter()) {
        for (const auto& f : fighters->records) {
            if (f.price_type == CurrencyType::ZENIE && f.unlock_price == 0 && !IsUnlockCharacter(f.name))
                saveData.UnlockNewCharacter(f.name);
        }
    }
}

bool DataManager::IsUnlockCharacter(const std::string& name) const {
    const auto& list = saveData.unlockCharacter;
    return std::find(list.begin(), list.end(), name) != list.end();
}

bool DataManager::isSoundOn() const { return engine::Services::Prefs().GetInt("SoundOn", 1) == 1; }
bool DataManager::isMusicOn() const { return engine::Services::Prefs().GetInt("MusicOn", 1) == 1; }
bool DataManager::isVibrateOn() const { return engine::Services::Prefs().GetInt("VibrateOn", 1) == 1; }
void DataManager::SetSoundOn(bool on) { engine::Services::Prefs().SetInt("SoundOn", on ? 1 : 0); }
void DataManager::SetMusicOn(bool on) { engine::Services::Prefs().SetInt("MusicOn", on ? 1 : 0); }
void DataManager::SetVibrateOn(bool on) { engine::Services::Prefs().SetInt("VibrateOn", on ? 1 : 0); }

}  // namespace kestrix
