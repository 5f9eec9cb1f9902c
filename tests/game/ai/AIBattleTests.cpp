#include "game/battle/BattleFixture.h"

#include "ai/AIControl.h"
#include "engine/input/TouchControls.h"
#include "fighters/NpcControl.h"

using namespace kestrix;

namespace {

// The AI driving a real opponent, with a hand-made profile so the rate tests are certain.
class AIBattleTest : public test::BattleFixture {
protected:
    void StartWithProfile(const ConfigAIRecord& profile) {
        BattleSetup setup;
        setup.mode = GameMode::VERSUS;
        StartBattle(setup);
        Step(2);  // fighters built, AI initialised from the table
        npc = dynamic_cast<NpcControl*>(P2());
        ASSERT_NE(npc, nullptr);
        ai = npc->aiControl.Get();
        ASSERT_NE(ai, nullptr);
        ASSERT_TRUE(ai->hasAiParam);
        ai->aiParam = profile;
    }
    static ConfigAIRecord Passive() {
        ConfigAIRecord p;          // every rate 0
        p.melee_range = 10000.0f;  // always "in melee range": no ranged task either
        p.strong_atk_range = 10000.0f;
        return p;
    }
    NpcControl* npc = nullptr;
    AIControl* ai = nullptr;
};

TEST_F(AIBattleTest, CertainMeleeProfileStartsACombo) {
    ConfigAIRecord p = Passive();
    p.melee_rate = 100;
    p.atk_combo_rate = 100;
    p.action_delay = 0.2f;
    StartWithProfile(p);
    ASSERT_TRUE(RunOpening());
    // One idle frame picks the task, the next starts the 0.2 s change: five 0.05 s ticks,
    // each two frames long at 30 frames a second.
    int frames = 0;
    while (npc->stateID() != StateID::AtkComboStateID && frames < 30) {
        Step(1);
        ++frames;
    }
    EXPECT_GE(frames, 11);
    EXPECT_LE(frames, 13);
}

TEST_F(AIBattleTest, IdleNpcIgnoresAlertsAndTheyLastOneUpdate) {
    ConfigAIRecord p = Passive();
    p.counter_atk_rate = 100;
    p.defend_move_range = 10000.0f;
    StartWithProfile(p);
    ASSERT_TRUE(RunOpening());
    Step(5);
    ASSERT_EQ(npc->stateID(), StateID::IdleStateID);
    engine::TouchControls::Get().PressBotButton(engine::InputButton::ATK);
    Step(1);
    engine::TouchControls::Get().ReleaseBotButton(engine::InputButton::ATK);
    ASSERT_EQ(P1()->stateID(), StateID::AtkComboStateID);
    EXPECT_FALSE(ai->alertAtkCombo);  // raised in the player's update, cleared after the NPC's
    Step(3);
    EXPECT_EQ(npc->stateID(), StateID::IdleStateID);
}

TEST_F(AIBattleTest, MovingNpcBlocksThePlayersCombo) {
    ConfigAIRecord p = Passive();
    p.counter_atk_rate = 100;
    p.defend_move_range = 10000.0f;
    p.melee_range = 1.0f;  // the NPC keeps walking in
    p.strong_atk_range = 2.0f;
    StartWithProfile(p);
    ASSERT_TRUE(RunOpening());
    ai->ChangeTask(TaskIndex::WantToStrongAtk);
    npc->ChangeState(npc->moveState.get());
    Step(1);
    ASSERT_EQ(npc->stateID(), StateID::MoveStateID);
    engine::TouchControls::Get().PressBotButton(engine::InputButton::ATK);
    Step(1);
    engine::TouchControls::Get().ReleaseBotButton(engine::InputButton::ATK);
    ASSERT_EQ(P1()->stateID(), StateID::AtkComboStateID);
    EXPECT_EQ(npc->stateID(), StateID::BlockStateID);
    EXPECT_GT(npc->blockState->blockTime, 0.9f);
}

TEST_F(AIBattleTest, IdleNpcWinsOnceThePlayerIsDead) {
    StartWithProfile(Passive());
    ASSERT_TRUE(RunOpening());
    P1()->SetHP(0);
    ASSERT_TRUE(
        StepUntil([&] { return npc->stateID() == StateID::NullStateID || npc->currentState == npc->winState.get(); },
                  30));
    EXPECT_EQ(npc->currentState, npc->winState.get());
}

TEST_F(AIBattleTest, HitClearsTheTaskAndThePendingChange) {
    ConfigAIRecord p = Passive();
    p.melee_rate = 100;
    p.atk_combo_rate = 100;
    p.action_delay = 5.0f;  // a long wait before the combo
    StartWithProfile(p);
    ASSERT_TRUE(RunOpening());
    ASSERT_TRUE(StepUntil([&] { return ai->isChangingState; }, 30));
    const HitData* hit = P1()->GetHitData(HitDataIndexName::ATK_COMBO_1);
    ASSERT_NE(hit, nullptr);
    npc->OnGetHit(*hit, npc->transform()->position());
    EXPECT_FALSE(ai->isChangingState);
    EXPECT_EQ(ai->currentTask, TaskIndex::None);
}

}  // namespace
