#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "modes/GameManager.h"
#include "support/WorldFixture.h"

using namespace kestrix;

namespace {

class BattleFailureTest : public test::WorldFixture {};

struct ListeningHost : BattleHost {
    std::vector<std::string> heard;
    void OnBattleFailed(const std::string& reason) override { heard.push_back(reason); }
};

// The first reason is the one that counts; the host hears it once, and a new battle starts clean.
TEST_F(BattleFailureTest, TheHostHearsTheFirstReasonOnce) {
    BattleContext& ctx = BattleContext::Current();
    ListeningHost host;
    ctx.host = &host;
    EXPECT_FALSE(ctx.Failed());
    ctx.Fail("fighter 0 (Rendo) has no power-level record");
    ctx.Fail("the battle could not be built");
    EXPECT_TRUE(ctx.Failed());
    EXPECT_EQ(ctx.failure, "fighter 0 (Rendo) has no power-level record");
    EXPECT_EQ(host.heard, std::vector<std::string>{"fighter 0 (Rendo) has no power-level record"});
    ctx.BeginBattle();
    EXPECT_FALSE(ctx.Failed());
    ctx.Fail("");
    EXPECT_EQ(ctx.failure, "the battle cannot go on");  // never an empty reason that reads as none
    ctx.host = nullptr;
}

// The game flow ends the run the failed battle belonged to and keeps the reason for the menus.
TEST_F(BattleFailureTest, TheGameFlowEndsTheRun) {
    GameManager* game = GameManager::I();
    game->gameMode = GameMode::SURVIVAL;
    game->currentHP = 300;
    game->arcadeLastEnemy = {3, 4};
    game->defaultMenu = MenuId::SelectModeMenu;
    BattleContext::Current().host = game;
    BattleContext::Current().Fail("DataTable/ConfigBattleMap map 0: no map Map/NoSuchMap (missing or unreadable)");
    EXPECT_EQ(game->lastBattleFailure, "DataTable/ConfigBattleMap map 0: no map Map/NoSuchMap (missing or unreadable)");
    EXPECT_EQ(game->currentHP, 0);
    EXPECT_TRUE(game->arcadeLastEnemy.empty());
    EXPECT_EQ(game->defaultMenu, MenuId::MainMenu);
}

}  // namespace
