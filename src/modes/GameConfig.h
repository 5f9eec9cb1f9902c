/*
 * Holds the shared enumerations for modes, difficulties and currencies, and the constants of the
 * game. The enumerators carry explicit numbers because other code calculates with them or uses
 * them as table keys.
 */
#pragma once

#include <cstdint>

namespace kestrix {

// GameManager::GetModeID adds this number to six times the difficulty, so a seventh mode would
// collide with the next difficulty's first one.
enum class GameMode : int32_t { ARCADE = 0, VERSUS = 1, SURVIVAL = 2, TRANING = 3, TOURNAMENT = 4, TOWER = 5 };

// Each step moves the mode record by six: EASY covers 0 to 5, MEDIUM 6 to 11.
enum class GameDifficult : int32_t { EASY = 0, MEDIUM = 1, HARD = 2, HELL = 3 };

/// How a price or reward is paid. 7 is reserved.
enum class CurrencyType : int32_t {
    ZENIE = 0,
    DIAMOND = 1,
    ADS = 2,
    DIRECT_ADS = 3,
    // Fighters priced this way are left out of the arcade and survival draw.
    COMMING_SOON = 4,
    NOEL_GIFT = 5,
    CASINO = 6,
    TOWER = 8,
};

/// Game-wide constants.
struct GameConfig {
    static constexpr int MAX_ATK_COMBO = 4;
    static constexpr const char* FIGHETR_CONFIG_PATH = "CharacterInfo/{0}";
    static constexpr const char* PLAYER_PREFAB_PATH = "Characters/PLAYER";
    static constexpr const char* NPC_PREFAB_PATH = "Characters/AI";
    static constexpr const char* MAP_PATH = "Map/{0}";
    static constexpr const char* EFFECT_POOL_NAME = "InGameEffect";
    static constexpr const char* MENU_AVATAR_PATH = "UI/MenuAvatar/{0}";
    static constexpr const char* INGAME_AVATAR_PATH = "UI/MenuAvatar/{0}";
    static constexpr float RESKIN_CONFIG_SPRITE_SCALE = 15.0f;
    static constexpr float RESKIN_CONFIG_BODY_SCALE = 1.0f;
    static constexpr int MAX_VIEW_ADS_REWARD = 20;
    static constexpr int BOOST_BONUS_TIME = 1;
    static constexpr int CASINO_TIME_COOLDOWN = 900;
    static constexpr float BASE_EFFECT_SIZE = 35.0f;
    static constexpr int SHOW_ADS_MATCH = 1;
    static constexpr int UNLOCK_NEW_CHAR_NUM = 3;
    static constexpr const char* INTRO_PATH = "UI/Intro/{0}";
};

}  // namespace kestrix
