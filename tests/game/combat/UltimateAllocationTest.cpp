#include "game/fighters/FighterFixture.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "combat/BaseSkill.h"
#include "engine/core/World.h"
#include "support/CountingNew.h"

namespace kestrix::test {

namespace {

class UltimateAllocationTest : public FighterFixture {
protected:
    /// One ultimate from entry back to idle, then everything put back as it was.
    void Round() {
        player->SetKI(player->maxKI);
        player->ChangeState(player->ultimateMoveState.get());
        for (int i = 0; i < 200 && player->stateID() == StateID::UltimateMoveStateID; ++i) Step(1);
        // Until every projectile has landed or flown out (an orb ends a second after leaving the arena's square).
        for (int i = 0; i < 600 && LiveSkills() > 0; ++i) Step(1);
        landed = npc->HP() < npc->maxHP;
        player->transform()->SetPosition({-100, 25, 0});
        npc->transform()->SetPosition({150, 25, 0});
        player->SetHP(player->maxHP);
        npc->SetHP(npc->maxHP);
        Step(30);
    }
    int LiveSkills() {
        skills.clear();
        world->FindObjectsOfType(skills, false);
        return static_cast<int>(skills.size());
    }
    std::vector<BaseSkill*> skills;
    PlayerControl* player = nullptr;
    NpcControl* npc = nullptr;
    bool landed = false;
};

class UltimateAllocationKinds : public UltimateAllocationTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UltimateAllocationKinds, SteadyUltimateFramesAllocateNothing) {
    player = MakePlayer(Levels(GetParam(), 1), {-100, 25, 0});
    npc = MakeNpc(Levels("Jexa", 1), {150, 25, 0});
    Start(player, npc);
    skills.reserve(64);
    for (int i = 0; i < 4; ++i) Round();  // warms the pools and scratch buffers
    uint64_t before = AllocationCount();
    Round();
    uint64_t during = AllocationCount() - before;
    ASSERT_TRUE(landed);
    std::printf("allocations over a steady %s ultimate: %llu\n", GetParam(), static_cast<unsigned long long>(during));
    EXPECT_EQ(during, 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UltimateAllocationKinds, ::testing::Values("Rendo", "Thessa", "Jexa", "Gorran"));

}  // namespace
}  // namespace kestrix::test
