#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modes/GameConfig.h"

namespace kestrix::sim {

struct SimOptions {
    int matches = 100;
    uint64_t seed = 1;
    GameDifficult difficulty = GameDifficult::MEDIUM;   ///< the opponent's
    GameDifficult playerSkill = GameDifficult::MEDIUM;  ///< the autoplayer's
    int player = -1;  ///< -1: random per match
    int npc = -1;
    int map = -1;
    GameMode mode = GameMode::ARCADE;
    int threads = 1;
    /// 9000 frames = 5 minutes of game time; measured fights end in 1000-3000.
    int maxFrames = 9000;
    bool json = false;
    bool help = false;
    std::string dataDir;
};

struct SimParse {
    SimOptions options;
    bool ok = true;
    std::string error;
};

/// Parses the command line; never exits. Unknown options and bad values fail with a message.
SimParse ParseSimOptions(const std::vector<std::string>& args);
std::string SimUsage();

}  // namespace kestrix::sim
