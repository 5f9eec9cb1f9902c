#pragma once

#include <string>
#include <vector>

#include "data/BNDataTable.h"
#include "modes/GameConfig.h"

namespace kestrix {

struct ConfigBattleMapRecord {
    int32_t id = 0;
    std::string name;
    std::string prefab;
};
KX_RECORD(ConfigBattleMapRecord, id, name, prefab)

struct ConfigFighterRecord {
    std::string name;
    std::string display_name;
    std::string skin_name;
    int32_t skeleton_set_index = 0;
    std::string image;
    std::string level_data;
    int32_t ai_level = 0;
    int32_t unlock_price = 0;
    CurrencyType price_type = CurrencyType::ZENIE;
    bool ignoreOnIOS = false;

    /// level_data split on ",", no trimming.
    [[nodiscard]] std::vector<std::string> GetLevelData() const;
};
KX_RECORD(ConfigFighterRecord, name, display_name, skin_name, skeleton_set_index, image, level_data, ai_level,
          unlock_price, price_type, ignoreOnIOS)

struct ConfigAIRecord {
    int32_t id = 0;
    int32_t diffcult = 0;
    float melee_range = 0.0f;
    float defend_move_range = 0.0f;
    float strong_atk_range = 0.0f;
    int32_t defend_rate = 0;
    int32_t counter_atk_rate = 0;
    int32_t counter_strong_atk_rate = 0;
    int32_t counter_counter_rate = 0;
    int32_t counter_block_rate = 0;
    int32_t block_counter_rate = 0;
    int32_t melee_rate = 0;
    int32_t atk_combo_rate = 0;
    int32_t atk_strong_rate = 0;
    int32_t counter_tate = 0;
    int32_t stop_atk_rate = 0;
    int32_t dash_counter_rate = 0;
    int32_t dash_atk_combo_rate = 0;
    int32_t dash_atk_strong_rate = 0;
    int32_t dash_atk_counter_rate = 0;
    int32_t normal_skill_rate = 0;
    int32_t super_skill_rate = 0;
    int32_t charge_rate = 0;
    int32_t transorm_rate = 0;
    float action_delay = 0.0f;
};
KX_RECORD(ConfigAIRecord, id, diffcult, melee_range, defend_move_range, strong_atk_range, defend_rate, counter_atk_rate,
          counter_strong_atk_rate, counter_counter_rate, counter_block_rate, block_counter_rate, melee_rate,
          atk_combo_rate, atk_strong_rate, counter_tate, stop_atk_rate, dash_counter_rate, dash_atk_combo_rate,
          dash_atk_strong_rate, dash_atk_counter_rate, normal_skill_rate, super_skill_rate, charge_rate, transorm_rate,
          action_delay)

struct ConfigGameModeRecord {
    int32_t id = 0;
    std::string name;
    int32_t reward = 0;
    int32_t limit_time = 0;
    std::string trainer_img;
    std::string rule;
    int32_t difficult = 0;

    [[nodiscard]] GameDifficult GetGameDifficult() const { return static_cast<GameDifficult>(difficult); }
};
KX_RECORD(ConfigGameModeRecord, id, name, reward, limit_time, trainer_img, rule, difficult)

struct ConfigDailyMissionRecord {
    int32_t id = 0;
    std::string desciption;
    int32_t target = 0;
    int32_t reward = 0;
    CurrencyType reward_type = CurrencyType::ZENIE;
};
KX_RECORD(ConfigDailyMissionRecord, id, desciption, target, reward, reward_type)

// Bounds of every number of the tables (ConfigRecords.cpp), run after each row is
// read: a number out of bounds is logged and brought inside them.
void KxCheckRecord(ConfigBattleMapRecord& r, engine::RecordCheck& check);
void KxCheckRecord(ConfigFighterRecord& r, engine::RecordCheck& check);
void KxCheckRecord(ConfigAIRecord& r, engine::RecordCheck& check);
void KxCheckRecord(ConfigGameModeRecord& r, engine::RecordCheck& check);
void KxCheckRecord(ConfigDailyMissionRecord& r, engine::RecordCheck& check);
/// A map prefab names a file directly in content/Map: not empty, no folder, no "..".
[[nodiscard]] bool IsMapPrefabName(const std::string& prefab);
/// A price type the game knows (7 is reserved), read from a number.
void CheckCurrency(engine::RecordCheck& check, const char* field, CurrencyType& value, CurrencyType fallback);

/// Ids, counts and prices: far beyond the tables, well inside 32 bits.
inline constexpr int32_t kMaxTableId = 1 << 20;
inline constexpr int32_t kMaxPrice = 1000000000;

// Instantiated (and read) in ConfigRecords.cpp.
extern template class BNDataTable<ConfigBattleMapRecord>;
extern template class BNDataTable<ConfigFighterRecord>;
extern template class BNDataTable<ConfigAIRecord>;
extern template class BNDataTable<ConfigGameModeRecord>;
extern template class BNDataTable<ConfigDailyMissionRecord>;

class ConfigBattleMap : public BNDataTable<ConfigBattleMapRecord> {};
class ConfigFighter : public BNDataTable<ConfigFighterRecord> {};
class ConfigAI : public BNDataTable<ConfigAIRecord> {
public:
    /// Every profile of a difficulty, in table order (empty when none).
    [[nodiscard]] std::vector<ConfigAIRecord> GetAiLevel(int difficult) const;
};
class ConfigGameMode : public BNDataTable<ConfigGameModeRecord> {};
class ConfigDailyMission : public BNDataTable<ConfigDailyMissionRecord> {};

}  // namespace kestrix
