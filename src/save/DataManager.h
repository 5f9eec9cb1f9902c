#pragma once

#include <functional>
#include <string>

#include "engine/core/Singleton.h"
#include "modes/GameConfig.h"
#include "save/GameSaveData.h"

namespace kestrix {

/// Owns the live progress record: loads it from the profile's preferences store
/// ("SAVE_GAME_DATA") and writes it back, flushed to disk, after every change.
class DataManager : public engine::SingletonMono<DataManager> {
public:
    static constexpr const char* kSaveKey = "SAVE_GAME_DATA";
    /// Where a stored text that could not be read in full is kept (a number is added when taken).
    static constexpr const char* kAsideKey = "SAVE_GAME_DATA_unreadable";
    static constexpr const char* kUnlockByAdsMessage = "You have unlocked a new warrior through view Ads!!";

    bool firstLaunch = false;
    GameSaveData saveData;

    void Awake() override;
    /// LoadSaveGameData(), then the callback.
    void Init(const std::function<void()>& callback);
    /// Reads the record (a fresh one when none is stored), then grants fighters made free by the table.
    void LoadSaveGameData();
    /// Stores the record (when longer than 10 characters) and flushes the store.
    void SaveGameData();

    [[nodiscard]] int vire() const { return saveData.vire; }
    [[nodiscard]] int diamond() const { return saveData.diamond; }
    /// Amounts must not be negative; balances saturate at the 32-bit limit. A spend
    /// larger than the balance is refused. False (logged) when refused; saves otherwise.
    bool AddVire(int zeni);
    bool SpendVire(int zeni);
    bool AddDiamond(int diamond);
    bool SpendDiamond(int diamond);
    /// Pays `price` in `type` (zeni or diamonds; nothing otherwise) and adds `name` to the
    /// unlocked fighters, then saves. A fighter already unlocked is neither charged nor added
    /// twice; a price the balance cannot pay is refused (false).
    bool UnlockNewCharacter(CurrencyType type, int price, const std::string& name);
    [[nodiscard]] bool IsUnlockCharacter(const std::string& name) const;
    [[nodiscard]] int GetNumUnlockedCharacter() const { return saveData.GetNumUnlockedCharacter(); }
    [[nodiscard]] GameDifficult gameDifficult() const { return saveData.gameDifficult; }

    /// One rewarded video watched to the end: counts it and unlocks the video-priced
    /// fighters it pays for (one message however many). Does not save.
    void ViewRewaredAds();
    /// The daily reset when the local date differs from the last one's (a clock set back included).
    void CheckResetNewDay();
    /// Clears the day's counters and tasks; `newday` also clears the refresh. Does not save.
    void ResetDailyTask(bool newday);
    /// The task's entry, created as {0, false} when missing (not saved by itself).
    DailyTaskData& GetDailyMission(int taskID);
    void UpdateDailyMission(int taskID, int num);
    void ClaimedDailyMission(int taskID);
    void UpdateLoginReward(int day);

    /// Preferences "SoundOn", "MusicOn", "VibrateOn": value == 1, default 1. Setting one flushes the store.
    [[nodiscard]] bool isSoundOn() const;
    [[nodiscard]] bool isMusicOn() const;
    [[nodiscard]] bool isVibrateOn() const;
    void SetSoundOn(bool on);
    void SetMusicOn(bool on);
    void SetVibrateOn(bool on);

private:
    void KeepAside(const std::string& text, const std::string& why);
    bool loaded_ = false;
};

}  // namespace kestrix
