#include "modes/GameDataManager.h"

#include <algorithm>

#include "engine/resources/NumberCast.h"
#include "engine/core/Log.h"
#include "battle/BattleRun.h"
#include "save/DataManager.h"
#include "save/DateTimeHelper.h"
#include "save/SaveRecord.h"
#include "services/TrackingManager.h"

namespace kestrix {
namespace {

// The player's profile, first in the parameters of the events that carry it, in this order.
TrackParams Profile() {
    const DataManager* data = DataManager::I();
    return TrackParams{{"User_Playing_Time", data->saveData.playedDay},
                       {"User_Pay_Type", std::string("Free")},
                       {"User_Collection", data->GetNumUnlockedCharacter()}};
}

void Track(const std::string& name, const TrackParams& parameters) {
    // Only where the game made the tracking (its start-up): a simulator or tool leaves no analytics behind.
    if (TrackingManager* tracking = TrackingManager::Peek()) tracking->TrackEvent(name, parameters);
}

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
    Data().TrialTimeRemain = engine::SaturatingAdd(Data().TrialTimeRemain, -1);
    SaveGameManager::I()->Save(true, true);
    Track("USE_TRIAL", TrackParams{{"Hero", name}});
}

void GameDataManager::GainTrial(int num) {
    Data().TrialTimeRemain = engine::SaturatingAdd(std::max(Data().TrialTimeRemain, 0), num);
}

void GameDataManager::RemoteConfigDone() {
    if (!mNeedUpdateTrailCount) return;
    // The remote value is a 64-bit whole number; anything past 32 bits is brought to the limit.
    GainTrial(engine::SaturatingAdd(engine::SaturatingAdd(0, mRemoteTrailPerDay), -1));  // held in range, then less one
}

void GameDataManager::WatchAds(const std::string& adsType) {
    TrackParams params = Profile();
    params.push_back({"Ads_Type", adsType});
    Track("WATCH_ADS", params);
    Data().AdsCount = engine::SaturatingAdd(Data().AdsCount, 1);
    SaveGameManager::I()->Save(true, true);
}

void GameDataManager::TrackingStep(int step) {
    if (step <= Data().TrackingStep) return;
    Data().TrackingStep = step;
    Track("TRACKING_STEP", TrackParams{{"Step", std::to_string(step)}});
    SaveGameManager::I()->Save(true, true);
}

void GameDataManager::TrackingWhenStartInGame(GameMode mode) {
    TrackParams params = Profile();
    params.push_back({"Mode", std::string(GameModeName(mode))});
    Track("START_GAME", params);
}

void GameDataManager::TrackingUseBooster(const std::string& booster, GameMode mode) {
    TrackParams params = Profile();
    params.push_back({"Booster", booster});
    params.push_back({"Mode", std::string(GameModeName(mode))});
    Track("USE_BOOSTER", params);
}

}  // namespace kestrix
