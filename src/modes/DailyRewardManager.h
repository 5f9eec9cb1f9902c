#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Singleton.h"
#include "engine/resources/RecordFields.h"
#include "save/SaveGameManager.h"

namespace kestrix {

/// The daily-reward calendar position ("dailyreward" in the save file). The calendar,
/// the dialog and the claim come with the rewards work.
class DailyRewardManager : public engine::Singleton<DailyRewardManager>, public ISaveData {
public:
    static constexpr const char* kSaveName = "dailyreward";
    struct DailyRewardSaveData {
        int32_t SAVE_VERSION = 1;
        int32_t ClaimedDay = 0;     ///< calendar days claimed = position of the next reward
        int32_t LastClaimDay = -1;  ///< UTC day of the year of the last claim
    };
    DailyRewardSaveData mData;
    bool mIsClaiming = false;

    [[nodiscard]] std::string GetData() override;
    /// Reads the record; LastClaimDay -1 becomes today's UTC day of the year.
    void SetData(const std::string& data) override;
    void RegisterSaveData() override;
    [[nodiscard]] bool IsFirstTime() const { return mData.ClaimedDay == 0; }
    [[nodiscard]] int GetClaimedDay() const { return mData.ClaimedDay; }
};

KX_RECORD(DailyRewardManager::DailyRewardSaveData, SAVE_VERSION, ClaimedDay, LastClaimDay)

}  // namespace kestrix
