/*
 * Leads the player up the tower one stage at a time: a stage is a list of enemies fought in order,
 * then one reward. CurrentTower, counted from 0, is saved, while mEnemyBattleIndex counts the
 * enemies beaten in the current attempt and is not part of the record. StartFightTower resets that
 * count, GetEnemyIndex finds the next opponent, DoneBattleEnemy advances the count, and
 * ClaimReward pays and moves on to the next stage. Init must load the stage table before a stage
 * can be fought.
 */
#include "modes/TowerManager.h"

#include "engine/core/Log.h"
#include "engine/resources/Records.h"
#include "engine/resources/Resources.h"
#include "data/ConfigDataManager.h"
#include "save/DataManager.h"
#include "save/SaveRecord.h"
#include "services/TrackingManager.h"

namespace kestrix {

std::string TowerManager::GetData() { return SavedRecordText(mSaveGameData); }
void TowerManager::SetData(const std::string& data) {
    ReadSavedRecord(data, mSaveGameData, kSaveName);
    CheckProgress();
}

// The save is read at boot before the stage table loads, so the top bound waits for a table.
void TowerManager::CheckProgress() {
    int32_t& stage = mSaveGameData.CurrentTower;
    const bool haveTable = MaxStage() > 0;
    // A stage equal to MaxStage() is valid and means the whole tower is cleared: with 50 stages,
    // 50 stays and 53 becomes 50. A negative stage becomes 0 even before the table is loaded.
    if (stage >= 0 && (!haveTable || stage <= MaxStage())) return;
    const int32_t fixed = stage < 0 ? 0 : MaxStage();
    engine::Log::Warning("save record \"tower\": CurrentTower %d is outside 0..%d; using %d", stage, MaxStage(), fixed);
    stage = fixed;
}

void TowerManager::SetShowedNotify(bool seen) {
    // An unchanged flag returns early to spare a save.
    if (mSaveGameData.ShowedNotify == seen) return;
    mSaveGameData.ShowedNotify = seen;
    SaveGameManager::I()->Save(true, true);
}
void TowerManager::RegisterSaveData() { SaveGameManager::I()->RegisterMandatoryData(kSaveName, this); }

namespace {
constexpr int32_t kMaxReward = 1000000000;
constexpr int32_t kMaxFightersRequired = 1 << 20;

void Track(const char* event, const char* key, int stage) {
    if (TrackingManager* t = TrackingManager::I()) t->TrackEvent(event, key, std::to_string(stage));
}

bool InRoster(const std::string& name) {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr) return false;
    for (const auto& f : fighters->records) {
        if (f.name == name) return true;
    }
    return false;
}

/// "{0}" of a message filled with `value`, "{1}" with `stage`; "{1}" first, so a name holding
/// braces is never read as a placeholder.
std::string Fill(std::string text, const std::string& value, int stage) {
    // Both placeholders must be in the text: find returns npos for a missing one, and replace then
    // throws.
    text.replace(text.find("{1}"), 3, std::to_string(stage));
    text.replace(text.find("{0}"), 3, value);
    return text;
}
}  // namespace

// The order settles which reward counts when a record fills several fields: Diamond 5 with Coin
// 100 is a Diamond reward, and ClaimReward pays just the 5.
TowerRewardKind KindOf(const TowerReward& reward) {
    if (reward.Diamond > 0) return TowerRewardKind::Diamond;
    if (reward.Coin > 0) return TowerRewardKind::Coin;
    if (!reward.Fighter.empty()) return TowerRewardKind::Fighter;
    return TowerRewardKind::None;
}

void KxCheckRecord(TowerReward& r, engine::RecordCheck& check) {
    // A negative amount is raised to 0, which KindOf treats as absent.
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
    // Parsed into a local first, so a failed load leaves the previous table in place.
    TowerConfig loaded;
    if (!engine::ParseRecord(*json, loaded, "Config/TowerConfig")) return false;
    Config = std::move(loaded);
    // SetData may have run before the table existed, so the upper bound on the saved stage is
    // applied now.
    CheckProgress();
    return true;
}

// Null once the last stage is cleared, since CurrentTower then equals MaxStage(). The pointer
// leads into Config, so it must not be kept across Init.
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

int TowerManager::GetNumFighterRequire(int stage) const {
    if (stage < 0 || stage >= MaxStage()) return 0;
    return Config.Record[static_cast<size_t>(stage)].NumFighterRequire;
}

bool TowerManager::CanFightCurrentStage() const {
    const TowerConfigData* stage = CurrentStageData();
    const DataManager* data = DataManager::I();
    return stage != nullptr && data != nullptr && data->GetNumUnlockedCharacter() >= stage->NumFighterRequire;
}

void TowerManager::StartFightTower() {
    Track("PLAY_TOWER", "Stage", mSaveGameData.CurrentTower);
    mEnemyBattleIndex = 0;
}

// The result is also -1 right after the last win, when the count has passed the final enemy.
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

// True from the last enemy on, even before its result is recorded: with 3 enemies index 2 is
// enough, while CanClaimReward needs 3. Without a stage the count is 0 and the answer is true.
bool TowerManager::CheckEndBattle() const {
    const TowerConfigData* stage = CurrentStageData();
    int count = stage != nullptr ? static_cast<int>(stage->Enemies.size()) : 0;
    return mEnemyBattleIndex >= count - 1;
}

void TowerManager::DoneBattleEnemy(bool isWin) {
    if (isWin) {
        mEnemyBattleIndex += 1;
    } else {
        // A loss leaves the index alone, so the same enemy stays current until StartFightTower
        // resets it.
        Track("LOSE_TOWER", "stage", mSaveGameData.CurrentTower);
    }
}

bool TowerManager::CanClaimReward() const {
    const TowerConfigData* stage = CurrentStageData();
    return stage != nullptr && mEnemyBattleIndex >= static_cast<int>(stage->Enemies.size());
}

TowerReward TowerManager::ClaimReward() {
    DataManager* data = DataManager::I();
    if (!CanClaimReward() || data == nullptr) {
        engine::Log::Warning("TowerManager: no reward to claim at stage %d", mSaveGameData.CurrentTower);
        return {};
    }
    // Copied while CurrentTower still points at the cleared stage, because CurrentStageData
    // follows it.
    TowerReward reward = CurrentStageData()->Reward;
    switch (KindOf(reward)) {
        case TowerRewardKind::Diamond: data->AddDiamond(reward.Diamond); break;
        case TowerRewardKind::Coin: data->AddVire(reward.Coin); break;
        case TowerRewardKind::Fighter:
            // An owned fighter stays listed once; an unknown name would count as a fighter the roster lacks.
            if (InRoster(reward.Fighter)) {
                data->UnlockNewCharacter(CurrencyType::TOWER, 0, reward.Fighter);
            } else {
                engine::Log::Error("Config/TowerConfig: stage %d Reward.Fighter \"%s\" is not in the roster",
                                   mSaveGameData.CurrentTower + 1, reward.Fighter.c_str());
                // An empty name turns the returned reward into kind None, so ClaimMessage gives no
                // text for it; the stage still counts as cleared.
                reward.Fighter.clear();
            }
            break;
        case TowerRewardKind::None: break;
    }
    data->SaveGameData();
    Track("WIN_TOWER", "stage", mSaveGameData.CurrentTower);
    // The reward and the tracking event use the old stage number, so the step up comes after them.
    // With the count back at 0, a next stage that has enemies must be fought before CanClaimReward
    // passes again.
    mSaveGameData.CurrentTower += 1;
    mEnemyBattleIndex = 0;
    SaveGameManager::I()->Save(true, true);
    return reward;
}

std::string TowerManager::ClaimMessage(const TowerReward& reward, int clearedStage) {
    switch (KindOf(reward)) {
        case TowerRewardKind::Diamond:
            return Fill("You have get {0} diamond as tower {1} reward!!", std::to_string(reward.Diamond), clearedStage);
        case TowerRewardKind::Coin:
            return Fill("You have get {0} zeni as tower {1} reward!!", std::to_string(reward.Coin), clearedStage);
        case TowerRewardKind::Fighter:
            return Fill("You have unlocked {0} as tower {1} reward!!", reward.Fighter, clearedStage);
        case TowerRewardKind::None: break;
    }
    return "";
}

}  // namespace kestrix
