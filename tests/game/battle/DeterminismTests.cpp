#include "BattleFixture.h"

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

std::vector<uint64_t> PlayFight(uint64_t seed) {
    std::vector<uint64_t> hashes;
    class Run : public test::BattleFixture {
    public:
        void TestBody() override {}
        void Play(uint64_t s, std::vector<uint64_t>& out) {
            SetUp();
            BattleSetup setup;
            setup.mode = GameMode::VERSUS;
            setup.player = 0;
            setup.npc = 1;
            setup.difficulty = GameDifficult::HARD;
            StartBattle(setup, s, kScript);
            for (int f = 0; f < 900; ++f) {
                Step(1);
                out.push_back(BattleStateHash());
            }
            TearDown();
        }
    } run;
    run.Play(seed, hashes);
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

}  // namespace
