#include "modes/TowerManager.h"

#include "engine/core/Log.h"
#include "engine/resources/Records.h"
#include "engine/resources/Resources.h"
#include "data/ConfigDataManager.h"
#include "save/SaveRecord.h"

namespace kestrix {

std::string TowerManager::GetData() { return SavedRecordText(mSaveGameData); }
void TowerManager::SetData(const std::string& data) { ReadSavedRecord(data, mSaveGameData, kSaveName); }
void TowerManager::RegisterSaveData() { SaveGameManager::I()->RegisterMandatoryData(kSaveName, this); }

namespace {
constexpr int32_t kMaxReward = 1000000000;
constexpr int32_t kMaxFightersRequired = 1 << 20;
}  // namespace

void KxCheckRecord(TowerReward& r, engine::RecordCheck& check) {
    check.Clamp("Diamond", r.Diamond, 0, kMaxReward);
    check.Clamp("Coin", r.Coin, 0, kMaxReward);
}

void KxCheckRecord(TowerConfigData& r, engine::RecordCheck& check) {
    check.Clamp("NumFighterRequire", r.NumFighterRequire, 0, kMaxFightersRequired);
    check.Enum("Difficult", r.Difficult, GameDifficult::EASY, GameDifficult::HELL, GameDifficult::HELL);
}

bool TowerManager::Init() {
    auto json = engine::Resources::LoadJson("Config/TowerConfig");
    if (!json) return false;
    TowerConfig loaded;
    if (!engine::ParseRecord(*json, loaded, "Config/TowerConfig")) return false;
    Config = std::move(loaded);
    return true;
}

const TowerConfigData* TowerManager::CurrentStageData() const {
    int stage = mSaveGameData.CurrentTower;
    if (stage < 0 || stage >= MaxStage()) return nullptr;
    return &Config.Record[static_cast<size_t>(stage)];
}

TowerReward TowerManager::GetReward(int stage) const {
    if (stage < 0 || stage >= MaxStage()) return {};
    return Config.Record[static_cast<size_t>(stage)].Reward;
}

GameDifficult TowerManager::GetCurrentDifficult(int stage) const {
    if (stage < 0 || stage >= MaxStage()) return GameDifficult::HELL;
    return Config.Record[static_cast<size_t>(stage)].Difficult;
}

void TowerManager::StartFightTower() { mEnemyBattleIndex = 0; }

int TowerManager::GetEnemyIndex() const {
    const TowerConfigData* stage = CurrentStageData();
    if (stage == nullptr || mEnemyBattleIndex < 0 || mEnemyBattleIndex >= static_cast<int>(stage->Enemies.size()))
        return -1;
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr) return -1;
    const std::string& name = stage->Enemies[static_cast<size_t>(mEnemyBattleIndex)];
    for (size_t i = 0; i < fighters->records.size(); ++i) {
        if (fighters->records[i].name == name) return static_cast<int>(i);
    }
    engine::Log::Warning("TowerManager: stage %d enemy \"%s\" is not in the roster", mSaveGameData.CurrentTower,
                         name.c_str());
    return -1;
}

bool TowerManager::CheckEndBattle() const {
    const TowerConfigData* stage = CurrentStageData();
    int count = stage != nullptr ? static_cast<int>(stage->Enemies.size()) : 0;
    return mEnemyBattleIndex >= count - 1;
}

void TowerManager::DoneBattleEnemy(bool isWin) {
    if (isWin) {
        mEnemyBattleIndex += 1;
    } else {
        engine::Log::Info("LOSE_TOWER stage=%d", mSaveGameData.CurrentTower);
    }
}

}  // namespace kestrix
