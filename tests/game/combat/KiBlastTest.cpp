/*
 * Plays ki blasts between two fighters standing 250 units apart by default, and checks how each
 * blast ends: on the opponent, at the end of its life, against another blast, or as part of a
 * burst. Blasts come from a pressed button, a forced state change or a direct spawn. The tests
 * then step the world and compare HP and the number of live blasts.
 */
#include "game/fighters/FighterFixture.h"

#include "combat/KiBlast.h"
#include "effects/FighterEffectSpam.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/core/World.h"

namespace kestrix::test {
namespace {

using engine::InputButton;

class KiBlastTest : public FighterFixture {
protected:
    void SetUpFight(float npcX = 150.0f) {
        player = MakePlayer(Levels("Rendo", 1), {-100, 100, 0});
        npc = MakeNpc(Levels("Jexa", 1), {npcX, 100, 0});
        Start(player, npc);
        Step(1);
    }
    int LiveBlasts() {
        std::vector<BaseSkill*> live;
        world->FindObjectsOfType(live, false);
        return static_cast<int>(live.size());
    }

    PlayerControl* player = nullptr;
    NpcControl* npc = nullptr;
};

TEST_F(KiBlastTest, BlastFliesToTheOpponentAndHits) {
    SetUpFight();
    int hp = npc->HP();
    Controls().PressBotButton(InputButton::KI);
    Step(1);
    Controls().ReleaseBot();
    ASSERT_EQ(player->stateID(), StateID::NormalMoveStateID);
    Step(5);
    ASSERT_EQ(LiveBlasts(), 1);
    bool hit = false;
    // Stops on the first frame that costs HP, so the difference checked below is that of a single
    // hit.
    for (int i = 0; i < 30 && !hit; ++i) {
        Step(1);
        hit = npc->HP() < hp;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hp - npc->HP(), player->GetHitData(HitDataIndexName::NORMAL_MOVE)->dame);
    EXPECT_EQ(npc->stateID(), StateID::HitNormalStateID);
    EXPECT_EQ(LiveBlasts(), 0);
}

TEST_F(KiBlastTest, BlastThatMeetsNothingReturnsAfterItsLife) {
    SetUpFight();
    // With its body box off, the opponent cannot be struck and only the lifetime can end the
    // blast.
    npc->bodyTrans->gameObject()->GetComponent<engine::BoxCollider2D>()->SetEnabled(false);
    Controls().PressBotButton(InputButton::KI);
    Step(1);
    Controls().ReleaseBot();
    Step(5);
    std::vector<KiBlast*> live;
    world->FindObjectsOfType(live, false);
    ASSERT_EQ(live.size(), 1u);
    KiBlast* blast = live[0];
    float life = blast->lifeTime;
    // The blast is already up to 6 frames old here. With a life of 2 s, 60 - 8 = 52 more frames
    // leave it at 58 at most, still active; the next 10 take it past 60.
    Step(static_cast<int>(life * 30.0f) - 8);
    EXPECT_TRUE(blast->gameObject()->activeSelf());
    Step(10);
    EXPECT_FALSE(blast->gameObject()->activeSelf());
    EXPECT_FALSE(blast->isCollider);
}

TEST_F(KiBlastTest, BlastsOfBothSidesCancelOutAndOwnBlastsPass) {
    SetUpFight();
    int playerHp = player->HP(), npcHp = npc->HP();
    // Both sides are put into the move directly, in the same frame, so their blasts meet in
    // mid-air.
    player->ChangeState(player->normalMoveState.get());
    npc->ChangeState(npc->normalMoveState.get());
    Step(6);
    EXPECT_EQ(LiveBlasts(), 2);
    Step(20);
    EXPECT_EQ(LiveBlasts(), 0);
    EXPECT_EQ(player->HP(), playerHp);
    EXPECT_EQ(npc->HP(), npcHp);
}

TEST_F(KiBlastTest, ThirdKindBurstDealsOnlyTwoHits) {
    SetUpFight(0.0f);
    int hp = npc->HP();
    int dame = player->GetHitData(HitDataIndexName::NORMAL_MOVE)->dame;
    player->S3UltimateHitCounter = 0;
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* go = player->effectSpam->SpawnPrefab("Effects/KiBlast");
        ASSERT_NE(go, nullptr);
        // Places the four at x -60, -100, -140 and -180, so they reach the opponent at x 0 one
        // after another.
        go->transform()->SetPosition({-60.0f - 40.0f * static_cast<float>(i), 100, 0});
        go->transform()->SetEulerZ(0.0f);
        auto* blast = go->GetComponent<KiBlast>();
        blast->StartSkill(player);
        blast->IsS3Skill = true;
    }
    Step(30);
    // All four contacts are counted, yet only two of them cost HP.
    EXPECT_EQ(player->S3UltimateHitCounter, 4);
    EXPECT_EQ(hp - npc->HP(), 2 * dame);
}

}  // namespace
}  // namespace kestrix::test
