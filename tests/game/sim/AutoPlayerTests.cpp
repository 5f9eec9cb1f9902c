#include <gtest/gtest.h>

#include <set>

#include "ai/AutoPlayer.h"
#include "data/ConfigDataManager.h"
#include "engine/input/TouchControls.h"
#include "fighters/PlayerControl.h"
#include "game/battle/BattleFixture.h"

namespace kestrix::test {
namespace {

class AutoPlayerTest : public BattleFixture {
protected:
    void Versus(GameDifficult npcLevel = GameDifficult::MEDIUM) {
        BattleSetup setup;
        setup.mode = GameMode::VERSUS;
        setup.player = 0;
        setup.npc = 1;
        setup.map = 0;
        setup.difficulty = npcLevel;
        StartBattle(setup, 11);
    }
    PlayerControl* Player() const { return dynamic_cast<PlayerControl*>(P1()); }
};

bool AnyInput(const InputManager& in) {
    return in.attack || in.charge || in.blockPress || in.blockHold || in.ki || in.teleport || in.screenTab ||
           in.moveX != 0.0f || in.moveY != 0.0f;
}

TEST_F(AutoPlayerTest, PicksAProfileOfTheAskedDifficulty) {
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    for (GameDifficult skill : {GameDifficult::EASY, GameDifficult::MEDIUM, GameDifficult::HARD, GameDifficult::HELL}) {
        AutoPlayer* bot = AttachAutoPlayer(skill, 3);
        ASSERT_NE(bot, nullptr) << GameDifficultName(skill);
        EXPECT_EQ(bot->profile().diffcult, static_cast<int>(skill)) << GameDifficultName(skill);
    }
}

// Everything the bot does arrives as input: while it plays the player's
// fighter reads presses and fights; switched off, the fighter reads nothing.
TEST_F(AutoPlayerTest, PlaysOnlyThroughTheControls) {
    Versus();
    AutoPlayer* bot = AttachAutoPlayer(GameDifficult::HARD, 5);
    ASSERT_NE(bot, nullptr);
    ASSERT_TRUE(RunOpening());
    PlayerControl* p = Player();
    ASSERT_NE(p, nullptr);
    int npcStartHP = P2()->HP();
    int attacksRead = 0, movesRead = 0;
    std::set<StateID> entered;
    for (int f = 0; f < 900 && !battle->battleEnded; ++f) {
        Step(1);
        attacksRead += p->inputCtr->attack ? 1 : 0;
        movesRead += p->inputCtr->moveX != 0.0f ? 1 : 0;
        entered.insert(p->stateID());
    }
    EXPECT_GT(bot->pressCount(), 0);
    EXPECT_GT(attacksRead, 0);
    EXPECT_GT(movesRead, 0);
    EXPECT_TRUE(entered.count(StateID::AtkComboStateID));
    EXPECT_LT(P2()->HP(), npcStartHP);
    if (battle->battleEnded) GTEST_SKIP() << "the fight ended before the bot could be switched off";

    bot->SetEnabled(false);
    Step(1);  // the release reaches the next snapshot
    int64_t pressesBefore = bot->pressCount();
    for (int f = 0; f < 300 && !battle->battleEnded; ++f) {
        Step(1);
        ASSERT_FALSE(AnyInput(*p->inputCtr)) << "frame " << f;
        // A combo under way runs out; none starts.
        if (f > 90) {
            ASSERT_NE(p->stateID(), StateID::AtkComboStateID) << "frame " << f;
        }
    }
    EXPECT_EQ(bot->pressCount(), pressesBefore);
    engine::DeviceInput held = engine::TouchControls::Get().DeviceState(engine::TouchControls::Device::Bot);
    EXPECT_EQ(held.buttons, 0u);
}

// In an ultimate the bot taps the screen (the beam clash's push) through the controls.
TEST_F(AutoPlayerTest, TapsTheScreenDuringItsUltimate) {
    Versus();
    ASSERT_NE(AttachAutoPlayer(GameDifficult::MEDIUM, 3), nullptr);
    ASSERT_TRUE(RunOpening());
    PlayerControl* p = Player();
    p->SetKI(p->maxKI);
    if (!p->ultimateMoveState->CanEnterState()) GTEST_SKIP() << "this fighter's ultimate cannot be entered yet";
    p->ChangeState(p->ultimateMoveState.get());
    int taps = 0, frames = 0;
    for (; frames < 150 && p->stateID() == StateID::UltimateMoveStateID; ++frames) {
        Step(1);
        taps += p->inputCtr->screenTab ? 1 : 0;
    }
    ASSERT_GT(frames, 3);
    EXPECT_GT(taps, 0);
    EXPECT_LE(taps, frames / 2 + 1) << "taps come on the opponent's rhythm, not every frame";
}

// A profile that always goes for the combo: the bot walks in and attacks, and the
// opponent's AI, alerted by the player's state changes, sees those combos.
TEST_F(AutoPlayerTest, AComboProfileClosesInAndAttacks) {
    Versus();
    ConfigAIRecord combo;
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    combo = ConfigDataManager::configAI()->GetAiLevel(static_cast<int>(GameDifficult::MEDIUM)).front();
    combo.melee_rate = 100;
    combo.atk_combo_rate = 100;
    combo.atk_strong_rate = 0;
    combo.stop_atk_rate = 0;
    combo.counter_counter_rate = 0;  // answering a counter or a guard would be a strong attack
    combo.counter_block_rate = 0;
    engine::GameObject* go = engine::GameObject::Create("bot");
    auto* bot = go->AddComponent<AutoPlayer>();
    bot->SetProfile(combo, 9);
    ASSERT_TRUE(RunOpening());
    PlayerControl* p = Player();
    bool combo0 = false, combo3 = false;
    for (int f = 0; f < 600 && !battle->battleEnded && !combo3; ++f) {
        Step(1);
        if (auto* s = dynamic_cast<const FighterAtkComboState*>(p->currentState)) {
            combo0 = combo0 || s->comboIndex() == 0;
            combo3 = combo3 || s->comboIndex() == 3;
        }
        EXPECT_NE(p->stateID(), StateID::SuperMoveStateID);
        EXPECT_NE(p->stateID(), StateID::CounterStateID);
    }
    EXPECT_TRUE(combo0);
    EXPECT_TRUE(combo3) << "with stop_atk_rate 0 the combo runs to its fourth hit";
}

}  // namespace
}  // namespace kestrix::test
