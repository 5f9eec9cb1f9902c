/*
 * Decides when the seasonal gift opens, which fighters are still due, and pays them through the
 * grant journal. CanClaim and Claim start from the roster rows priced NOEL_GIFT, drop those
 * already owned, and compare the current UTC time with the date stored in the gift record. That
 * stored text also forms the journal key, so it decides both the opening and which gift counts as
 * given.
 */
#include "modes/SeasonalGift.h"

#include <cstdio>

#include "engine/platform/Clock.h"
#include "data/ConfigDataManager.h"
#include "modes/GiftCodeManager.h"
#include "save/DataManager.h"
#include "save/DateTimeHelper.h"
#include "save/GrantJournal.h"

namespace kestrix {

std::vector<int32_t> SeasonalGift::Fighters() {
    std::vector<int32_t> ids;
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr) return ids;
    for (size_t i = 0; i < fighters->records.size(); ++i)
        if (fighters->records[i].price_type == CurrencyType::NOEL_GIFT) ids.push_back(static_cast<int32_t>(i));
    return ids;
}

std::vector<int32_t> SeasonalGift::LockedFighters() {
    std::vector<int32_t> ids;
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    // The table is used here without a null check because Fighters() is empty when it is missing.
    for (int32_t id : Fighters())
        if (!DataManager::I()->IsUnlockCharacter(fighters->records[static_cast<size_t>(id)].name)) ids.push_back(id);
    return ids;
}

bool SeasonalGift::OpensAt(int64_t& utcMicros) {
    DateTime at;
    if (!DateTime::ParseIso(NoelGiftManager::I()->mSaveData.ClaimedDay, at)) return false;
    // An explicit offset is subtracted to reach UTC: 10:00 at +02:00 is 08:00 UTC. A date without
    // one is read as local time.
    utcMicros = at.hasOffset ? at.wallMicros - int64_t{at.offsetSeconds} * engine::civil::kMicrosPerSecond
                             : engine::Clock::UtcFromLocal(at.wallMicros);
    return true;
}

bool SeasonalGift::CanClaim() {
    int64_t opens = 0;
    return OpensAt(opens) && engine::Clock::NowUtc() >= opens && !LockedFighters().empty();
}

std::string SeasonalGift::OpensText() {
    int64_t opens = 0;
    if (!OpensAt(opens) || engine::Clock::NowUtc() >= opens) return {};
    int64_t year = 0;
    int month = 0;
    int day = 0;
    engine::civil::CivilFromDays(engine::civil::DayOf(opens), year, month, day);
    const int64_t inDay = opens - engine::civil::DayOf(opens) * engine::civil::kMicrosPerDay;
    // Whole minutes of the UTC day, with seconds dropped: 875 prints as 14:35.
    const auto minutes = static_cast<int>(inDay / (60 * engine::civil::kMicrosPerSecond));
    char text[64];
    std::snprintf(text, sizeof text, "Opens on %04lld-%02d-%02d %02d:%02d UTC", static_cast<long long>(year), month,
                  day, minutes / 60, minutes % 60);
    return text;
}

std::string SeasonalGift::Claim() {
    if (!CanClaim()) return {};
    // CanClaim() found a locked fighter, so the table exists and the payload will not be empty.
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    GrantPayload pay;
    std::string names;
    for (int32_t id : LockedFighters()) {
        const ConfigFighterRecord& r = fighters->records[static_cast<size_t>(id)];
        pay.fighters.push_back(r.name);
        names += (names.empty() ? "" : " and ") + r.display_name;
    }
    // One key per seasonal record: the gift is given once, however often it is asked for.
    const std::string key = "noel:" + NoelGiftManager::I()->mSaveData.ClaimedDay;
    switch (GrantJournal::I()->Grant(key, pay)) {
        case GrantResult::Paid: return "Your seasonal gift: " + names + "!!";
        case GrantResult::AlreadyGranted: return {};
        case GrantResult::Refused: return "The gift could not be saved. Please try again later.";
    }
    return {};
}

}  // namespace kestrix
