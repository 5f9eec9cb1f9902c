/*
 * Checks the AI opponent: the alerts it gets from the player's states, how a hit clears its plans,
 * and a delayed state change that spans a power-up. A longer test plays a scripted fight twice
 * from a fresh world and compares a hash of each frame, so that a difference in position, HP, ki,
 * state, level or projectiles shows at the frame where it begins. Tests that need the AI pass true
 * as the last argument of MakeNpc and call Start before using it.
 */
#include "game/fighters/FighterFixture.h"

#include <cstdio>

#include "combat/BaseSkill.h"
#include "engine/core/World.h"

namespace kestrix::test {
namespace {

using engine::InputAxis;
using engine::InputButton;

class NpcControlTest : public FighterFixture {};

TEST_F(NpcControlTest, AlertsFollowThePlayersStateAndLiveOneNpcUpdate) {
    struct Case {
        StateID entered;
        bool AIControl::*flag;  // null: no alert expected
    };
    // The member pointer names the one alert a state must raise. Blocking and charging must raise
    // none.
    const Case cases[] = {
        {StateID::AtkComboStateID, &AIControl::alertAtkCombo},
        {StateID::SuperMoveStateID, &AIControl::alertAtkStrong},
        {StateID::NormalMoveStateID, &AIControl::alertNormalMove},
        {StateID::CounterStateID, &AIControl::alertCounter},
        {StateID::BlockStateID, nullptr},
        {StateID::ChargeEnergyStateID, nullptr},
    };
    for (const Case& c : cases) {
        auto* p = MakePlayer(Levels("Rendo", 1), {-200, 25, 0});
        auto* n = MakeNpc(Levels("Jexa", 1), {200, 25, 0}, true);
        Start(p, n);
        AIControl* ai = n->aiControl.Get();
        ASSERT_NE(ai, nullptr);
        BasicState* target = nullptr;
        switch (c.entered) {
            case StateID::AtkComboStateID: target = p->atkComboState[0].get(); break;
            case StateID::SuperMoveStateID: target = p->superMoveState.get(); break;
            case StateID::NormalMoveStateID: target = p->normalMoveState.get(); break;
            case StateID::CounterStateID: target = p->counterState.get(); break;
            case StateID::BlockStateID: target = p->blockState.get(); break;
            default: target = p->chargeEnergyState.get(); break;
        }
        // The state is entered directly, without input, and the alert must be up as soon as the
        // call returns.
        p->ChangeState(target);
        bool flags[] = {ai->alertAtkCombo, ai->alertAtkStrong, ai->alertNormalMove, ai->alertCounter,
                        ai->alertUltimateMove};
        // Counting the raised flags, the ultimate one included, also catches an extra alert beside
        // the expected one.
        int raised = 0;
        for (bool f : flags) raised += f ? 1 : 0;
        EXPECT_EQ(raised, c.flag != nullptr ? 1 : 0) << static_cast<int>(c.entered);
        if (c.flag != nullptr) {
            EXPECT_TRUE(ai->*c.flag);
        }
        // The opponent's next update sees it and drops it.
        n->Update();
        EXPECT_FALSE(ai->alertAtkCombo || ai->alertAtkStrong || ai->alertNormalMove || ai->alertCounter);
        engine::DestroyImmediate(p->gameObject());
        engine::DestroyImmediate(n->gameObject());
        Step(1);
    }
}

// There is no rounding margin: 0.1 below the maximum is not yet full.
TEST_F(NpcControlTest, IsMaxKiComparesExactly) {
    auto* n = MakeNpc(Levels("Jexa", 1));
    n->SetKI(n->maxKI - 0.1f);
    EXPECT_FALSE(n->IsMaxKi());
    n->SetKI(n->maxKI);
    EXPECT_TRUE(n->IsMaxKi());
}

TEST_F(NpcControlTest, HitStopsTheAiTaskAndStunEndClearsIt) {
    auto* p = MakePlayer(Levels("Rendo", 1), {-40, 25, 0});
    auto* n = MakeNpc(Levels("Jexa", 1), {0, 25, 0}, true);
    Start(p, n);
    AIControl* ai = n->aiControl.Get();
    ai->ChangeTask(TaskIndex::WantToAtk);
    // The one-second delay keeps the change to a block pending, so the hit finds something to
    // cancel.
    ai->ExecuteState(StateID::BlockStateID, 0, 1.0f);
    ASSERT_TRUE(ai->isChangingState);
    HitData h = *p->GetHitData(HitDataIndexName::ATK_COMBO_1);
    n->OnGetHit(h, {});
    EXPECT_EQ(n->stateID(), StateID::HitNormalStateID);
    // No frame is stepped after the hit, so the task and the pending change must be dropped within
    // OnGetHit itself.
    EXPECT_EQ(ai->currentTask, TaskIndex::None);
    EXPECT_FALSE(ai->isChangingState);
}

/// Both fighters' position, HP, ki, state and power level, and the live projectiles.
uint64_t StateHash(engine::World& world, BaseCharacter* a, BaseCharacter* b) {
    // Hashes in the FNV-1a manner, taking in each byte by xor and then multiplying, so the order
    // of the values matters as much as the values. Floats go in as raw bits, which makes even the
    // smallest drift visible.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    for (BaseCharacter* f : {a, b}) {
        engine::Vector3 pos = f->transform()->position();
        // Copied into fixed-width locals and mixed one by one, so no padding bytes of a struct can
        // get into the hash.
        int32_t hp = f->HP(), level = f->currentPowerLevel;
        float ki = f->KI();
        auto state = static_cast<int32_t>(f->stateID());
        mix(&pos.x, sizeof pos.x);
        mix(&pos.y, sizeof pos.y);
        mix(&hp, sizeof hp);
        mix(&ki, sizeof ki);
        mix(&state, sizeof state);
        mix(&level, sizeof level);
    }
    std::vector<BaseSkill*> skills;
    // Projectiles are hashed in the order the world returns them, so a change in that order counts
    // as a difference too.
    world.FindObjectsOfType(skills, false);
    for (BaseSkill* s : skills) {
        engine::Vector3 p = s->transform()->position();
        mix(&p.x, sizeof p.x);
        mix(&p.y, sizeof p.y);
    }
    return h;
}

class ScriptedFightTest : public FighterFixture {
protected:
    /// A fixed input pattern against the AI; returns the hash of every frame.
    std::vector<uint64_t> PlayFight() {
        auto* p = MakePlayer(Levels("Rendo", 3), {-150, 25, 0});
        auto* n = MakeNpc(Levels("Jexa", 2), {150, 25, 0}, true);
        Start(p, n);
        std::vector<uint64_t> hashes;
        for (int frame = 0; frame < 900; ++frame) {
            engine::TouchControls& tc = Controls();
            // Six phases of 45 frames make a cycle of 270, so 900 frames run it three and a third
            // times: walk right, tap ATK each ninth frame, hold CHARGE for 30 frames, walk left,
            // push up, then fire KI and end on a block. Frame 100 is in phase 2, ten frames in, so
            // CHARGE is held.
            int phase = (frame / 45) % 6;
            tc.SetBotAxis(InputAxis::Horizontal, phase == 0 ? 1.0f : (phase == 3 ? -1.0f : 0.0f));
            tc.SetBotAxis(InputAxis::Vertical, phase == 4 ? 0.5f : 0.0f);
            (frame % 9 == 0 && phase == 1) ? tc.PressBotButton(InputButton::ATK)
                                           : tc.ReleaseBotButton(InputButton::ATK);
            (phase == 2 && frame % 45 < 30) ? tc.PressBotButton(InputButton::CHARGE)
                                            : tc.ReleaseBotButton(InputButton::CHARGE);
            (phase == 5 && frame % 15 == 0) ? tc.PressBotButton(InputButton::KI) : tc.ReleaseBotButton(InputButton::KI);
            (phase == 5 && frame % 45 > 35) ? tc.PressBotButton(InputButton::BLOCK)
                                            : tc.ReleaseBotButton(InputButton::BLOCK);
            // Input is set before the step and the hash taken after it, so entry i shows the
            // result of frame i's input.
            Step(1);
            hashes.push_back(StateHash(*world, p, n));
        }
        finalPlayerHp = p->HP();
        finalNpcHp = n->HP();
        startPlayerHp = p->maxHP;
        startNpcHp = n->maxHP;
        return hashes;
    }
    // Kept in the fixture so they can still be read once the fighters are gone; each PlayFight
    // overwrites them.
    int finalPlayerHp = 0, finalNpcHp = 0, startPlayerHp = 0, startNpcHp = 0;
};

TEST_F(ScriptedFightTest, SameSeedAndInputPlayTheSameFight) {
    std::vector<uint64_t> first = PlayFight();
    // Saved now because the second fight writes to the same fields.
    int p1 = finalPlayerHp, n1 = finalNpcHp;
    // A fresh world with the same seed.
    TearDown();
    // The framework calls TearDown once more at the end, so the manual one must be followed by
    // SetUp to keep the pairs matched.
    SetUp();
    std::vector<uint64_t> second = PlayFight();
    ASSERT_EQ(first.size(), second.size());
    // Stops at the first frame that differs, which is where to start looking; later ones would
    // mostly follow from it.
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "frame " << i;
    EXPECT_EQ(p1, finalPlayerHp);
    EXPECT_EQ(n1, finalNpcHp);
    std::printf("scripted fight: player %d/%d, opponent %d/%d\n", p1, startPlayerHp, n1, startNpcHp);
    // Something happened: the fight is not a standstill.
    EXPECT_TRUE(p1 < startPlayerHp || n1 < startNpcHp) << p1 << " " << n1;
    EXPECT_NE(first.front(), first.back());
}

}  // namespace
}  // namespace kestrix::test

namespace kestrix::test {
namespace {

class RetiredStateTest : public FighterFixture {};

// A power-up replaces the opponent's state objects. A change asked for earlier must enter the new
// form's ultimate, not the one that existed when it was asked for.
TEST_F(RetiredStateTest, DelayedChangeToTheUltimateAcrossAPowerUpEntersTheNewForms) {
    auto* p = MakePlayer(Levels("Rendo", 1), {-200, 25, 0});
    auto* n = MakeNpc(Levels("Jexa", 2), {200, 25, 0}, true);
    Start(p, n);
    // Kept just to compare addresses; it must not be used as a state once the power-up has
    // replaced it.
    BasicState* old = n->ultimateMoveState.get();
    // 0.1 s is about 3 frames, so the change is still waiting when the power-up happens on the
    // next line.
    n->aiControl->ExecuteState(StateID::UltimateMoveStateID, 0, 0.1f);
    n->PowerUpLevel();
    BasicState* next = n->ultimateMoveState.get();
    EXPECT_NE(next, old);
    EXPECT_EQ(n->currentPowerLevel, 1);
    // The change names the state, so it lands on the form's ultimate as it is when it fires.
    bool enteredNext = false;
    // Checked after each frame because the ultimate may be left again before ten frames are over.
    for (int i = 0; i < 10 && !enteredNext; ++i) {
        Step(1);
        enteredNext = n->currentState == next;
    }
    EXPECT_TRUE(enteredNext);
}

}  // namespace
}  // namespace kestrix::test
