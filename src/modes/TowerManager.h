#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/resources/RecordFields.h"
#include "modes/GameConfig.h"
#include "save/SaveGameManager.h"

namespace kestrix {

struct TowerReward {
    int32_t Diamond = 0;
    int32_t Coin = 0;
    std::string Fighter;
};
KX_RECORD(TowerReward, Diamond, Coin, Fighter)

struct TowerConfigData {
    std::vector<std::string> Enemies;  ///< roster names, fighting order
    TowerReward Reward;
    int32_t NumFighterRequire = 0;
    GameDifficult Difficult = GameDifficult::EASY;
};
KX_RECORD(TowerConfigData, Enemies, Reward, NumFighterRequire, Difficult)

/// Rewards within 0..1e9, required fighters within the table ids, a known difficulty
/// (TowerManager.cpp); a number out of bounds is logged and brought inside them.
void KxCheckRecord(TowerReward& r, engine::RecordCheck& check);
void KxCheckRecord(TowerConfigData& r, engine::RecordCheck& check);

/// The stage table "Config/TowerConfig".
struct TowerConfig {
    std::vector<TowerConfigData> Record;
};
KX_RECORD(TowerConfig, Record)

/// The tower's saved progress ("tower" entry of the save file).
struct TowerSaveGameData {
    int32_t CurrentTower = 0;
    bool ShowedNotify = false;
};
KX_RECORD(TowerSaveGameData, CurrentTower, ShowedNotify)

/// Stage table and progress of the tower mode ("tower" in the save file).
class TowerManager : public engine::Singleton<TowerManager>, public ISaveData {
public:
    static constexpr const char* kSaveName = "tower";
    TowerSaveGameData mSaveGameData;
    TowerConfig Config;
    int32_t mEnemyBattleIndex = 0;  ///< position in the current stage's Enemies; not saved

    [[nodiscard]] std::string GetData() override;
    /// Reads the record ("" gives stage 0, badge not seen).
    void SetData(const std::string& data) override;
    void RegisterSaveData() override;
    [[nodiscard]] bool ShowedNotify() const { return mSaveGameData.ShowedNotify; }
    void SetShowedNotify(bool seen) { mSaveGameData.ShowedNotify = seen; }

    /// Loads the stage table; false (one log line) when it is missing.
    bool Init();
    [[nodiscard]] int CurrentStage() const { return mSaveGameData.CurrentTower; }
    [[nodiscard]] int MaxStage() const { return static_cast<int>(Config.Record.size()); }
    [[nodiscard]] TowerReward GetReward(int stage) const;
    [[nodiscard]] GameDifficult GetCurrentDifficult(int stage) const;
    /// A stage is starting: first enemy.
    void StartFightTower();
    /// Fighter ID of the enemy now due; -1 past the list or for a name not in the roster.
    [[nodiscard]] int GetEnemyIndex() const;
    /// True when the opponent now fighting is the stage's last.
    [[nodiscard]] bool CheckEndBattle() const;
    /// Win: next enemy. Loss: reported only.
    void DoneBattleEnemy(bool isWin);

private:
    [[nodiscard]] const TowerConfigData* CurrentStageData() const;
};

}  // namespace kestrix
