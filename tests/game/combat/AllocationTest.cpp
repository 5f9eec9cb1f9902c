#include "game/fighters/FighterFixture.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include "support/CountingNew.h"

namespace kestrix::test {

namespace {

using engine::InputAxis;
using engine::InputButton;

class AllocationTest : public FighterFixture {
protected:
    /// One round: walk in, a landed four-step combo, a ki blast, a charge and a block.
    void Round() {
        Controls().SetBotAxis(InputAxis::Horizontal, 1.0f);
        Step(6);
        Controls().SetBotAxis(InputAxis::Horizontal, 0.0f);
        Step(1);
        for (int i = 0; i < 4; ++i) {
            Controls().PressBotButton(InputButton::ATK);
            Step(1);
            Controls().ReleaseBotButton(InputButton::ATK);
            Step(i == 3 ? 20 : 8);
        }
        Controls().PressBotButton(InputButton::KI);
        Step(1);
        Controls().ReleaseBotButton(InputButton::KI);
        Step(20);
        Controls().PressBotButton(InputButton::CHARGE);
        Step(20);
        Controls().ReleaseBotButton(InputButton::CHARGE);
        Step(5);
        Controls().PressBotButton(InputButton::BLOCK);
        Step(10);
        Controls().ReleaseBot();
        Step(30);
        landed = npc->HP() < npc->maxHP;
        // Back to the start so every round plays the same way.
        player->transform()->SetPosition({-30, 25, 0});
        npc->transform()->SetPosition({30, 25, 0});
        player->SetHP(player->maxHP);
        npc->SetHP(npc->maxHP);
        player->SetKI(60);
        Step(2);
    }
    PlayerControl* player = nullptr;
    NpcControl* npc = nullptr;
    bool landed = false;
};

TEST_F(AllocationTest, SteadyFightFramesAllocateNothing) {
    player = MakePlayer(Levels("Rendo", 1), {-30, 25, 0});
    npc = MakeNpc(Levels("Jexa", 1), {30, 25, 0});
    Start(player, npc);
    player->SetKI(60);
    Round();  // warms the pools, caches and scratch buffers
    Round();
    {
        uint64_t probe = AllocationCount();
        auto counted = std::make_unique<int>(1);
        ASSERT_GT(AllocationCount(), probe);  // the counter is live in this binary
    }
    uint64_t before = AllocationCount();
    Round();
    uint64_t during = AllocationCount() - before;
    ASSERT_TRUE(landed);  // the round really fights
    std::printf("allocations over a steady fight round: %llu\n", static_cast<unsigned long long>(during));
    EXPECT_EQ(during, 0u);
}

}  // namespace
}  // namespace kestrix::test
