/*
 * Checks a requested pairing and map against the table sizes, fighters before map, and words the
 * first id out of range; the shorter overload only looks up the sizes.
 */
#include "sim/BattleChoices.h"

#include "data/ConfigDataManager.h"

namespace kestrix {

std::string MissingBattleChoice(int player, int npc, int map, int fighterCount, int mapCount, bool countMeansRandom) {
    // With 13 fighters the highest accepted id is 12, or 13 when the count itself stands for
    // random.
    const int lastFighter = countMeansRandom ? fighterCount : fighterCount - 1;
    for (auto [name, id] : {std::pair{"--player", player}, std::pair{"--npc", npc}}) {
        if (id < -1 || id > lastFighter)
            return std::string(name) + ": no fighter " + std::to_string(id) + " (there are " +
                   std::to_string(fighterCount) + ")";
    }
    if (map < -1 || map >= mapCount)
        return "--map: no map " + std::to_string(map) + " (there are " + std::to_string(mapCount) + ")";
    return {};
}

std::string MissingBattleChoice(int player, int npc, int map, bool countMeansRandom) {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    const ConfigBattleMap* maps = ConfigDataManager::configBattleMap();
    // A missing table counts as zero entries, so map 0 is then refused while -1 still passes.
    const int fighterCount = fighters != nullptr ? static_cast<int>(fighters->records.size()) : 0;
    const int mapCount = maps != nullptr ? static_cast<int>(maps->records.size()) : 0;
    return MissingBattleChoice(player, npc, map, fighterCount, mapCount, countMeansRandom);
}

}  // namespace kestrix
