#pragma once

#include <functional>
#include <string>

#include "engine/core/Singleton.h"
#include "modes/GameConfig.h"
#include "save/GameSaveData.h"

namespace kestrix {

/// Owns the live progress record. For now the record is in memory only, made
/// with its fresh values; reading and writing "SAVE_GAME_DATA" comes with the save work.
class DataManager : public engine::SingletonMono<DataManager> {
public:
    bool firstLaunch = false;
    GameSaveData saveData;

    void Awake() override;
    /// LoadSaveGameData(), then the callback.
    void Init(const std::function<void()>& callback);
    /// Fresh record (persistence comes later); grants fighters made free by the table.
    void LoadSaveGameData();

    [[nodiscard]] int vire() const { return saveData.vire; }
    [[nodiscard]] int diamond() const { return saveData.diamond; }
    [[nodiscard]] bool IsUnlockCharacter(const std::string& name) const;
    [[nodiscard]] int GetNumUnlockedCharacter() const { return saveData.GetNumUnlockedCharacter(); }
    [[nodiscard]] GameDifficult gameDifficult() const { return saveData.gameDifficult; }

    /// Preferences "SoundOn", "MusicOn", "VibrateOn": value == 1, default 1.
    [[nodiscard]] bool isSoundOn() const;
    [[nodiscard]] bool isMusicOn() const;
    [[nodiscard]] bool isVibrateOn() const;
    void SetSoundOn(bool on);
    void SetMusicOn(bool on);
    void SetVibrateOn(bool on);

private:
    bool loaded_ = false;
};

}  // namespace kestrix
