/*
 * Drives two fighters through melee exchanges at a fixed 30 frames per second and checks timing,
 * damage, ki and state changes. The fixture places the pair, taps buttons and steps until a
 * condition holds; the two later fixtures reuse it for counters and strong attacks. Tests either
 * press bot buttons, to cover the input path, or force a state with ChangeState, to reach a
 * situation directly. Distance decides whether a blow can land, so the gap passed to SetUpFight is
 * part of each case.
 */
#include "game/fighters/FighterFixture.h"

#include "engine/core/Log.h"
#include "fighters/AudioHandle.h"
#include "fighters/FighterAnimator.h"
#include "fighters/FighterMoveController2D.h"
#include "ui/InGameGUI.h"

namespace kestrix::test {
namespace {

using engine::InputAxis;
using engine::InputButton;

class MeleeTest : public FighterFixture {
protected:
    /// Player (Rendo) at x 0 facing an opponent (Jexa) 30 units to its right, both on the ground.
    void SetUpFight(float gap = 30.0f) {
        player = MakePlayer(Levels("Rendo", 3), {0, 25, 0});
        npc = MakeNpc(Levels("Jexa", 2), {gap, 25, 0});
        Start(player, npc);
        Step(1);
    }
    // Uses up one frame, because the press has to be down during a step to be seen. Frame counts
    // around a tap must include it.
    void Tap(InputButton b) {
        Controls().PressBotButton(b);
        Step(1);
        Controls().ReleaseBotButton(b);
    }
    /// Steps until `pred` holds or `frames` pass; true when it held.
    template <class Pred>
    bool StepUntil(Pred pred, int frames) {
        // Tests before each step and once more after the last, so a condition that already holds
        // costs no frame and one met on the final frame still counts.
        for (int i = 0; i < frames; ++i) {
            if (pred()) return true;
            Step(1);
        }
        return pred();
    }
    // The attacker's form must have an entry for this index, as the result is dereferenced
    // unchecked.
    int Dame(BaseCharacter* attacker, HitDataIndexName index) { return attacker->GetHitData(index)->dame; }

    // Set anew by each SetUpFight. After a DestroyImmediate on their game objects these pointers
    // must not be used until then.
    PlayerControl* player = nullptr;
    NpcControl* npc = nullptr;
};

TEST_F(MeleeTest, ComboChainsOnlyInsideItsWindow) {
    // Rendo's first step: changeTime 0.2 s, endTime 0.42 s; one frame is 1/30 s.
    struct Case {
        int framesBeforeTap;
        bool chains;
    };
    // The second press is seen framesBeforeTap frames after the first: 5 frames are 0.17 s, before
    // changeTime; 8 are 0.27 s and 12 are 0.4 s, both between changeTime and endTime.
    for (Case c : {Case{2, false}, Case{5, false}, Case{8, true}, Case{12, true}}) {
        SetUpFight(200.0f);  // out of reach: only the timing matters
        Tap(InputButton::ATK);
        ASSERT_EQ(player->currentState, player->atkComboState[0].get());
        Step(c.framesBeforeTap - 1);
        Tap(InputButton::ATK);
        bool inSecond = player->currentState == player->atkComboState[1].get();
        EXPECT_EQ(inSecond, c.chains) << c.framesBeforeTap;
        Step(20);
        EXPECT_EQ(player->stateID(), StateID::IdleStateID) << c.framesBeforeTap;
        // Removes this pair so that the next case starts with fresh fighters and no leftover
        // opponent.
        engine::DestroyImmediate(player->gameObject());
        engine::DestroyImmediate(npc->gameObject());
    }
}

TEST_F(MeleeTest, FourthStepExitsByBlockChargeOrKi) {
    struct Case {
        InputButton held;  // held (BLOCK, CHARGE) or tapped (KI)
        StateID next;
    };
    for (Case c :
         {Case{InputButton::BLOCK, StateID::BlockStateID}, Case{InputButton::CHARGE, StateID::ChargeEnergyStateID},
          Case{InputButton::KI, StateID::NormalMoveStateID}, Case{InputButton::ATK, StateID::IdleStateID}}) {
        SetUpFight(200.0f);
        Tap(InputButton::ATK);
        for (int step = 1; step < 4; ++step) {
            // Seven frames plus the one inside Tap put each press 8 frames, about 0.27 s, after
            // the previous one.
            Step(7);
            Tap(InputButton::ATK);
            ASSERT_EQ(player->currentState, player->atkComboState[static_cast<size_t>(step)].get());
        }
        Step(11);  // past the fourth step's changeTime (0.34 s)
        if (c.held == InputButton::KI || c.held == InputButton::ATK) {
            Tap(c.held);
        } else {
            // Stays pressed until the state has been checked, since these two exits depend on a
            // held button.
            Controls().PressBotButton(c.held);
            Step(1);
        }
        if (c.held == InputButton::ATK) {
            EXPECT_EQ(player->currentState, player->atkComboState[3].get());  // no fifth step
            Step(20);
        }
        EXPECT_EQ(player->stateID(), c.next) << static_cast<int>(c.held);
        Controls().ReleaseBot();
        engine::DestroyImmediate(player->gameObject());
        engine::DestroyImmediate(npc->gameObject());
        Step(1);
    }
}

TEST_F(MeleeTest, LandedStepDamagesStopsTheLungeAndEarnsKi) {
    SetUpFight();
    InGameGUI* hud = InGameGUI::I();  // listens to the fight from now on
    int hp = npc->HP();
    float ki = player->KI();
    Tap(InputButton::ATK);
    ASSERT_TRUE(StepUntil([&] { return npc->stateID() == StateID::HitNormalStateID; }, 10));
    EXPECT_EQ(npc->HP(), hp - Dame(player, HitDataIndexName::ATK_COMBO_1));
    EXPECT_TRUE(player->atkComboState[0]->_isHitOP);
    EXPECT_EQ(hud->mHitCounterP1, 1);  // the player's counter
    // Lets the step run out, because the ki is paid on leaving it and not at the moment of the
    // hit.
    Step(20);
    EXPECT_EQ(player->stateID(), StateID::IdleStateID);
    EXPECT_FLOAT_EQ(player->KI(), ki + 5.0f);
}

TEST_F(MeleeTest, KiGainOnExitIsNotClampedButNeedsKiBelowMax) {
    struct Case {
        float kiBefore;
        float kiAfter;
    };
    // 98 is below the maximum, so the whole gain of 5 is added and 103 stands. At 100 nothing is
    // added.
    for (Case c : {Case{98, 103}, Case{100, 100}}) {
        SetUpFight();
        player->SetKI(c.kiBefore);
        Tap(InputButton::ATK);
        ASSERT_TRUE(StepUntil([&] { return player->atkComboState[0]->_isHitOP; }, 10));
        Step(20);
        EXPECT_FLOAT_EQ(player->KI(), c.kiAfter);
        engine::DestroyImmediate(player->gameObject());
        engine::DestroyImmediate(npc->gameObject());
        Step(1);
    }
}

TEST_F(MeleeTest, BlockedStepDoesNoDamageAndReportsTheBlock) {
    SetUpFight();
    // 5 s outlast the 30 frames at most that this test steps, so the block cannot end by itself.
    npc->blockState->SetBlockTime(5.0f);
    npc->ChangeState(npc->blockState.get());
    int hp = npc->HP();
    float ki = player->KI();
    Tap(InputButton::ATK);
    ASSERT_TRUE(StepUntil([&] { return player->atkComboState[0]->_isHitBlock; }, 10));
    EXPECT_FALSE(player->atkComboState[0]->_isHitOP);
    EXPECT_EQ(npc->HP(), hp);
    EXPECT_EQ(npc->stateID(), StateID::BlockStateID);
    EXPECT_EQ(InGameGUI::I()->mHitCounterP1, 0);
    EXPECT_EQ(player->audioHandle->lastPlayed, SoundIndex::HIT_3);
    Step(20);
    EXPECT_FLOAT_EQ(player->KI(), ki);
}

TEST_F(MeleeTest, StrongDashBreaksABlockAndSwitchesToTheStrongHit) {
    SetUpFight(60.0f);
    npc->blockState->SetBlockTime(5.0f);
    npc->ChangeState(npc->blockState.get());
    int hp = npc->HP();
    // CHARGE has to be down already when ATK arrives; the two together start the strong dash
    // instead of a combo step.
    Controls().PressBotButton(InputButton::CHARGE);
    Step(1);
    Tap(InputButton::ATK);
    Controls().ReleaseBot();
    ASSERT_EQ(player->currentState, player->superMoveState.get());
    ASSERT_TRUE(StepUntil([&] { return player->superMoveState->_isHitOP; }, 20));
    // The push is a broken hit: it goes through the block.
    EXPECT_EQ(npc->HP(), hp - Dame(player, HitDataIndexName::SUPER_ATK_PUSH));
    EXPECT_EQ(npc->stateID(), StateID::HitNormalStateID);
    EXPECT_EQ(player->animator->CurrentAnimationName(), "Atk_Strong_1");
}

TEST_F(MeleeTest, StrongDashIntoAComboDoesNothing) {
    SetUpFight(60.0f);
    npc->ChangeState(npc->atkComboState[0].get());
    npc->atkComboState[0]->stateData.endTime = 10.0f;  // keeps attacking while the dash arrives
    npc->atkComboState[0]->stateData.moveTime = 0.0f;
    int hp = npc->HP();
    player->ChangeState(player->superMoveState.get());
    Step(15);
    EXPECT_FALSE(player->superMoveState->_isHitOP);
    EXPECT_EQ(npc->HP(), hp);
}

TEST_F(MeleeTest, CounterTurnsAComboHitBackOnTheAttacker) {
    SetUpFight();
    npc->ChangeState(npc->counterState.get());
    // Keeps the counter waiting far longer than the 10 frames allowed below, so it cannot time out
    // before the hit.
    npc->counterState->stateData.endTime = 10.0f;
    int npcHp = npc->HP();
    int playerHp = player->HP();
    Tap(InputButton::ATK);
    ASSERT_TRUE(StepUntil([&] { return npc->counterState->counterActive; }, 10));
    EXPECT_EQ(npc->HP(), npcHp);
    // The damage comes from the defender's COUNTER entry, not from the blow that was turned back.
    EXPECT_EQ(player->HP(), playerHp - Dame(npc, HitDataIndexName::COUNTER));
    EXPECT_EQ(player->stateID(), StateID::HitHardStateID);
    // A countered step gets no report, so it earns no ki.
    EXPECT_FALSE(player->atkComboState[0]->_isHitOP);
    EXPECT_EQ(npc->animator->CurrentAnimationName(), "Push");
}

TEST_F(MeleeTest, UntriggeredCounterEndsAtEndTimeIntoBlockWhenHeld) {
    SetUpFight(300.0f);
    Controls().PressBotButton(InputButton::CHARGE);
    Step(1);
    Controls().PressBotButton(InputButton::BLOCK);
    Step(1);
    ASSERT_EQ(player->currentState, player->counterState.get());
    EXPECT_TRUE(player->canCounterAtk);
    // BLOCK stays held, which is what sends the counter into the block state when it ends.
    Controls().ReleaseBotButton(InputButton::CHARGE);
    float endTime = player->counterState->stateData.endTime;
    int frames = static_cast<int>(endTime * 30.0f);
    // The frame that entered the counter is already spent. For an endTime of 0.5 s that makes 1 +
    // 14 = 15 frames, still inside the state; three more carry it past the end.
    Step(frames - 1);
    EXPECT_EQ(player->currentState, player->counterState.get());
    Step(3);
    EXPECT_EQ(player->stateID(), StateID::BlockStateID);
    EXPECT_FALSE(player->canCounterAtk);
}

}  // namespace
}  // namespace kestrix::test

namespace kestrix::test {
namespace {

class CounterWaveTest : public MeleeTest {};

TEST_F(CounterWaveTest, TriggeredCounterSpawnsEachEntryOnceAfterItsTimeAndEnds) {
    SetUpFight(40.0f);
    // Player counters; the opponent's combo hit triggers it.
    player->ChangeState(player->counterState.get());
    player->counterState->stateData.endTime = 10.0f;
    const CounterStateData& data = player->counterState->stateData;
    // Checked before projectile[0] is read below.
    ASSERT_EQ(data.projectile.size(), 1u);
    npc->ChangeState(npc->atkComboState[0].get());
    ASSERT_TRUE(StepUntil([&] { return player->counterState->counterActive; }, 15));
    EXPECT_EQ(player->counterState->spawnProjectileIndex, 0);
    int framesToSpawn = static_cast<int>(data.projectile[0].timeCreate * 30.0f);
    Step(framesToSpawn);
    // The cast above rounds down, so the spawn may fall on this frame or the next. For a
    // timeCreate of 0.25 s, 7.5 becomes 7 frames, and the two extra steps reach 0.3 s.
    EXPECT_LE(player->counterState->spawnProjectileIndex, 1);
    Step(2);
    EXPECT_EQ(player->counterState->spawnProjectileIndex, 1);
    EXPECT_EQ(player->counterState->spawnFXIndex, static_cast<int>(data.particleFx.size()));
    Step(5);
    EXPECT_EQ(player->counterState->spawnProjectileIndex, 1);  // once only
    // 40 frames are about 1.3 s, so it is the triggered counter finishing that leads to idle here,
    // not the 10 s endTime.
    ASSERT_TRUE(StepUntil([&] { return player->stateID() == StateID::IdleStateID; }, 40));
    EXPECT_FALSE(player->canCounterAtk);
}

TEST_F(CounterWaveTest, MissingHitDataIsDroppedAndNamedInTheLog) {
    SetUpFight();
    auto levels = Levels("Jexa", 1);
    // An opponent whose form lacks its first combo hit.
    engine::DestroyImmediate(npc->gameObject());
    // Changes the local levels before MakeNpc uses them; the opponent made by SetUpFight still had
    // the entry, which is why it is replaced.
    std::erase_if(levels[0].hitDataList, [](const HitData& h) { return h.index == HitDataIndexName::ATK_COMBO_1; });
    npc = MakeNpc(levels, {30, 25, 0});
    Start(player, npc);
    int hp = player->HP();
    engine::LogCapture log;
    npc->ChangeState(npc->atkComboState[0].get());
    Step(10);
    EXPECT_EQ(player->HP(), hp);
    // One line in all, although the attack runs for 10 frames.
    EXPECT_EQ(log.Count("ATK_COMBO_1"), 1u);
}

}  // namespace
}  // namespace kestrix::test

namespace kestrix::test {
namespace {

class StrongAttackTest : public MeleeTest {
protected:
    /// Frames from entering the strong attack to being back in idle.
    int FramesInStrongAttack() {
        player->ChangeState(player->superMoveState.get());
        int frames = 0;
        // Ends on leaving the strong attack for whatever state follows. The limit of 200 keeps a
        // state that never ends from hanging the test.
        while (player->stateID() == StateID::SuperMoveStateID && frames < 200) {
            Step(1);
            ++frames;
        }
        return frames;
    }
};

TEST_F(StrongAttackTest, MissLastsEndMoveTimeAndAHitLastsUntilTheStrikeEnds) {
    SetUpFight(400.0f);  // out of reach
    // Refers into the player's own state, so it must not be read after the player is destroyed
    // below.
    const SuperMoveData& data = player->superMoveState->stateData;
    int missFrames = FramesInStrongAttack();
    EXPECT_NEAR(missFrames, data.endMoveTime * 30.0f, 1.5f);
    engine::DestroyImmediate(player->gameObject());
    engine::DestroyImmediate(npc->gameObject());
    Step(1);

    SetUpFight(60.0f);
    int hp = npc->HP();
    int frames = FramesInStrongAttack();
    // missFrames comes from the first pair; a hit must keep the attack going longer than that
    // miss.
    EXPECT_GT(frames, missFrames);
    EXPECT_LT(npc->HP(), hp);
    // The push and then the strike each land once.
    EXPECT_EQ(hp - npc->HP(),
              Dame(player, HitDataIndexName::SUPER_ATK_PUSH) + Dame(player, HitDataIndexName::SUPER_ATK_1));
}

TEST_F(StrongAttackTest, CounterLungeStoppedByABlockAnswersAsIfStruck) {
    SetUpFight(30.0f);
    npc->blockState->SetBlockTime(5.0f);
    npc->ChangeState(npc->blockState.get());
    player->ChangeState(player->counterState.get());
    // Rules out a timeout within the 15 frames, so the trigger has to come from the lunge.
    player->counterState->stateData.endTime = 10.0f;
    // The lunge's own hit (COUNTER_ATK, from the "Hit" event) meets the block.
    EXPECT_TRUE(StepUntil([&] { return player->counterState->counterActive; }, 15));
    EXPECT_EQ(npc->stateID(), StateID::BlockStateID);
}

TEST_F(StrongAttackTest, OneArmingLandsOneHitHoweverLongTheBoxesOverlap) {
    SetUpFight(25.0f);
    int hp = npc->HP();
    player->ChangeState(player->atkComboState[0].get());
    // 20 frames cover the whole step, which ends at 0.42 s or about 13 frames. Damage dealt per
    // frame of overlap would show up as a multiple of the single hit.
    Step(20);
    EXPECT_EQ(hp - npc->HP(), Dame(player, HitDataIndexName::ATK_COMBO_1));
}

}  // namespace
}  // namespace kestrix::test
