#pragma once

#include <string>

namespace kestrix {

/// "" when the fighters and the map exist, else one line naming the first that does not,
/// e.g. "--player: no fighter 9999 (there are 13)". -1 always means "choose"; with
/// `countMeansRandom` a fighter id equal to the count does too (the game's own rule).
[[nodiscard]] std::string MissingBattleChoice(int player, int npc, int map, int fighterCount, int mapCount,
                                              bool countMeansRandom);

/// The same against the loaded tables (ConfigDataManager::LoadAll first).
[[nodiscard]] std::string MissingBattleChoice(int player, int npc, int map, bool countMeansRandom);

}  // namespace kestrix
