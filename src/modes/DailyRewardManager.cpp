/*
 * Pays out a calendar of rewards in order and keeps the player's place in the save data. SetData
 * restores the place, and Init loads the calendar that the place indexes; until then the calendar
 * is empty and counts as finished. CheckReward opens the dialog when a reward is due, which raises
 * mIsClaiming. ClaimReward works only while that flag is up, lowers it, moves the place on and
 * pays through the grant journal, putting the place back if the journal refuses.
 */
#include "modes/DailyRewardManager.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/resources/Resources.h"
#include "save/DateTimeHelper.h"
#include "save/GrantJournal.h"
#include "save/SaveRecord.h"
#include "services/LocalNotificationManager.h"
#include "ui/menus/DialogManager.h"

namespace kestrix {

std::string DailyRewardManager::GetData() { return SavedRecordText(mData); }

void DailyRewardManager::SetData(const std::string& data) {
    ReadSavedRecord(data, mData, kSaveName);
    // A record with no claim yet is treated as claimed today, so its first reward falls due on the
    // next UTC date.
    if (mData.LastClaimDay == -1) {
        mData.LastClaimDay = DateTimeHelper::UtcDayOfYear();
        mData.LastClaimDate = UtcDateToday();
    }
    if (mData.ClaimedDay < 0) mData.ClaimedDay = 0;
}

void DailyRewardManager::RegisterSaveData() { SaveGameManager::I()->RegisterMandatoryData(kSaveName, this); }

std::string DailyRewardManager::UtcDateToday() {
    int64_t year = 0;
    int month = 0;
    int day = 0;
    engine::civil::CivilFromDays(engine::civil::DayOf(engine::Clock::NowUtc()), year, month, day);
    char text[24];
    // The zero padding matters because IsRewardDue compares these strings as text: unpadded, month
    // 9 would sort after month 10.
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(year), month, day);
    return text;
}

bool DailyRewardManager::LoadConfig() {
    // Cleared first, so a failed load leaves an empty calendar and a repeated load does not append
    // to the old one.
    Config.Record.clear();
    engine::Resources::Json doc =
        engine::Resources::Exists(kConfigPath) ? engine::Resources::LoadJson(kConfigPath) : nullptr;
    if (!doc || !doc->is_object() || !doc->contains("Record") || !(*doc)["Record"].is_array()) {
        engine::Log::Error("Daily rewards: %s is missing or has no Record list; no calendar", kConfigPath);
        return false;
    }
    for (const auto& entry : (*doc)["Record"]) {
        // A malformed entry still takes its place, with default values for what could not be read.
        // Skipping it would shift the later days against the saved position.
        DailyRewardConfigData day;
        if (entry.is_object()) {
            if (auto it = entry.find("Icon"); it != entry.end() && it->is_string()) day.Icon = it->get<std::string>();
            if (auto it = entry.find("Reward"); it != entry.end() && it->is_number_integer())
                day.Reward = static_cast<DailyRewardType>(it->get<int32_t>());
            if (auto it = entry.find("Amount"); it != entry.end() && it->is_number_integer())
                day.Amount = it->get<int32_t>();
        }
        // Taken before the push, so the first day has index 0.
        day.DayIndex = static_cast<int32_t>(Config.Record.size());
        Config.Record.push_back(std::move(day));
    }
    return true;
}

void DailyRewardManager::Init() {
    (void)LoadConfig();
    // With 7 days the reminder is scheduled while ClaimedDay is at most 5; at 6 only the last day
    // is left. An empty calendar also returns here.
    if (mData.ClaimedDay >= DayCount() - 1) return;
    LocalNotificationManager::I()->ScheduleDailyRewardReminder();
}

bool DailyRewardManager::IsRewardDue() const {
    if (mData.ClaimedDay >= DayCount()) return false;
    // ISO dates compare as text; a clock set back before the last claim is never "after" it.
    if (!mData.LastClaimDate.empty()) return UtcDateToday() > mData.LastClaimDate;
    // Records without a date can only tell that the day of the year differs, not which day came
    // first.
    return DateTimeHelper::UtcDayOfYear() != mData.LastClaimDay;
}

void DailyRewardManager::CheckReward() {
    if (!IsRewardDue() || mIsClaiming) return;
    OpenDailyRewardPopup();
}

void DailyRewardManager::OpenDailyRewardPopup() {
    if (mIsClaiming || mData.ClaimedDay >= DayCount()) return;
    // Raised before the dialog is shown, so a second request made while it opens is turned away
    // and a claim from it is accepted.
    mIsClaiming = true;
    (void)DialogManager::Show(DialogIndex::DailyRewardDialog);
}

DailyRewardManager::DailyRewardConfigData DailyRewardManager::GetReward() const {
    if (mData.ClaimedDay < 0 || mData.ClaimedDay >= DayCount()) return {};
    return Config.Record[static_cast<size_t>(mData.ClaimedDay)];
}

std::string DailyRewardManager::ClaimReward() {
    // Only the open dialog claims: a second press or a late callback finds nothing to pay.
    if (!mIsClaiming) return {};
    mIsClaiming = false;
    if (mData.ClaimedDay >= DayCount()) return {};
    // A copy taken at the current position, which moves on further down.
    const DailyRewardConfigData day = GetReward();
    GrantPayload pay;
    std::string message;
    switch (day.Reward) {
        case DailyRewardType::Diamond:
            pay.diamond = day.Amount;
            message = "Your daily reward: " + std::to_string(day.Amount) + " Diamond!!";
            break;
        case DailyRewardType::Gold:
            pay.zeni = day.Amount;
            message = "Your daily reward: " + std::to_string(day.Amount) + " Zenni!!";
            break;
        case DailyRewardType::Nimbar:
            pay.fighters = {"Boss4"};
            message = "Your daily reward: Nimbar Fighter!!";
            break;
        case DailyRewardType::Girl_Kelvari:
            pay.fighters = {"Boss8"};
            message = "Your daily reward: Kelvari Fighter!!";
            break;
        case DailyRewardType::BlackRendo3:
            pay.fighters = {"GOD BLACK RENDO"};
            message = "Your daily reward: God Black Rendo Fighter!!";
            break;
    }
    // Kept so that a refused grant can restore the position and both claim dates together.
    const DailyRewardSaveData before = mData;
    // Built from the position before it moves on, so the fourth reward is "daily:3". A retry, or a
    // claim after a rolled-back save, yields the same key and lets the journal recognise it.
    const std::string key = "daily:" + std::to_string(mData.ClaimedDay);
    // The calendar moves on in the same save-file write that records the grant.
    mData.LastClaimDay = DateTimeHelper::UtcDayOfYear();
    mData.LastClaimDate = UtcDateToday();
    mData.ClaimedDay += 1;
    switch (GrantJournal::I()->Grant(key, pay)) {
        case GrantResult::Paid: return message;
        case GrantResult::AlreadyGranted:
            // Paid before a save file that was rolled back: only the calendar catches up.
            (void)SaveGameManager::I()->Save(true, false);
            return {};
        // The reward stays due under the same key, but mIsClaiming is already down, so the dialog
        // has to be opened again for another try.
        case GrantResult::Refused: mData = before; return "The reward could not be saved. Please try again later.";
    }
    return message;
}

}  // namespace kestrix
