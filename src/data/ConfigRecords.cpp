/*
 * Instantiates the five config tables, and with them the loading code, and gives each row type the
 * check that runs after a row is read. The checks clamp numbers into fixed bounds and replace
 * unusable currencies with a fallback, so code that uses a loaded table can rely on those limits.
 * The remaining functions work on rows already loaded: one splits a fighter's form list, the other
 * selects AI profiles, and both return new vectors.
 */
#include "data/ConfigRecords.h"

#include "data/BNDataTableLoad.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace kestrix {

// The tables are read here only.
template class BNDataTable<ConfigBattleMapRecord>;
template class BNDataTable<ConfigFighterRecord>;
template class BNDataTable<ConfigAIRecord>;
template class BNDataTable<ConfigGameModeRecord>;
template class BNDataTable<ConfigDailyMissionRecord>;

namespace {

constexpr float kMaxRange = 100000.0f;  // world units; a map is about 1600 wide
constexpr float kMaxDelay = 60.0f;      // seconds

void Difficulty(engine::RecordCheck& check, const char* field, int32_t& v) { check.Clamp(field, v, 0, 3); }

}  // namespace

// The name is later joined to "Map/", so a separator, a colon or a NUL is refused anywhere in it.
// "a/b" fails, while "a..b" passes because only the whole names "." and ".." are special.
bool IsMapPrefabName(const std::string& prefab) {
    if (prefab.empty() || prefab == "." || prefab == "..") return false;
    return prefab.find_first_of("/\\:") == std::string::npos && prefab.find('\0') == std::string::npos;
}

void CheckCurrency(engine::RecordCheck& check, const char* field, CurrencyType& value, CurrencyType fallback) {
    check.Enum(field, value, CurrencyType::ZENIE, CurrencyType::TOWER, fallback);
    // A range test cannot leave out a single value inside the range, so 7 needs its own test after
    // it.
    if (static_cast<int32_t>(value) != 7) return;
    check.Require(false, field, "= 7 is reserved, read as " + std::to_string(static_cast<int32_t>(fallback)));
    value = fallback;
}

void KxCheckRecord(ConfigBattleMapRecord& r, engine::RecordCheck& check) {
    check.Clamp("id", r.id, 0, kMaxTableId);
    check.Require(IsMapPrefabName(r.prefab), "prefab",
                  "= \"" + r.prefab + "\" must name a file in Map/ (not empty, no '/', '\\', ':' or '..')");
}

void KxCheckRecord(ConfigFighterRecord& r, engine::RecordCheck& check) {
    check.Clamp("skeleton_set_index", r.skeleton_set_index, 0, kMaxTableId);
    check.Clamp("ai_level", r.ai_level, 0, kMaxTableId);
    // Charged by its absolute value, so it may be negative, but never the one int without one.
    check.Clamp("unlock_price", r.unlock_price, -kMaxPrice, kMaxPrice);
    // An unknown way to pay is no way at all: the fighter is listed but cannot be had.
    CheckCurrency(check, "price_type", r.price_type, CurrencyType::COMMING_SOON);
}

void KxCheckRecord(ConfigAIRecord& r, engine::RecordCheck& check) {
    check.Clamp("id", r.id, 0, kMaxTableId);
    Difficulty(check, "diffcult", r.diffcult);
    check.Clamp("melee_range", r.melee_range, 0.0f, kMaxRange);
    check.Clamp("defend_move_range", r.defend_move_range, 0.0f, kMaxRange);
    check.Clamp("strong_atk_range", r.strong_atk_range, 0.0f, kMaxRange);
    // Every other integer of a profile is a chance in whole percent.
    KxVisitRecord(r, [&](const char* name, auto& field) {
        using F = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<F, int32_t>) {
            // Comparing addresses skips the two integers already bounded above; otherwise an id of
            // 500 would be cut to 100. A new int32_t field is treated as a percentage unless it is
            // excluded here too.
            if (&field != &r.id && &field != &r.diffcult) check.Clamp(name, field, 0, 100);
        }
    });
    check.Clamp("action_delay", r.action_delay, 0.0f, kMaxDelay);
}

void KxCheckRecord(ConfigGameModeRecord& r, engine::RecordCheck& check) {
    check.Clamp("id", r.id, 0, kMaxTableId);
    check.Clamp("reward", r.reward, 0, kMaxPrice);
    check.Clamp("limit_time", r.limit_time, 0, kMaxPrice);
    Difficulty(check, "difficult", r.difficult);
}

void KxCheckRecord(ConfigDailyMissionRecord& r, engine::RecordCheck& check) {
    check.Clamp("id", r.id, 0, kMaxTableId);
    // Zero is within bounds here, but the content validator still reports a mission whose target
    // is 0.
    check.Clamp("target", r.target, 0, kMaxPrice);
    check.Clamp("reward", r.reward, 0, kMaxPrice);
    CheckCurrency(check, "reward_type", r.reward_type, CurrencyType::ZENIE);
}

// The result has at least one element: an empty level_data gives one empty string. "a,,b" gives
// three parts with the middle one empty, and "a," gives two.
std::vector<std::string> ConfigFighterRecord::GetLevelData() const {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t comma = level_data.find(',', start);
        out.push_back(level_data.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

std::vector<ConfigAIRecord> ConfigAI::GetAiLevel(int difficult) const {
    std::vector<ConfigAIRecord> out;
    for (const auto& r : records) {
        if (r.diffcult == difficult) out.push_back(r);
    }
    return out;
}

}  // namespace kestrix
