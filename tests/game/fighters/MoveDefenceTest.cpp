/*
 * Drives the player with bot buttons and checks what each order leads to: blocking, charging, ki
 * blasts, teleports and transforming, along with the mover that clamps movement. Tests set ki, HP
 * or the opponent's state directly, press, step, then read the state, ki and timers. Durations in
 * seconds are turned into frames at 30 a second, so a change to the frame length would shift the
 * step counts.
 */
#include "game/fighters/FighterFixture.h"

#include <cmath>

#include "engine/core/Time.h"
#include "fighters/FighterAnimator.h"
#include "fighters/FighterMoveController2D.h"

namespace kestrix::test {
namespace {

using engine::InputButton;

class MoveDefenceTest : public FighterFixture {
protected:
    void SetUpFight(int playerLevels = 3, engine::Vector3 npcPos = {150, 25, 0}) {
        player = MakePlayer(Levels("Rendo", playerLevels), {0, 25, 0});
        npc = MakeNpc(Levels("Jexa", 2), npcPos);
        Start(player, npc);
        Step(1);
    }
    // The bot lets go first, so that a button held in one case does not reach the fighter of the
    // next.
    void TearDownFight() {
        Controls().ReleaseBot();
        engine::DestroyImmediate(player->gameObject());
        engine::DestroyImmediate(npc->gameObject());
        Step(1);
    }
    // The button is down for exactly one frame; the release reaches the fighter in the next step.
    void Tap(InputButton b) {
        Controls().PressBotButton(b);
        Step(1);
        Controls().ReleaseBotButton(b);
    }

    PlayerControl* player = nullptr;
    NpcControl* npc = nullptr;
};

TEST_F(MoveDefenceTest, IdleDecisionOrderBlockBeforeChargeBeforeKiBeforeAttack) {
    struct Case {
        std::vector<InputButton> buttons;
        StateID next;
    };
    // Buttons in a row are pressed before the same step, so their order in the list decides
    // nothing. ATK comes first in the first row, yet BLOCK wins.
    const Case cases[] = {
        {{InputButton::ATK, InputButton::BLOCK}, StateID::BlockStateID},
        {{InputButton::CHARGE, InputButton::ATK}, StateID::ChargeEnergyStateID},
        {{InputButton::KI, InputButton::ATK}, StateID::NormalMoveStateID},
        {{InputButton::ATK, InputButton::TELEPORT}, StateID::AtkComboStateID},
        {{InputButton::TELEPORT}, StateID::IdleStateID},  // the opponent stands: no teleport
    };
    for (const Case& c : cases) {
        SetUpFight();
        for (InputButton b : c.buttons) Controls().PressBotButton(b);
        Step(1);
        EXPECT_EQ(player->stateID(), c.next) << static_cast<int>(c.buttons[0]);
        TearDownFight();
    }
}

// The pause freezes time; a press made while frozen, or the one that resumes
// (a pad's confirm is also ATK), must not start an attack.
TEST_F(MoveDefenceTest, NoOrdersWhileFrozenNorInTheFrameThatResumes) {
    SetUpFight();
    engine::Time::SetTimeScale(0.0f);
    Tap(InputButton::ATK);
    EXPECT_EQ(player->stateID(), StateID::IdleStateID);
    engine::Time::SetTimeScale(1.0f);
    // Time already runs at full scale here, but this is the first frame back, and its press is
    // refused too.
    Tap(InputButton::ATK);
    EXPECT_EQ(player->stateID(), StateID::IdleStateID) << "the resuming press";
    // A frame with the button up separates the refused press from the one that must count.
    Step(1);
    Tap(InputButton::ATK);
    EXPECT_EQ(player->stateID(), StateID::AtkComboStateID);
    TearDownFight();
}

// Exactly the cost is enough and leaves 0 ki. Half a point less fires nothing and takes nothing.
TEST_F(MoveDefenceTest, KiBlastNeedsItsCostAndOnePressPerShot) {
    struct Case {
        float ki;
        bool fires;
        float kiAfter;
    };
    SetUpFight();
    // The cost is read from a live fighter, so the cases follow its data rather than a copied
    // number.
    float cost = player->normalMoveState->stateData.kiCost;
    TearDownFight();
    for (Case c : {Case{cost, true, 0.0f}, Case{cost - 0.5f, false, cost - 0.5f}}) {
        SetUpFight();
        player->SetKI(c.ki);
        Tap(InputButton::KI);
        EXPECT_EQ(player->stateID() == StateID::NormalMoveStateID, c.fires) << c.ki;
        EXPECT_FLOAT_EQ(player->KI(), c.kiAfter);
        TearDownFight();
    }
}

// Both conditions are needed: an opponent open to the dash and enough ki. 5 ki is refused and 10
// is accepted.
TEST_F(MoveDefenceTest, TeleportOnlyToAKnockedAwayOpponentWithEnoughKi) {
    struct Case {
        bool knockedAway;
        float ki;
        bool teleports;
    };
    for (Case c : {Case{false, 100, false}, Case{true, 5, false}, Case{true, 10, true}}) {
        SetUpFight();
        // The flag is set by hand to stand for a knock-away, with no real hit needed.
        npc->canBeDashAtk = c.knockedAway;
        player->SetKI(c.ki);
        Tap(InputButton::TELEPORT);
        EXPECT_EQ(player->stateID() == StateID::DashStateID, c.teleports) << c.knockedAway << c.ki;
        if (c.teleports) {
            EXPECT_FLOAT_EQ(player->KI(), c.ki - player->dashState->stateData.kiCost);
            int npcHp = npc->HP();
            // 0.18 s is about 6 frames; the limit of 10 leaves some slack and stops the loop if
            // the attack part is not reached.
            for (int i = 0; i < 10 && !player->dashState->isAtk; ++i) Step(1);  // waitTime 0.18 s
            ASSERT_TRUE(player->dashState->isAtk);
            engine::Vector2 offset = player->dashState->lastOffset;
            EXPECT_LE(offset.Magnitude(), 20.0f + 1e-3f);  // shortened where the map would cut it
            engine::Vector2 arrived = (player->transform()->position() - npc->transform()->position()).XY();
            // lastOffset is measured from the opponent, so the player must stand at the opponent's
            // position plus that offset.
            EXPECT_NEAR((arrived - offset).Magnitude(), 0.0f, 1e-3f);
            // The larger axis picks the animation, and a tie goes to the vertical pair. An offset
            // of (-20, 0) puts the player left of the opponent and gives FORWARD; (0, 20) puts it
            // above and gives DOWN.
            auto expected =
                std::fabs(offset.x) <= std::fabs(offset.y)
                    ? (offset.y <= 0 ? AnimationIndex::TELEPORT_ATK_UP : AnimationIndex::TELEPORT_ATK_DOWN)
                    : (offset.x <= 0 ? AnimationIndex::TELEPORT_ATK_FORWARD : AnimationIndex::TELEPORT_ATK_BACK);
            EXPECT_EQ(player->animator->mCurrentAnimationIndex, expected);
            // The teleport attack's "Hit" event lands the dash hit.
            Step(8);
            EXPECT_EQ(npcHp - npc->HP(), player->GetHitData(HitDataIndexName::DASH_ATK)->dame);
            Step(30);
            EXPECT_EQ(player->stateID(), StateID::IdleStateID);
        }
        TearDownFight();
    }
}

// Each teleport costs 10 ki: 25 falls to 15, then to 5, and the third is refused.
TEST_F(MoveDefenceTest, ChainedTeleportPaysAgainAfterChangeTime) {
    SetUpFight();
    npc->canBeDashAtk = true;
    player->SetKI(25);
    Tap(InputButton::TELEPORT);
    ASSERT_EQ(player->stateID(), StateID::DashStateID);
    Step(16);  // past changeTime (0.5 s)
    npc->canBeDashAtk = true;
    Tap(InputButton::TELEPORT);
    EXPECT_FLOAT_EQ(player->KI(), 5.0f);
    // A timer near zero proves that the state was entered anew; had it simply run on, it would
    // stand above 0.5 s.
    EXPECT_LT(player->dashState->_runStateTime, 0.1f);
    Step(16);
    Tap(InputButton::TELEPORT);  // 5 ki left: refused, the state runs out
    EXPECT_FLOAT_EQ(player->KI(), 5.0f);
    Step(20);
    EXPECT_EQ(player->stateID(), StateID::IdleStateID);
}

TEST_F(MoveDefenceTest, ChargeGainsKiAfterTheWindUpAndStopsAtFull) {
    SetUpFight();
    player->SetKI(10);
    Controls().PressBotButton(InputButton::CHARGE);
    Step(1);
    ASSERT_EQ(player->stateID(), StateID::ChargeEnergyStateID);
    Step(5);  // wind-up 0.35 s: nothing yet
    EXPECT_FLOAT_EQ(player->KI(), 10.0f);
    EXPECT_FALSE(player->chargeEnergyState->isActiveCharge);
    // This makes 16 frames since the press, about 0.53 s, so the wind-up is over and ki has begun
    // to rise.
    Step(10);
    EXPECT_TRUE(player->chargeEnergyState->isActiveCharge);
    EXPECT_GT(player->KI(), 10.0f);
    Step(150);
    EXPECT_TRUE(player->chargeEnergyState->isMaxKi);
    EXPECT_GE(player->KI(), 100.0f);
    EXPECT_LT(player->KI(), 101.0f);  // one frame's overshoot at most
    Controls().ReleaseBot();
    Step(1);
    EXPECT_EQ(player->stateID(), StateID::IdleStateID);
}

// Four frames, 0.13 s, lie inside the wind-up, so letting go does not end the charge yet. ATK does
// cut in, and from here it leads to the super move instead of the combo.
TEST_F(MoveDefenceTest, ReleasedChargeWaitsForTheWindUpButAttackCutsIn) {
    SetUpFight();
    player->SetKI(10);
    Controls().PressBotButton(InputButton::CHARGE);
    Step(1);
    Controls().ReleaseBot();
    Step(3);
    EXPECT_EQ(player->stateID(), StateID::ChargeEnergyStateID);
    Tap(InputButton::ATK);
    EXPECT_EQ(player->stateID(), StateID::SuperMoveStateID);
}

// Transforming costs half of the full ki and may raise maximum HP. The HP missing stays 300, so
// the current HP moves with the maximum.
TEST_F(MoveDefenceTest, FullKiTransformsAndKeepsTheDamage) {
    SetUpFight();
    player->SetHP(player->maxHP - 300);
    player->SetKI(100);
    int oldMax = player->maxHP;
    Controls().PressBotButton(InputButton::CHARGE);
    Step(1);
    EXPECT_EQ(player->currentPowerLevel, 1);
    EXPECT_FLOAT_EQ(player->KI(), 50.0f);
    EXPECT_EQ(player->maxHP - player->HP(), 300);
    EXPECT_GE(player->maxHP, oldMax);
    EXPECT_EQ(player->animator->CurrentAnimationName(), "Tranform_1_1");
    float transformTime = player->currentPowerData().chargeEnergyData.tranformTime;
    // The wind-up is read after the level change, from the new form's data. With a time of 1 s
    // this would give 30 frames: ki is still 50 after 28 more, and has risen after 34.
    int windUpFrames = static_cast<int>(transformTime * 30.0f);
    Step(windUpFrames - 2);
    EXPECT_FLOAT_EQ(player->KI(), 50.0f);
    Step(6);
    EXPECT_GT(player->KI(), 50.0f);
}

// With no further level to change to, full ki just sets isMaxKi, and holding CHARGE neither spends
// nor adds any.
TEST_F(MoveDefenceTest, OneLevelFighterWithFullKiOnlyIdles) {
    SetUpFight(1);
    player->SetKI(100);
    Controls().PressBotButton(InputButton::CHARGE);
    Step(3);
    EXPECT_TRUE(player->chargeEnergyState->isMaxKi);
    EXPECT_EQ(player->animator->CurrentAnimationName(), "idle_3_1");
    EXPECT_FLOAT_EQ(player->KI(), 100.0f);
    EXPECT_EQ(player->currentPowerLevel, 0);
    Controls().ReleaseBot();
    Step(1);
    EXPECT_EQ(player->stateID(), StateID::IdleStateID);
}

TEST_F(MoveDefenceTest, MoverClampsAndStopsLungesAtTheOpponent) {
    SetUpFight(1, {50, 25, 0});
    FighterMoveController2D* m = player->moveHandler.Get();
    float half = player->BodySize().x / 2;
    float npcHalf = npc->BodySize().x / 2;
    // Opponent surface at 50 - npcHalf; the lunge stops with our half-width against it.
    engine::Vector3 start = player->transform()->position();
    // Of the 100 units asked for, the lunge covers the gap between the two bodies. With half
    // widths of 10, say, that would be 50 - 10 - 10 = 30.
    m->moveATK({100, 0});
    EXPECT_NEAR(player->transform()->position().x, start.x + (50 - npcHalf - half), 0.05f);
    m->moveATK({10, 0});  // already touching
    EXPECT_NEAR(player->transform()->position().x, start.x + (50 - npcHalf - half), 0.05f);
    // Left edge: 3 units of room, asked for 10.
    player->transform()->SetPosition({map->left + half + 3, 100, 0});
    // Just 3 of the 10 units are granted, leaving the edge of the body on the map's border.
    m->move({-10, 0});
    EXPECT_NEAR(player->transform()->position().x, map->left + half, 1e-3f);
}

// The margin is exclusive: feet 1.9 above the floor count as grounded, feet at 2.0 do not.
TEST_F(MoveDefenceTest, GroundFlagsUseTheTwoUnitMargin) {
    SetUpFight(1);
    FighterMoveController2D* m = player->moveHandler.Get();
    float h = m->colliderSize.y / 2;
    player->transform()->SetPosition({0, h + 1.9f, 0});
    m->UpdateCollisionState();
    EXPECT_TRUE(m->isGrounded());
    player->transform()->SetPosition({0, h + 2.0f, 0});
    m->UpdateCollisionState();
    EXPECT_FALSE(m->isGrounded());
    // Landing is a change between two updates. The airborne update above is what makes this one a
    // landing, and the next, with nothing moved, clears the flag.
    player->transform()->SetPosition({0, h + 1.0f, 0});
    m->UpdateCollisionState();
    EXPECT_TRUE(m->becameGroundedThisFrame());
    m->UpdateCollisionState();
    EXPECT_FALSE(m->becameGroundedThisFrame());
}

}  // namespace
}  // namespace kestrix::test
