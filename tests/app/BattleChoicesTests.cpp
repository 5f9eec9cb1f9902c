/*
 * Checks that MissingBattleChoice returns an empty string for a usable player, npc and map, and
 * otherwise a message naming the option at fault. The first test passes the table sizes as
 * arguments; the second uses the overload without sizes, whose limits come from the loaded config
 * tables, so LoadAll has to succeed first.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/ConfigDataManager.h"
#include "sim/BattleChoices.h"

namespace kestrix::test {
namespace {

struct ChoiceCase {
    int player, npc, map;
    // Lets an id equal to the fighter count through: with 13 fighters, 13 passes when this is set
    // and is refused otherwise. It does not widen the map range, where 7 of 7 is refused even when
    // set.
    bool countMeansRandom;
    std::string error;
};

// 13 fighters, 7 maps.
TEST(BattleChoices, FightersAndMapsThatDoNotExistAreNamed) {
    // Valid ids run from 0 to count - 1, and -1 passes for all three choices with the flag on or
    // off.
    const ChoiceCase cases[] = {
        {0, 1, 0, false, ""},
        {12, 12, 6, false, ""},
        {-1, -1, -1, false, ""},
        {-1, -1, -1, true, ""},
        {13, 0, 0, true, ""},  // the game's "random" spelling
        {0, 13, 0, true, ""},
        {13, 0, 0, false, "--player: no fighter 13 (there are 13)"},
        {14, 0, 0, true, "--player: no fighter 14 (there are 13)"},
        {1048576, 1, 0, true, "--player: no fighter 1048576 (there are 13)"},
        {0, 1048576, 0, true, "--npc: no fighter 1048576 (there are 13)"},
        {0, 14, 0, true, "--npc: no fighter 14 (there are 13)"},
        {-2, 0, 0, false, "--player: no fighter -2 (there are 13)"},
        {0, 0, 7, true, "--map: no map 7 (there are 7)"},
        {0, 0, -2, true, "--map: no map -2 (there are 7)"},
        {99, 99, 99, true, "--player: no fighter 99 (there are 13)"},  // the first one is named
    };
    for (const ChoiceCase& c : cases) {
        EXPECT_EQ(MissingBattleChoice(c.player, c.npc, c.map, 13, 7, c.countMeansRandom), c.error)
            << c.player << " " << c.npc << " " << c.map << " " << c.countMeansRandom;
    }
}

TEST(BattleChoices, TheLoadedTablesSetTheLimits) {
    // An assertion, because the next lines read the tables.
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    const int fighters = static_cast<int>(ConfigDataManager::configFighter()->records.size());
    const int maps = static_cast<int>(ConfigDataManager::configBattleMap()->records.size());
    EXPECT_EQ(MissingBattleChoice(fighters - 1, 0, maps - 1, false), "");
    EXPECT_EQ(MissingBattleChoice(fighters, 0, 0, true), "");
    EXPECT_EQ(MissingBattleChoice(0, fighters + 1, 0, true),
              "--npc: no fighter " + std::to_string(fighters + 1) + " (there are " + std::to_string(fighters) + ")");
    EXPECT_EQ(MissingBattleChoice(0, 0, maps, true),
              "--map: no map " + std::to_string(maps) + " (there are " + std::to_string(maps) + ")");
}

}  // namespace
}  // namespace kestrix::test
