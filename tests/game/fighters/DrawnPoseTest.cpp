// What the fighters draw apart from what they simulate: the knock-away's own tumble
// (and the old animation where a skeleton set lacks it), and the figure drawn upright
// while charging in the air although the body keeps its turn toward the opponent.

#include "game/fighters/FighterFixture.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "fighters/FighterAnimator.h"
#include "fighters/FighterStates.h"

namespace kestrix::test {
namespace {

using engine::InputButton;
using engine::Vector2;
using engine::Vector3;

constexpr const char* kTumble = FighterHitHardState::kTumbleAnimation;

class DrawnPoseTest : public FighterFixture {
protected:
    void SetUpFight(Vector3 playerPos, Vector3 npcPos) {
        player = MakePlayer(Levels("Rendo", 3), playerPos);
        npc = MakeNpc(Levels("Jexa", 2), npcPos);
        Start(player, npc);
        Step(1);
    }

    static HitData Hit(HitType type, HitDirection direction) {
        HitData h;
        h.index = HitDataIndexName::ATK_COMBO_4;
        h.hitType = type;
        h.hitDirection = direction;
        h.dame = 1;
        h.pushForce = 300;
        h.moveTime = 0.6f;
        h.stunTime = 0.9f;
        return h;
    }

    /// Makes a copy of the standard set without the tumble the fighter's active one.
    static void UseSetWithoutTumble(BaseCharacter* f) {
        auto doc = engine::Resources::LoadJson("Skeletons/standard");
        ASSERT_NE(doc, nullptr);
        nlohmann::json copy = *doc;
        ASSERT_EQ(copy["animations"].erase(kTumble), 1u);
        auto data = engine::SkeletonData::Parse(copy, "standard_before_tumble");
        ASSERT_NE(data, nullptr);
        engine::SkeletonAnimation* sk = f->animator->ActiveSkeleton();
        ASSERT_NE(sk, nullptr);
        int index = sk->AddSkeletonSet(data);
        ASSERT_GE(index, 0);
        // Content names sets by their place in the set index, so an added set is made active directly.
        ASSERT_TRUE(sk->SetActiveSet(index));
        ASSERT_FALSE(f->animator->HasAnimation(kTumble));
    }

    static engine::Transform* Drawn(BaseCharacter* f) { return f->animator->ActiveSkeleton()->transform(); }

    /// The body's turn toward the opponent, as facing gives it in the air.
    static float AirTurn(BaseCharacter* f) {
        Vector2 toward = (f->_oppenent->transform()->position() - f->transform()->position()).XY().Normalized();
        if (!f->isFacingRight) toward = {-toward.x, -toward.y};
        return std::atan2(toward.y, toward.x) * engine::kRad2Deg;
    }

    PlayerControl* player = nullptr;
    NpcControl* npc = nullptr;
};

TEST_F(DrawnPoseTest, KnockAwayTumblesWhereTheSetHasItWhileSidewaysHitsDoNot) {
    struct Case {
        const char* what;
        bool withoutTumble;
        const char* hardHitPlays;
    };
    for (const Case& c : {Case{"generated set", false, kTumble}, Case{"older set", true, "Hit_Normal_1"}}) {
        SCOPED_TRACE(c.what);
        SetUpFight({0, 200, 0}, {80, 200, 0});
        if (c.withoutTumble) UseSetWithoutTumble(npc);

        npc->OnGetHit(Hit(HitType::Normal, HitDirection::Horizontal), {});
        ASSERT_EQ(npc->stateID(), StateID::HitNormalStateID);
        EXPECT_EQ(npc->animator->CurrentAnimationName(), "Hit_Normal_1");

        npc->OnGetHit(Hit(HitType::Hard, HitDirection::Horizontal), {});
        ASSERT_EQ(npc->stateID(), StateID::HitHardStateID);
        EXPECT_EQ(npc->animator->CurrentAnimationName(), c.hardHitPlays);
        EXPECT_EQ(npc->animator->mCurrentAnimationIndex, AnimationIndex::HIT_HARD);

        // Knocked away again in mid-tumble: the reaction restarts on the same animation.
        Step(3);
        npc->OnGetHit(Hit(HitType::Hard, HitDirection::Horizontal), {});
        EXPECT_EQ(npc->hitHardState->_runStateTime, 0.0f);
        EXPECT_EQ(npc->animator->CurrentAnimationName(), c.hardHitPlays);

        engine::DestroyImmediate(player->gameObject());
        engine::DestroyImmediate(npc->gameObject());
        Step(1);
    }
}

TEST_F(DrawnPoseTest, EverySetTumblesForAsLongAsTheOldReactionWithNoEvents) {
    for (const char* path : {"Skeletons/slim", "Skeletons/standard", "Skeletons/heavy"}) {
        SCOPED_TRACE(path);
        auto data = engine::SkeletonData::Load(path);
        ASSERT_NE(data, nullptr);
        const engine::AnimationData* tumble = data->FindAnimation(kTumble);
        const engine::AnimationData* old = data->FindAnimation("Hit_Normal_1");
        ASSERT_NE(tumble, nullptr);
        ASSERT_NE(old, nullptr);
        EXPECT_FLOAT_EQ(tumble->duration, old->duration);
        EXPECT_TRUE(tumble->events.empty());
        // A full turn over: the root comes round at least once from its first pose to its last.
        engine::Skeleton first(data), last(data);
        first.SetToSetupPose();
        last.SetToSetupPose();
        tumble->Apply(first, 0.0f);
        tumble->Apply(last, tumble->duration);
        EXPECT_GE(last.bones()[0].rotation - first.bones()[0].rotation, 360.0f);
    }
}

TEST_F(DrawnPoseTest, AirChargeDrawsTheFigureUprightWhileTheBodyKeepsItsTurn) {
    struct Case {
        const char* what;
        Vector3 npcPos;
    };
    for (const Case& c : {Case{"opponent below right", {150, 25, 0}}, Case{"opponent below left", {-150, 25, 0}},
                          Case{"opponent above right", {150, 380, 0}}}) {
        SCOPED_TRACE(c.what);
        SetUpFight({0, 200, 0}, c.npcPos);
        player->SetKI(10);
        Controls().PressBotButton(InputButton::CHARGE);
        Step(1);
        ASSERT_EQ(player->stateID(), StateID::ChargeEnergyStateID);
        ASSERT_FALSE(player->IsGrounded());
        for (int frame = 0; frame < 20; ++frame) {
            Step(1);
            engine::Transform* body = player->bodyTrans.Get();
            ASSERT_GT(std::fabs(body->localEulerZ()), 10.0f);
            EXPECT_NEAR(body->localEulerZ(), AirTurn(player), 1e-3f);
            // Drawn upright: its up is the world's, its forward the facing.
            Vector2 up = Drawn(player)->up(), right = Drawn(player)->right();
            EXPECT_NEAR(up.x, 0.0f, 1e-4f);
            EXPECT_NEAR(up.y, 1.0f, 1e-4f);
            EXPECT_NEAR(right.x, player->isFacingRight ? 1.0f : -1.0f, 1e-4f);
        }
        // Out of the charge the drawing follows the body again.
        Controls().ReleaseBot();
        Step(2);
        ASSERT_NE(player->stateID(), StateID::ChargeEnergyStateID);
        EXPECT_EQ(Drawn(player)->localEulerZ(), 0.0f);

        engine::DestroyImmediate(player->gameObject());
        engine::DestroyImmediate(npc->gameObject());
        Step(1);
    }
}

TEST_F(DrawnPoseTest, GroundChargeLeavesTheDrawingAlone) {
    SetUpFight({0, 0, 0}, {150, 25, 0});
    Controls().PressBotButton(InputButton::CHARGE);
    Step(2);
    ASSERT_EQ(player->stateID(), StateID::ChargeEnergyStateID);
    ASSERT_TRUE(player->IsGrounded());
    EXPECT_EQ(player->bodyTrans->localEulerZ(), 0.0f);
    EXPECT_EQ(Drawn(player)->localEulerZ(), 0.0f);
    Controls().ReleaseBot();
}

}  // namespace
}  // namespace kestrix::test
