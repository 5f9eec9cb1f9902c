#include <gtest/gtest.h>

#include <set>

#include "ai/AutoPlayer.h"
#include "battle/BattleContext.h"
#include "combat/UltimateMoveStates.h"
#include "data/ConfigDataManager.h"
#include "engine/input/TouchControls.h"
#include "fighters/NpcControl.h"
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

// Both fighters' first forms fire the beam. The bot's profile never picks an ultimate
// (nor a block or a teleport) of its own, so an ultimate of the player's is the answer.
class UltimateAnswerTest : public AutoPlayerTest {
protected:
    void SetUp() override {
        AutoPlayerTest::SetUp();
        BattleSetup setup;
        setup.mode = GameMode::VERSUS;
        setup.player = 0;
        setup.npc = 5;
        setup.map = 0;
        setup.difficulty = GameDifficult::MEDIUM;
        StartBattle(setup, 11);
        ASSERT_TRUE(ConfigDataManager::LoadAll());
        ConfigAIRecord quiet =
            ConfigDataManager::configAI()->GetAiLevel(static_cast<int>(GameDifficult::MEDIUM)).front();
        quiet.super_skill_rate = quiet.dash_counter_rate = quiet.defend_rate = 0;
        quiet.melee_rate = quiet.normal_skill_rate = quiet.charge_rate = quiet.transorm_rate = 0;
        bot = engine::GameObject::Create("bot")->AddComponent<AutoPlayer>();
        bot->SetProfile(quiet, 5);
        ASSERT_TRUE(RunOpening());
        BattleContext::Current().events.Subscribe([this](const BattleEvent& e) {
            if (e.kind == BattleEventKind::ClashStart) ++clashes;
        });
        npc = dynamic_cast<NpcControl*>(P2());
        ASSERT_NE(Player(), nullptr);
        ASSERT_NE(npc, nullptr);
        ASSERT_EQ(Player()->ultimateMoveState->kind(), UltimateKind::Standard);
        ASSERT_EQ(npc->ultimateMoveState->kind(), UltimateKind::Standard);
        Step(2);
        ASSERT_EQ(Player()->stateID(), StateID::IdleStateID);
    }
    void NpcUltimate() {
        npc->SetKI(npc->maxKI);
        npc->ChangeState(npc->ultimateMoveState.get());
    }
    /// Frames until the player's ultimate began, or -1 within `limit`.
    int PlayerUltimateWithin(int limit) {
        for (int f = 1; f <= limit; ++f) {
            Step(1);
            if (Player()->stateID() == StateID::UltimateMoveStateID) return f;
        }
        return -1;
    }

    AutoPlayer* bot = nullptr;
    NpcControl* npc = nullptr;
    int clashes = 0;
};

TEST_F(UltimateAnswerTest, MeetsAWindingUpBeamWithItsOwnAndTheBeamsClash) {
    Player()->SetKI(Player()->ultimateMoveState->kiCost());
    NpcUltimate();
    int after = PlayerUltimateWithin(6);
    ASSERT_GT(after, 0) << "no answer to the opponent's ultimate";
    EXPECT_LE(after, 4) << "a press lands a frame after the decision; the charge comes first";
    ASSERT_TRUE(StepUntil([&] { return clashes > 0 || battle->battleEnded; }, 90));
    EXPECT_EQ(clashes, 1);
}

// Freed late, it still meets a beam that has a long way to go: the beams lock where they cross.
TEST_F(UltimateAnswerTest, MeetsABeamStillOnItsWay) {
    engine::Vector3 at = npc->transform()->position();
    float side = at.x >= Player()->transform()->position().x ? 1.0f : -1.0f;
    Player()->transform()->SetPosition({at.x - side * 900.0f, at.y, at.z});
    Step(2);
    Player()->SetKI(0.0f);
    NpcUltimate();
    Step(9);  // past the old 0.2 s of slack, still well before the beam crosses 900 units
    Player()->SetKI(Player()->ultimateMoveState->kiCost());
    ASSERT_GT(PlayerUltimateWithin(6), 0) << "no answer to a beam still far off";
    ASSERT_TRUE(StepUntil([&] { return clashes > 0 || battle->battleEnded; }, 120));
    EXPECT_EQ(clashes, 1);
}

// Against a beam, below the last form, a charge stops just short of full so that the next
// charge fires the ultimate instead of transforming.
TEST_F(UltimateAnswerTest, ChargesShortOfFullWhileItKeepsItsBeamReady) {
    ConfigAIRecord charger = bot->profile();
    charger.charge_rate = 100;
    bot->SetProfile(charger, 5);
    Player()->SetKI(Player()->ultimateMoveState->kiCost());
    int level = Player()->currentPowerLevel;
    bool charged = false;
    for (int f = 0; f < 600 && !battle->battleEnded; ++f) {
        Step(1);
        charged = charged || Player()->stateID() == StateID::ChargeEnergyStateID;
        ASSERT_EQ(Player()->currentPowerLevel, level) << "transformed at frame " << f;
        ASSERT_LT(Player()->KI(), Player()->maxKI) << "filled the gauge at frame " << f;
    }
    EXPECT_TRUE(charged) << "never charged: the case shows nothing";
}

TEST_F(UltimateAnswerTest, HoldsBackWhenItCannotMeetTheUltimate) {
    struct Case {
        const char* what;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"ki below the cost",
         [&] {
             Player()->SetKI(Player()->ultimateMoveState->kiCost() - 1.0f);
             NpcUltimate();
         }},
        // Open to a teleport, but not winding anything up.
        {"the opponent knocked back",
         [&] {
             Player()->SetKI(Player()->ultimateMoveState->kiCost());
             const HitData* hard = Player()->GetHitData(HitDataIndexName::ATK_COMBO_4);
             ASSERT_NE(hard, nullptr);
             npc->OnGetHit(*hard, npc->transform()->position());
             ASSERT_TRUE(npc->canBeDashAtk);
         }},
        // Charging from a full gauge below the last form transforms first and leaves too little.
        {"the gauge full below the last form",
         [&] {
             ASSERT_FALSE(Player()->isMaxPowerLevel());
             ASSERT_LT(Player()->maxKI - 50.0f, Player()->ultimateMoveState->kiCost());
             Player()->SetKI(Player()->maxKI);
             NpcUltimate();
         }},
        // Its own would go off long after the opponent's had struck it.
        {"the gauge full too late",
         [&] {
             Player()->SetKI(0.0f);
             NpcUltimate();
             Step(15);
             Player()->SetKI(Player()->ultimateMoveState->kiCost());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.start();
        EXPECT_EQ(PlayerUltimateWithin(20), -1);
        // Back to a quiet start for the next case.
        npc->ChangeState(npc->idleState.get());
        npc->canBeDashAtk = false;
        Step(3);
    }
}

}  // namespace
}  // namespace kestrix::test
