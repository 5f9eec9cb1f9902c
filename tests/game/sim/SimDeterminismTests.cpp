#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "battle/BattleRun.h"
#include "data/ConfigDataManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/Random.h"
#include "support/TempDir.h"

namespace kestrix::test {
namespace {

struct Plan {
    BattleSetup setup;
    uint64_t seed;
};

std::vector<Plan> Batch(uint64_t seed, int n) {
    std::vector<Plan> plans;
    for (int i = 0; i < n; ++i) {
        Plan p;
        p.seed = engine::Random::Mix(seed, static_cast<uint64_t>(i));
        p.setup.mode = GameMode::ARCADE;
        p.setup.player = i % 3;
        p.setup.npc = 3 + i;
        p.setup.map = i % 2;
        p.setup.difficulty = GameDifficult::MEDIUM;
        p.setup.autoplay = true;
        p.setup.playerSkill = i % 2 == 0 ? GameDifficult::HARD : GameDifficult::EASY;
        plans.push_back(p);
    }
    return plans;
}

// Matches run on `threads` workers (never on the test's own thread, whose single instances belong to it).
std::vector<BattleOutcome> PlayBatch(const std::vector<Plan>& plans, int threads, const std::filesystem::path& dir) {
    std::vector<BattleOutcome> out(plans.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < plans.size(); i = next++)
                out[i] = PlayHeadlessMatch(plans[i].setup, plans[i].seed, 9000, dir);
        });
    }
    for (auto& t : pool) t.join();
    return out;
}

TEST(SimDeterminism, TheSameBatchOnOneAndOnFourThreadsPlaysTheSameMatches) {
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    engine::AudioSystem::SetMode(engine::AudioMode::Disabled);
    TempDir dir;
    auto plans = Batch(21, 6);
    auto one = PlayBatch(plans, 1, dir.Path());
    auto four = PlayBatch(plans, 4, dir.Path());
    ASSERT_EQ(one.size(), four.size());
    std::set<uint64_t> distinct;
    for (size_t i = 0; i < one.size(); ++i) {
        EXPECT_TRUE(one[i].ended) << "match " << i << " did not finish in 9000 frames";
        EXPECT_EQ(one[i].hash, four[i].hash) << "match " << i;
        EXPECT_EQ(one[i].frames, four[i].frames) << "match " << i;
        EXPECT_EQ(one[i].playerWon, four[i].playerWon) << "match " << i;
        EXPECT_EQ(one[i].p1Id, plans[i].setup.player);
        EXPECT_EQ(one[i].p2Id, plans[i].setup.npc);
        distinct.insert(one[i].hash);
    }
    EXPECT_GT(distinct.size(), 1u) << "different seeds and fighters should not all end alike";
}

}  // namespace
}  // namespace kestrix::test
