#include "modes/DailyRewardManager.h"

#include "save/DateTimeHelper.h"
#include "save/SaveRecord.h"

namespace kestrix {

std::string DailyRewardManager::GetData() { return SavedRecordText(mData); }

void DailyRewardManager::SetData(const std::string& data) {
    ReadSavedRecord(data, mData, kSaveName);
    if (mData.LastClaimDay == -1) mData.LastClaimDay = DateTimeHelper::UtcDayOfYear();
}

void DailyRewardManager::RegisterSaveData() { SaveGameManager::I()->RegisterMandatoryData(kSaveName, this); }

}  // namespace kestrix
