/*
 * Loads the shipped data tables and checks that they are filled, shared and consistent with what
 * the battle looks up. They are reached through static accessors, whether loaded by the boot
 * routine of a component or by calling LoadAll directly. Each test loads first and asserts success
 * before it reads a table.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "data/ConfigDataManager.h"
#include "engine/core/GameObject.h"
#include "support/WorldFixture.h"

using namespace kestrix;

namespace {

class ConfigDataManagerTest : public test::WorldFixture {};

TEST_F(ConfigDataManagerTest, BootRoutineLoadsAllFiveThenCallsBack) {
    int calls = 0;
    auto* manager = engine::GameObject::Create("Config")->AddComponent<ConfigDataManager>();
    // The callback has to arrive exactly once within the three frames that follow.
    manager->Init([&] { ++calls; });
    Step(3);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(ConfigDataManager::Ready());
    EXPECT_FALSE(ConfigDataManager::configBattleMap()->records.empty());
    EXPECT_FALSE(ConfigDataManager::configFighter()->records.empty());
    EXPECT_FALSE(ConfigDataManager::configAI()->records.empty());
    EXPECT_FALSE(ConfigDataManager::configGameMode()->records.empty());
    EXPECT_FALSE(ConfigDataManager::configDailyMission()->records.empty());
}

TEST_F(ConfigDataManagerTest, TablesAreLoadedOnceAndSharedAcrossThreads) {
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    const ConfigFighter* here = ConfigDataManager::configFighter();
    const ConfigFighter* there = nullptr;
    std::thread other([&] {
        (void)ConfigDataManager::LoadAll();
        there = ConfigDataManager::configFighter();
    });
    // Joined before comparing, so the other thread's write is complete; equal addresses show its
    // load did not replace the table.
    other.join();
    EXPECT_EQ(here, there);
}

// What the battle and the game flow rely on the shipped tables for.
TEST_F(ConfigDataManagerTest, ShippedTablesHoldWhatTheGameDraws) {
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    const ConfigAI* ai = ConfigDataManager::configAI();
    for (int difficult = 0; difficult < 4; ++difficult) {
        auto profiles = ai->GetAiLevel(difficult);
        EXPECT_FALSE(profiles.empty()) << "difficulty " << difficult;
        for (const auto& p : profiles) {
            // Each profile offered for a difficulty must also be found by its id.
            const ConfigAIRecord* found = ai->GetRecord(p.id);
            ASSERT_NE(found, nullptr);
            EXPECT_LE(p.melee_range, p.strong_atk_range) << "profile " << p.id;
        }
    }
    for (int id = 0; id < 24; ++id) EXPECT_NE(ConfigDataManager::configGameMode()->GetRecord(id), nullptr) << id;
    std::set<std::string> names;
    for (const auto& f : ConfigDataManager::configFighter()->records) {
        // Insert reports false for a name that is already in the set.
        EXPECT_TRUE(names.insert(f.name).second) << "duplicate fighter name " << f.name;
        EXPECT_FALSE(f.GetLevelData().empty());
    }
}

}  // namespace
