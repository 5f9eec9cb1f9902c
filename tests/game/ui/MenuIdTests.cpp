/*
 * Holds MenuId, its printed names and its parser to one table, by turning each index into an id,
 * printing it and parsing the name back.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/MenuId.h"

namespace kestrix {
namespace {

// The names are the templates' names under "Prefabs/UI/" and the order the game prepares them in.
TEST(MenuIdTest, NamesPrintAsTheTemplatesAndReadBack) {
    const char* expected[] = {"MainMenu",          "CasinoMenu",         "CollectionMenu",       "SelectModeMenu",
                              "SelectFighterMenu", "TournamentMainMenu", "SettingMenu",          "PrepareFightMenu",
                              "EmptyMenu",         "PauseMenu",          "TournamentRewardMenu", "RewardMenu",
                              "TowerModeMainMenu", "TowerRewardMenu"};
    // The position in the table is the enum value, so a new menu id needs its name at the same
    // place here. A length mismatch ends the test before the loop compares shifted names.
    ASSERT_EQ(std::size(expected), static_cast<size_t>(MenuId::Count));
    for (size_t i = 0; i < std::size(expected); ++i) {
        auto id = static_cast<MenuId>(i);
        EXPECT_STREQ(MenuIdName(id), expected[i]);
        EXPECT_EQ(ParseMenuId(expected[i]), id);
    }
    EXPECT_STREQ(MenuIdName(MenuId::None), "");
    EXPECT_STREQ(MenuIdName(MenuId::Count), "");
    // Matching is case-sensitive: "RewardMenu" parses, this spelling does not.
    EXPECT_FALSE(ParseMenuId("rewardmenu").has_value());
    EXPECT_FALSE(ParseMenuId("").has_value());
}

}  // namespace
}  // namespace kestrix
