#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/resources/RecordFields.h"
#include "save/SaveGameManager.h"

namespace kestrix {

/// The daily-reward calendar: one reward per UTC day, in order, never starting over. Keeps the
/// position in the save file ("dailyreward") and pays through the grant journal.
class DailyRewardManager : public engine::Singleton<DailyRewardManager>, public ISaveData {
public:
    static constexpr const char* kSaveName = "dailyreward";
    static constexpr const char* kConfigPath = "Config/DailyRewardConfig";

    enum class DailyRewardType : int32_t { Diamond = 0, Gold = 1, Nimbar = 2, Girl_Kelvari = 3, BlackRendo3 = 4 };

    struct DailyRewardConfigData {
        int32_t DayIndex = 0;
        std::string Icon;
        DailyRewardType Reward = DailyRewardType::Diamond;
        int32_t Amount = 0;
    };
    struct DailyRewardConfig {
        std::vector<DailyRewardConfigData> Record;
    };

    struct DailyRewardSaveData {
        int32_t SAVE_VERSION = 1;
        int32_t ClaimedDay = 0;     ///< calendar days claimed = position of the next reward
        int32_t LastClaimDay = -1;  ///< UTC day of the year of the last claim
        /// The UTC date ("YYYY-MM-DD") of the last claim: a clock set back before it pays nothing
        /// again, and a claim a year later on the same day of the year is due. Empty in old records.
        std::string LastClaimDate;
    };
    DailyRewardSaveData mData;
    DailyRewardConfig Config;
    bool mIsClaiming = false;

    [[nodiscard]] std::string GetData() override;
    /// Reads the record; LastClaimDay -1 becomes today's UTC day of the year (and the date today's).
    void SetData(const std::string& data) override;
    void RegisterSaveData() override;

    /// Loads the calendar and, unless the last day is next, schedules the reminder a day on.
    void Init();
    /// Loads the calendar only; false (logged) when it is missing or unreadable (an empty calendar).
    bool LoadConfig();
    /// Whether a reward is due by the date (the calendar not finished, today after the last claim).
    [[nodiscard]] bool IsRewardDue() const;
    /// Opens the reward dialog when a reward is due.
    void CheckReward();
    [[nodiscard]] bool IsFirstTime() const { return mData.ClaimedDay == 0; }
    /// Opens the reward dialog unless it is open or opening.
    void OpenDailyRewardPopup();
    [[nodiscard]] int GetClaimedDay() const { return mData.ClaimedDay; }
    [[nodiscard]] int DayCount() const { return static_cast<int>(Config.Record.size()); }
    /// The day ClaimedDay (a default day past the calendar's end).
    [[nodiscard]] DailyRewardConfigData GetReward() const;
    /// Pays the due reward once and moves the calendar on; the message to show ("" when nothing was
    /// paid: the dialog was not open, or the calendar is finished).
    std::string ClaimReward();

    /// Today's UTC date as "YYYY-MM-DD".
    [[nodiscard]] static std::string UtcDateToday();
};

KX_RECORD(DailyRewardManager::DailyRewardSaveData, SAVE_VERSION, ClaimedDay, LastClaimDay, LastClaimDate)

}  // namespace kestrix
