#include "modes/GameDataManager.h"

#include <algorithm>
#include <climits>

#include "engine/core/Log.h"
#include "battle/BattleRun.h"
#include "save/DateTimeHelper.h"
#include "save/SaveRecord.h"

namespace kestrix {
namespace {

int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

GameDataManager::SaveData& GameDataManager::Data() {
    // Reads before the boot load (tests, tools) see a new record.
    if (!mSaveData) mSaveData.emplace();
    return *mSaveData;
}

std::string GameDataManager::GetData() { return SavedRecordText(Data()); }

void GameDataManager::SetData(const std::string& data) {
    SaveData record;
    ReadSavedRecord(data, record, kSaveName);
    mSaveData = record;
    // Only the day of the year counts, never the year.
    const int today = DateTimeHelper::UtcDayOfYear();
    if (mSaveData->LastPlayDay != today) {
        mSaveData->LastPlayDay = today;
        mSaveData->TrialTimeRemain = 1;
        mNeedUpdateTrailCount = true;
    }
}

void GameDataManager::RegisterSaveData() { SaveGameManager::I()->RegisterMandatoryData(kSaveName, this); }

void GameDataManager::UseTrial(const std::string& name) {
    Data().TrialTimeRemain = Saturate(int64_t{Data().TrialTimeRemain} - 1);
    SaveGameManager::I()->Save(true, true);
    engine::Log::Info("USE_TRIAL Hero=%s", name.c_str());
}

void GameDataManager::GainTrial(int num) {
    Data().TrialTimeRemain = Saturate(int64_t{num} + std::max(Data().TrialTimeRemain, 0));
}

void GameDataManager::RemoteConfigDone() {
    if (!mNeedUpdateTrailCount) return;
    // The remote value is a 64-bit whole number; anything past 32 bits is brought to the limit.
    GainTrial(Saturate(int64_t{Saturate(mRemoteTrailPerDay)} - 1));
}

void GameDataManager::WatchAds(const std::string& adsType) {
    engine::Log::Info("WATCH_ADS type=%s", adsType.c_str());
    Data().AdsCount = Saturate(int64_t{Data().AdsCount} + 1);
    SaveGameManager::I()->Save(true, true);
}

void GameDataManager::TrackingStep(int step) {
    if (step <= Data().TrackingStep) return;
    Data().TrackingStep = step;
    engine::Log::Info("TRACKING_STEP step=%d", step);
    SaveGameManager::I()->Save(true, true);
}

void GameDataManager::TrackingWhenStartInGame(GameMode mode) {
    engine::Log::Info("START_IN_GAME mode=%s", GameModeName(mode));
}

void GameDataManager::TrackingUseBooster(const std::string& booster, GameMode mode) {
    engine::Log::Info("USE_BOOSTER booster=%s mode=%s", booster.c_str(), GameModeName(mode));
}

}  // namespace kestrix
