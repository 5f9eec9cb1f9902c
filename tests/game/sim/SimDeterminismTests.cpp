/*
 * Checks that a battle's outcome follows from its setup and seed alone, whatever the number of
 * worker threads, whatever was played earlier in the process, and whether or not the fight is
 * drawn. The first two tests build a list of plans from one seed, play it through the simulator's
 * runner under different conditions and compare the results match by match. The last one builds a
 * world by hand with a render target and holds it against a headless run of the same setup and
 * seed. Each test loads the config data and disables audio before a match starts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "battle/BattleRun.h"
#include "battle/InGameManager.h"
#include "data/ConfigDataManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/Singleton.h"
#include "engine/platform/Random.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Services.h"
#include "services/SceneSetup.h"
#include "sim/SimRunner.h"
#include "support/TempDir.h"

namespace kestrix::test {
namespace {

// A plan depends only on the seed and its index, so equal arguments give equal batches. Players
// cycle through 0 to 2 and opponents start at 3, so no fighter meets itself; 2 + n must still be
// an existing fighter. Index 4, for example, gives player 1, opponent 7, map 0 and a HARD
// autoplayer.
std::vector<sim::MatchPlan> Batch(uint64_t seed, int n) {
    std::vector<sim::MatchPlan> plans;
    for (int i = 0; i < n; ++i) {
        sim::MatchPlan p;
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

// The simulator's own runner: matches on `threads` workers (never on the test's own thread,
// whose single instances belong to it).
std::vector<BattleOutcome> PlayBatch(const std::vector<sim::MatchPlan>& plans, int threads,
                                     const std::filesystem::path& dir) {
    return sim::PlayMatches(plans, threads, 9000, dir);
}

void ExpectSameMatches(const std::vector<BattleOutcome>& a, const std::vector<BattleOutcome>& b, const char* what) {
    // Has to come before the loop, which indexes both lists by the length of the first.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].hash, b[i].hash) << what << ", match " << i;
        EXPECT_EQ(a[i].frames, b[i].frames) << what << ", match " << i;
        EXPECT_EQ(a[i].playerWon, b[i].playerWon) << what << ", match " << i;
    }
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
        // Ties outcome i to plan i: results must come back in plan order, not in the order in
        // which the workers finish.
        EXPECT_EQ(one[i].p1Id, plans[i].setup.player);
        EXPECT_EQ(one[i].p2Id, plans[i].setup.npc);
        distinct.insert(one[i].hash);
    }
    ExpectSameMatches(one, four, "1 against 4 threads");
    // Guards the comparison above: a hash that came out the same for every fight would pass it
    // without proving anything.
    EXPECT_GT(distinct.size(), 1u) << "different seeds and fighters should not all end alike";
}

// Played again in the same process (caches warm, pools and routine frames
// reused from the last batch), the batch still ends the same, on any thread count.
TEST(SimDeterminism, TheSameBatchPlayedTwicePlaysTheSameMatches) {
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    engine::AudioSystem::SetMode(engine::AudioMode::Disabled);
    TempDir dir;
    auto plans = Batch(33, 5);
    auto first = PlayBatch(plans, 1, dir.Path());
    auto again = PlayBatch(plans, 1, dir.Path());
    auto three = PlayBatch(plans, 3, dir.Path());
    auto threeAgain = PlayBatch(plans, 3, dir.Path());
    // The first comparison isolates state left over from an earlier batch, the second isolates
    // scheduling, and the third combines both. Together they tie all four runs to one result.
    ExpectSameMatches(first, again, "one thread, twice");
    ExpectSameMatches(first, three, "1 against 3 threads");
    ExpectSameMatches(three, threeAgain, "three threads, twice");
}

// The game's own battle (HUD view built, every frame drawn at 1280x720) plays
// the same fight as the simulator's view-less, undrawn one: drawing and the
// HUD never touch what the fight reads.
TEST(SimDeterminism, ADrawnFightWithItsHudPlaysLikeTheSimulatedOne) {
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    engine::AudioSystem::SetMode(engine::AudioMode::Disabled);
    TempDir dir;
    // Only the setup is taken from the batch; the plan's mixed seed is dropped, and both runs
    // below use kSeed directly.
    BattleSetup setup = Batch(44, 1)[0].setup;
    setup.player = 0;
    setup.npc = 9;  // both with the beam ultimate: clashes, auras and after-images get drawn
    constexpr uint64_t kSeed = 44;
    constexpr int kFrames = 450;
    BattleOutcome simulated, drawn;
    // Each run gets a thread of its own for its single instances. Joining at once plays them one
    // after the other and finishes the write to the captured outcome before it is read.
    std::thread([&] { simulated = PlayHeadlessMatch(setup, kSeed, kFrames, dir.Path()); }).join();
    std::thread([&] {
        auto target = engine::HeadlessTarget::Create();
        ASSERT_NE(target, nullptr);
        {
            // The inner scope destroys the world before the singletons are reset, while the
            // target, declared outside it, outlives both.
            engine::World world;
            world.MakeCurrent();
            world.time().targetFrameRate = 30;
            engine::Services::Configure(dir.Path(), kSeed);
            engine::procedural::RegisterDefaults(engine::Textures::Store());
            RegisterScenes(world);
            world.Service<engine::RenderSystem>().SetTarget(target.get());
            world.SetRenderingEnabled(true);
            // The setup is handed over before the battle scene loads, and the autoplayer starts
            // once the scene is there, on the same seed as the headless run.
            ASSERT_TRUE(PrepareBattle(setup));
            ASSERT_TRUE(world.scenes().LoadSceneImmediate(SceneIndex::Battle));
            ASSERT_TRUE(StartAutoplay(setup, kSeed));
            for (int f = 0; f < kFrames; ++f) {
                world.Step(1.0 / 30.0);
                InGameManager* battle = InGameManager::Peek();
                // Leaves on the frame the battle ends, so that the frame count and hash are read
                // at that point; otherwise 450 steps of 1/30 s make 15 seconds of fight.
                if (battle != nullptr && battle->battleEnded) break;
            }
            EXPECT_GT(world.Service<engine::RenderSystem>().stats().worldItems, 10u);  // it really drew the fight
            drawn = ReadBattleOutcome();
            world.Service<engine::RenderSystem>().SetTarget(nullptr);
        }
        engine::ResetAllSingletons();
    }).join();
    EXPECT_EQ(simulated.frames, drawn.frames);
    EXPECT_EQ(simulated.hash, drawn.hash);
    // A fight cut off at the frame limit may have no winner yet, so the hit points are compared
    // instead.
    EXPECT_EQ(simulated.p1HP, drawn.p1HP);
    EXPECT_EQ(simulated.p2HP, drawn.p2HP);
}

}  // namespace
}  // namespace kestrix::test
