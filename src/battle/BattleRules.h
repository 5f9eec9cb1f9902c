#pragma once

#include <cstdint>

#include "modes/GameConfig.h"

namespace kestrix {

/// Everything a fight reads from outside it, resolved once before the fight by
/// whoever starts it (the game flow, the command line, the simulator, a replay).
/// Fighters, combat and AI read this and nothing above them, so a fight is a
/// function of these rules, the seed and the input: never of the player's profile.
struct BattleRules {
    GameMode mode = GameMode::ARCADE;
    /// Picks the opponent's AI profile (the mode menu's choice; training plays at medium).
    GameDifficult matchDifficulty = GameDifficult::EASY;
    /// The saved difficulty, which the fighters' HP and damage multipliers read.
    GameDifficult savedDifficulty = GameDifficult::EASY;
    int32_t playerId = 0;  ///< fighter table rows, resolved (never -1)
    int32_t npcId = 1;
    int32_t mapId = 0;
    bool boostPower = false;
    bool boostHp = false;
    bool boostKi = false;
    int32_t enemyAILevel = 0;  ///< id of the opponent's AI profile
    bool isTutorialMatch = false;
    int32_t towerStage = 0;
    /// Extra damage, in percent, the player's hits do in the tower (the unlocked-fighter count there, else 0).
    int32_t towerDamageBonus = 0;
    int32_t unlockedFighterCount = 0;
    /// Survival: HP carried from the last opponent into the next match; 0 = none.
    int32_t carriedHP = 0;
    bool soundOn = true;
    bool vibrateOn = true;
    bool closeUpOn = true;

    [[nodiscard]] bool IsTraining() const { return mode == GameMode::TRANING; }
    friend bool operator==(const BattleRules&, const BattleRules&) = default;
};

}  // namespace kestrix
