#include "modes/GiftCodeManager.h"

#include "engine/platform/Clock.h"
#include "save/DateTimeHelper.h"
#include "save/SaveProfile.h"
#include "save/SaveRecord.h"

namespace kestrix {

std::string GiftCodeManager::GetData() { return SavedRecordText(mSaveData); }
void GiftCodeManager::SetData(const std::string& data) { ReadSavedRecord(data, mSaveData, kSaveName); }
void GiftCodeManager::RegisterSaveData() { SaveGameManager::I()->RegisterMandatoryData(kSaveName, this); }
std::string GiftCodeManager::GetShortUDID() const { return SaveProfile::Current().DeviceId().substr(0, 6); }

std::string NoelGiftManager::GetData() { return SavedRecordText(mSaveData); }

void NoelGiftManager::SetData(const std::string& data) {
    ReadSavedRecord(data, mSaveData, kSaveName);
    if (mSaveData.ClaimedDay.empty()) {
        DateTime tomorrow;
        tomorrow.wallMicros = engine::Clock::NowUtc() + engine::civil::kMicrosPerDay;
        tomorrow.hasOffset = true;  // UTC
        mSaveData.ClaimedDay = tomorrow.ToIso();
    }
}

void NoelGiftManager::RegisterSaveData() { SaveGameManager::I()->RegisterMandatoryData(kSaveName, this); }
void NoelGiftManager::Init() { SaveGameManager::I()->Save(true, true); }

}  // namespace kestrix
