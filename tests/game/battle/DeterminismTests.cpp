#include "BattleFixture.h"

#include <memory>
#include <thread>

using namespace kestrix;

namespace {

// A scripted player against the AI: approach, combos, a block, charging, a teleport.
constexpr const char* kScript = R"(
140 Horizontal 1
170 Horizontal 0
172 ATK down
174 ATK up
180 ATK down
182 ATK up
190 ATK down
192 ATK up
200 ATK down
202 ATK up
240 BLOCK down
270 BLOCK up
300 CHARGE down
360 CHARGE up
380 TELEPORT down
382 TELEPORT up
400 Horizontal -1
430 Horizontal 0
440 KI down
442 KI up
460 ATK down
462 ATK up
470 ATK down
472 ATK up
)";

// One whole fight in its own world on the calling thread; the state hash of every frame.
std::vector<uint64_t> PlayFight(uint64_t seed, int frames = 900) {
    std::vector<uint64_t> hashes;
    test::TempDir dir;
    {
        auto world = std::make_unique<engine::World>();
        engine::Services::Configure(dir.Path(), seed);
        RegisterScenes(*world);
        BattleSetup setup;
        setup.mode = GameMode::VERSUS;
        setup.player = 0;
        setup.npc = 1;
        setup.difficulty = GameDifficult::HARD;
        if (!PrepareBattle(setup)) return hashes;
        auto script = engine::InputScript::Parse(kScript, "fight-script");
        if (!script) return hashes;
        engine::TouchControls::Get().SetInputScript(*script);
        if (!world->scenes().LoadSceneImmediate(SceneIndex::Battle)) return hashes;
        for (int f = 0; f < frames; ++f) {
            world->Step(1.0 / 30.0);
            hashes.push_back(BattleStateHash());
        }
    }
    engine::ResetAllSingletons();
    return hashes;
}

TEST(BattleDeterminism, TheSameSeedAndInputPlayTheSameFight) {
    std::vector<uint64_t> first = PlayFight(11);
    std::vector<uint64_t> second = PlayFight(11);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "frame " << i + 1;
    // The hash moves with the fight (it is not a constant).
    EXPECT_NE(first[200], first[600]);
}

// Worlds on several threads keep to themselves: each plays the fight it would play alone.
TEST(BattleDeterminism, FightsOnSeveralThreadsMatchTheirLoneRuns) {
    const uint64_t seeds[] = {11, 12, 13};
    std::vector<std::vector<uint64_t>> alone;
    for (uint64_t s : seeds) alone.push_back(PlayFight(s, 600));
    std::vector<std::vector<uint64_t>> together(std::size(seeds));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < std::size(seeds); ++i)
        threads.emplace_back([&, i] { together[i] = PlayFight(seeds[i], 600); });
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < std::size(seeds); ++i) {
        ASSERT_EQ(together[i].size(), 600u);
        EXPECT_EQ(together[i], alone[i]) << "seed " << seeds[i];
    }
}

}  // namespace
