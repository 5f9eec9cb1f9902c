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

/// What a stage's reward pays: the first non-zero of diamonds and zeni, else the fighter.
enum class TowerRewardKind { None, Diamond, Coin, Fighter };
[[nodiscard]] TowerRewardKind KindOf(const TowerReward& reward);

/// The tower's saved progress ("tower" entry of the save file).
struct TowerSaveGameData {
    int32_t CurrentTower = 0;
    bool ShowedNotify = false;
};
KX_RECORD(TowerSaveGameData, CurrentTower, ShowedNotify)

/// Stage table and progress of the tower mode ("tower" in the save file). CurrentTower counts
/// the cleared stages (0..MaxStage) and grows only by a claimed reward; losing saves nothing.
class TowerManager : public engine::Singleton<TowerManager>, public ISaveData {
public:
    static constexpr const char* kSaveName = "tower";
    TowerSaveGameData mSaveGameData;
    TowerConfig Config;
    int32_t mEnemyBattleIndex = 0;  ///< position in the current stage's Enemies; not saved

    [[nodiscard]] std::string GetData() override;
    /// Reads the record ("" gives stage 0, badge not seen). A CurrentTower outside the table
    /// (checked once the table is loaded) is logged once and brought inside it.
    void SetData(const std::string& data) override;
    void RegisterSaveData() override;
    [[nodiscard]] bool ShowedNotify() const { return mSaveGameData.ShowedNotify; }
    /// Saves when the flag changes.
    void SetShowedNotify(bool seen);

    /// Loads the stage table; false (one log line) when it is missing.
    bool Init();
    [[nodiscard]] int CurrentStage() const { return mSaveGameData.CurrentTower; }
    [[nodiscard]] int MaxStage() const { return static_cast<int>(Config.Record.size()); }
    [[nodiscard]] TowerReward GetReward(int stage) const;
    [[nodiscard]] GameDifficult GetCurrentDifficult(int stage) const;
    /// Unlocked fighters needed for `stage`; 0 outside the table.
    [[nodiscard]] int GetNumFighterRequire(int stage) const;
    /// The current stage exists and the player has unlocked the fighters it asks for.
    [[nodiscard]] bool CanFightCurrentStage() const;
    /// A stage is starting: first enemy.
    void StartFightTower();
    /// Fighter ID of the enemy now due; -1 past the list or for a name not in the roster.
    [[nodiscard]] int GetEnemyIndex() const;
    /// True when the opponent now fighting is the stage's last.
    [[nodiscard]] bool CheckEndBattle() const;
    /// Win: next enemy. Loss: reported only.
    void DoneBattleEnemy(bool isWin);
    /// Every enemy of the current stage has been beaten and its reward is still unclaimed.
    [[nodiscard]] bool CanClaimReward() const;
    /// Pays the current stage's reward, clears the stage and saves. Only after the stage's last
    /// enemy fell, once: anything else pays nothing and returns an empty reward.
    TowerReward ClaimReward();
    /// The result message for `reward` claimed as stage `clearedStage` (1-based); "" for none.
    [[nodiscard]] static std::string ClaimMessage(const TowerReward& reward, int clearedStage);

private:
    [[nodiscard]] const TowerConfigData* CurrentStageData() const;
    void CheckProgress();
};

}  // namespace kestrix
