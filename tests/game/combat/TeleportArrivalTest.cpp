#include "game/fighters/FighterFixture.h"

#include "engine/core/Transform.h"

namespace kestrix::test {
namespace {

using engine::Vector2;
using engine::Vector3;

class TeleportArrivalTest : public FighterFixture {};

// An opponent against the floor, a wall or the ceiling: the arrival 20 units
// from it in a random direction is kept where the body fits inside the map.
TEST_F(TeleportArrivalTest, ArrivalStaysInsideTheMap) {
    auto* player = MakePlayer(Levels("Rendo", 1), {-100, 25, 0});
    auto* npc = MakeNpc(Levels("Jexa", 1), {100, 25, 0});
    Start(player, npc);
    Step(1);
    const Vector2 h = player->BodySize() * 0.5f;
    ASSERT_GT(h.y, 2.0f);
    const Vector2 hn = npc->BodySize() * 0.5f;
    const Vector3 spots[] = {{0, hn.y, 0}, {-600 + hn.x, 200, 0}, {600 - hn.x, hn.y, 0}, {100, 400 - hn.y, 0}};
    int cut = 0;
    for (const Vector3& spot : spots) {
        for (int k = 0; k < 12; ++k) {
            player->ChangeState(player->idleState.get());
            npc->ChangeState(npc->idleState.get());
            npc->transform()->SetPosition(spot);
            npc->canBeDashAtk = true;
            player->SetKI(player->maxKI);
            player->ChangeState(player->dashState.get());
            for (int i = 0; i < 10 && !player->dashState->isAtk; ++i) Step(1);
            ASSERT_TRUE(player->dashState->isAtk);
            Vector2 at = player->transform()->position().XY();
            Vector2 opAt = spot.XY();
            EXPECT_GE(at.y - h.y, map->ground - 1e-3f) << spot.x << "," << spot.y;
            EXPECT_LE(at.y + h.y, map->sky + 1e-3f) << spot.x << "," << spot.y;
            EXPECT_GE(at.x - h.x, map->left - 1e-3f) << spot.x << "," << spot.y;
            EXPECT_LE(at.x + h.x, map->right + 1e-3f) << spot.x << "," << spot.y;
            // Never farther than the drawn 20 units, and the recorded offset is the arrival.
            EXPECT_LE((at - opAt).Magnitude(), 20.0f + 1e-3f);
            EXPECT_NEAR((player->dashState->lastOffset - (at - opAt)).Magnitude(), 0.0f, 1e-3f);
            cut += (at - opAt).Magnitude() < 20.0f - 1e-3f ? 1 : 0;
        }
    }
    EXPECT_GT(cut, 0);  // some arrivals were indeed cut at an edge
}

}  // namespace
}  // namespace kestrix::test
