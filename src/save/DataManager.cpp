/*
 * Keeps the player's progress as one record in memory and writes the whole record back as text
 * after a change. A load ends in one of three ways: a stored record is taken over, a missing one
 * is replaced by a fresh one, or an unreadable one is copied aside before a fresh one takes its
 * place. The balance methods check the amount first, then change the record, then call
 * SaveGameData, so a refusal leaves both memory and store as they were. ViewRewaredAds and
 * ResetDailyTask stop before that last step, which leaves saving to their callers. The sound,
 * music and vibration switches bypass the record and live under preference keys of their own.
 */
#include "save/DataManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "data/ConfigDataManager.h"
#include "save/SaveProfile.h"
#include "engine/resources/NumberCast.h"
#include "services/TrackingManager.h"

namespace kestrix {
namespace {

// Writes exactly 1 or 0 because the getters compare with 1, so any other stored number would read
// as off.
void SetSwitch(const char* key, bool on) {
    SaveProfile& profile = SaveProfile::Current();
    profile.Prefs().SetInt(key, on ? 1 : 0);
    profile.FlushPrefs();
}

}  // namespace

void DataManager::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    // Reads before boot's Init (a battle started directly, tests) still see the record.
    if (!loaded_) LoadSaveGameData();
}

void DataManager::Init(const std::function<void()>& callback) {
    // Loads again even when Awake already did: loaded_ is not consulted here, so a change still
    // unsaved at this point is replaced by the stored record.
    LoadSaveGameData();
    if (callback) callback();
}

// Has to run before the next SaveGameData, which overwrites the text under kSaveKey.
void DataManager::KeepAside(const std::string& text, const std::string& why) {
    engine::Prefs& prefs = SaveProfile::Current().Prefs();
    std::string key = kAsideKey;
    // Looks for the first free key so that texts kept earlier survive. The plain key counts as the
    // first, hence the start at 2: with it and "_2" taken, the text goes under "_3".
    for (int n = 2; prefs.HasKey(key); ++n) key = std::string(kAsideKey) + "_" + std::to_string(n);
    prefs.SetString(key, text);
    (void)prefs.Save();  // a failure is logged by the store
    engine::Log::Warning("Progress record: \"%s\" %s; the stored text is kept under \"%s\"", kSaveKey, why.c_str(),
                         key.c_str());
}

void DataManager::LoadSaveGameData() {
    loaded_ = true;
    const std::string text = SaveProfile::Current().Prefs().GetString(kSaveKey, "");
    std::vector<std::string> problems;
    firstLaunch = false;
    // The counterpart of the limit in SaveGameData, which writes nothing of 10 characters or
    // fewer. A missing key gives "" and lands here too.
    if (text.size() < 11) {
        saveData.InitData();
        firstLaunch = true;
    } else if (!GameSaveData::FromJson(text, saveData, problems)) {
        // front() has an element here because FromJson adds a reason before each return of false.
        KeepAside(text, "is unreadable (" + problems.front() + "); starting a fresh record");
        saveData.InitData();
        firstLaunch = true;
    } else {
        // The record is usable, but its bad members now hold defaults and the next save would
        // write those over the original values, so the original text is copied first.
        if (!problems.empty()) {
            std::string list;
            for (const auto& p : problems) list += (list.empty() ? "" : "; ") + p;
            KeepAside(text, "has bad members (" + list + "), read as their defaults");
        }
        // Records written before the total existed.
        if (saveData.totalAdsWatched == 0)
            saveData.totalAdsWatched = engine::SaturatingAdd(saveData.krelmAdsWatched, saveData.futureAdsWatched);
    }
    // Fighters made free by a later table are granted at once.
    if (const ConfigFighter* fighters = ConfigDataManager::configFighter()) {
        // Each grant goes through UnlockNewCharacter at price 0, which leaves the balance alone
        // and saves. After InitData with the same table there is nothing left to grant.
        for (const auto& f : fighters->records) {
            if (f.price_type == CurrencyType::ZENIE && f.unlock_price == 0 && !IsUnlockCharacter(f.name))
                UnlockNewCharacter(CurrencyType::ZENIE, 0, f.name);
        }
    }
}

void DataManager::SaveGameData() {
    const std::string text = saveData.ToJson();
    // So short a text would be taken for a first launch by the next load, so it must not replace
    // the stored record.
    if (text.size() <= 10) return;
    SaveProfile& profile = SaveProfile::Current();
    profile.Prefs().SetString(kSaveKey, text);
    profile.FlushPrefs();
}

bool DataManager::AddVire(int zeni) {
    if (zeni < 0) {
        engine::Log::Error("DataManager: refused to add %d zeni", zeni);
        return false;
    }
    // Saturating matters near the limit: 2147483600 plus 100 stays at 2147483647. A sum wrapped to
    // a negative balance would make SpendVire refuse every amount.
    saveData.vire = engine::SaturatingAdd(saveData.vire, zeni);
    SaveGameData();
    return true;
}

bool DataManager::SpendVire(int zeni) {
    // Testing before subtracting keeps the balance from going below zero: of 500 zeni, 500 can be
    // spent and 501 cannot. A negative amount would raise the balance.
    if (zeni < 0 || zeni > saveData.vire) {
        engine::Log::Error("DataManager: refused to spend %d zeni of %d", zeni, saveData.vire);
        return false;
    }
    saveData.vire -= zeni;
    SaveGameData();
    return true;
}

bool DataManager::AddDiamond(int diamond) {
    if (diamond < 0) {
        engine::Log::Error("DataManager: refused to add %d diamonds", diamond);
        return false;
    }
    saveData.diamond = engine::SaturatingAdd(saveData.diamond, diamond);
    SaveGameData();
    return true;
}

bool DataManager::SpendDiamond(int diamond) {
    if (diamond < 0 || diamond > saveData.diamond) {
        engine::Log::Error("DataManager: refused to spend %d diamonds of %d", diamond, saveData.diamond);
        return false;
    }
    saveData.diamond -= diamond;
    SaveGameData();
    return true;
}

bool DataManager::UnlockNewCharacter(CurrencyType type, int price, const std::string& name) {
    if (IsUnlockCharacter(name)) return true;
    // Points at the counter to charge. For other types, such as ADS, it stays null, and the price
    // is then neither checked nor deducted.
    int32_t* balance = type == CurrencyType::ZENIE     ? &saveData.vire
                       : type == CurrencyType::DIAMOND ? &saveData.diamond
                                                       : nullptr;
    if (balance != nullptr && (price < 0 || price > *balance)) {
        engine::Log::Error("DataManager: cannot unlock %s for %d (balance %d)", name.c_str(), price, *balance);
        return false;
    }
    // Sent only after the checks above, so refusals and repeated unlocks are not reported as
    // unlocks.
    if (TrackingManager* tracking = TrackingManager::Peek()) tracking->TrackEvent("UNLOCK_FIGHTER", "Name", name);
    if (balance != nullptr) *balance -= price;
    saveData.UnlockNewCharacter(name);
    SaveGameData();
    return true;
}

bool DataManager::IsUnlockCharacter(const std::string& name) const {
    const auto& list = saveData.unlockCharacter;
    return std::find(list.begin(), list.end(), name) != list.end();
}

void DataManager::ViewRewaredAds() {
    saveData.rewardVideoView = engine::SaturatingAdd(saveData.rewardVideoView, 1);
    // Raised before the loop so that the video just watched counts: with a total of 4, this one
    // opens a fighter priced at 5.
    saveData.totalAdsWatched = engine::SaturatingAdd(saveData.totalAdsWatched, 1);
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr) return;
    bool told = false;
    for (const auto& f : fighters->records) {
        // The price is a threshold on the running total and is not used up: a total of 10 opens
        // fighters priced at 5 and at 10.
        if (f.price_type != CurrencyType::ADS || IsUnlockCharacter(f.name) || f.unlock_price > saveData.totalAdsWatched)
            continue;
        saveData.UnlockNewCharacter(f.name);
        if (!told) {
            told = true;
            // Shown in the message dialog once the dialogs exist.
            engine::Log::Info("Message: %s", kUnlockByAdsMessage);
        }
    }
}

void DataManager::CheckResetNewDay() {
    if (saveData.lastLogin.LocalDay() == DateTimeHelper::GetTimeNow().LocalDay()) return;
    // Moves lastLogin to now, which makes a second call on the same day return early. playedDay
    // counts days with a reset, so after a three-day gap it still rises by one.
    ResetDailyTask(true);
    saveData.playedDay = engine::SaturatingAdd(saveData.playedDay, 1);
    SaveGameData();
}

void DataManager::ResetDailyTask(bool newday) {
    if (newday) saveData.refreshDailyTaskReward = false;
    saveData.doubleDailyTaskReward = false;
    saveData.rewardVideoView = 0;
    saveData.dailyTask.clear();
    saveData.lastLogin = DateTimeHelper::GetTimeNow();
}

// The reference points into the map and is dead once ResetDailyTask clears it or a load replaces
// the record.
DailyTaskData& DataManager::GetDailyMission(int taskID) { return saveData.dailyTask[taskID]; }

void DataManager::UpdateDailyMission(int taskID, int num) {
    // The first report creates the entry with num itself and later ones add to it: 2, then 3,
    // gives 5.
    auto [it, made] = saveData.dailyTask.try_emplace(taskID, DailyTaskData{num, false});
    if (!made) it->second.number = engine::SaturatingAdd(it->second.number, num);
    SaveGameData();
}

void DataManager::ClaimedDailyMission(int taskID) {
    // Creates the entry when the task has none, so a claim is recorded even without earlier
    // progress.
    saveData.dailyTask[taskID].isClaimed = true;
    SaveGameData();
}

void DataManager::UpdateLoginReward(int day) {
    saveData.dayLogin = day;
    SaveGameData();
}

bool DataManager::isSoundOn() const { return SaveProfile::Current().Prefs().GetInt("SoundOn", 1) == 1; }
bool DataManager::isMusicOn() const { return SaveProfile::Current().Prefs().GetInt("MusicOn", 1) == 1; }
bool DataManager::isVibrateOn() const { return SaveProfile::Current().Prefs().GetInt("VibrateOn", 1) == 1; }
void DataManager::SetSoundOn(bool on) { SetSwitch("SoundOn", on); }
void DataManager::SetMusicOn(bool on) { SetSwitch("MusicOn", on); }
void DataManager::SetVibrateOn(bool on) { SetSwitch("VibrateOn", on); }

}  // namespace kestrix
