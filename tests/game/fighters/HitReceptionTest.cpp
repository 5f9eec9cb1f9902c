/*
 * Lands hits on fighters and checks the damage, the reaction state and how a fight ends.
 * HitReceptionTest builds a pair with SetUpFight and, in its table tests, removes it with
 * TearDownFight so that each case gets new fighters; the end-of-fight tests do the same by hand.
 * Hits go in through OnGetHit, bare damage through OnGetDame, and SetHP(0) knocks a fighter out
 * without a hit. Mode, difficulty and results live in shared objects such as GameManager and
 * BattleContext, so tests set the mode before they create the fighters.
 */
#include "game/fighters/FighterFixture.h"

#include <cmath>

#include "battle/BattleContext.h"
#include "fighters/FighterAnimator.h"
#include "ui/InGameGUI.h"
#include "fighters/FighterMoveController2D.h"
#include "services/TutorialManager.h"
#include "ui/InGameGUI.h"

namespace kestrix::test {
namespace {

using engine::InputButton;

class HitReceptionTest : public FighterFixture {
protected:
    void SetUpFight(engine::Vector3 playerPos, engine::Vector3 npcPos, int npcLevels = 2) {
        player = MakePlayer(Levels("Rendo", 3), playerPos);
        npc = MakeNpc(Levels("Jexa", npcLevels), npcPos);
        Start(player, npc);
        Step(1);
    }
    // After this, player and npc point at destroyed fighters until SetUpFight assigns them again,
    // so nothing may use them in between.
    void TearDownFight() {
        engine::DestroyImmediate(player->gameObject());
        engine::DestroyImmediate(npc->gameObject());
        Step(1);
    }
    // Fields not set here keep the defaults of HitData. A test that needs another one, such as
    // hitDirection, sets it on the returned copy.
    static HitData Hit(HitType type, int dame, float pushForce = 300, float moveTime = 0.6f, float stunTime = 0.9f) {
        HitData h;
        h.index = HitDataIndexName::ATK_COMBO_4;
        h.hitType = type;
        h.dame = dame;
        h.pushForce = pushForce;
        h.friction = 0.0f;
        h.moveTime = moveTime;
        h.stunTime = stunTime;
        h.canCounter = true;
        return h;
    }

    PlayerControl* player = nullptr;
    NpcControl* npc = nullptr;
};

// Feeds the same few amounts through different settings and compares the HP lost, since the two
// fighters need not have the same full HP.
TEST_F(HitReceptionTest, DamageMultipliersByModeDifficultyAndBooster) {
    struct Case {
        const char* name;
        bool onPlayer;
        GameDifficult difficulty;
        bool tutorialMatch;
        bool boostPower;
        GameMode mode;
        int unlocked;
        int dame;
        int expected;
    };
    // Hell turns 25 into 30, a factor of 1.2. A tutorial match halves, and 12.5 is cut to 12; both
    // together give 25 × 1.2 × 0.5 = 15. On the opponent's side the booster turns 10 into 13, and
    // 25 unlocked characters in the tower turn 40 into 50, one percent each. The last two rows
    // show that hell does not touch the opponent and that unlocks do not count in arcade.
    const Case cases[] = {
        {"player plain", true, GameDifficult::MEDIUM, false, false, GameMode::VERSUS, 0, 25, 25},
        {"player hell", true, GameDifficult::HELL, false, false, GameMode::VERSUS, 0, 25, 30},
        {"player tutorial match", true, GameDifficult::MEDIUM, true, false, GameMode::VERSUS, 0, 25, 12},
        {"player hell tutorial", true, GameDifficult::HELL, true, false, GameMode::VERSUS, 0, 25, 15},
        {"player ignores power booster", true, GameDifficult::MEDIUM, false, true, GameMode::VERSUS, 0, 10, 10},
        {"npc power booster", false, GameDifficult::MEDIUM, false, true, GameMode::VERSUS, 0, 10, 13},
        {"npc tower 25 unlocked", false, GameDifficult::MEDIUM, false, false, GameMode::TOWER, 25, 40, 50},
        {"npc tower booster", false, GameDifficult::MEDIUM, false, true, GameMode::TOWER, 10, 10, 14},
        {"npc ignores hell", false, GameDifficult::HELL, false, false, GameMode::VERSUS, 0, 25, 25},
        {"npc unlocked outside tower", false, GameDifficult::MEDIUM, false, false, GameMode::ARCADE, 25, 40, 40},
    };
    for (const Case& c : cases) {
        DataManager::I()->saveData.gameDifficult = c.difficulty;
        // The entries are all the same name; what a case varies is the length of the list.
        DataManager::I()->saveData.unlockCharacter.assign(static_cast<size_t>(c.unlocked), "X");
        GameManager::I()->IsTutorialMatch = c.tutorialMatch;
        GameManager::I()->BoostPower = c.boostPower;
        GameManager::I()->gameMode = c.mode;
        SetUpFight({0, 25, 0}, {200, 25, 0});
        BaseCharacter* victim = c.onPlayer ? static_cast<BaseCharacter*>(player) : npc;
        int before = victim->HP();
        // OnGetDame takes just the amount, so hit type, push and stun play no part in the numbers.
        victim->OnGetDame(c.dame);
        EXPECT_EQ(before - victim->HP(), c.expected) << c.name;
        TearDownFight();
    }
}

// BattleContext's tutorialMode blocks damage altogether, unlike GameManager's IsTutorialMatch in
// the table above, which halves it for the player.
TEST_F(HitReceptionTest, NoDamageDuringTheGuidedTutorial) {
    SetUpFight({0, 25, 0}, {200, 25, 0});
    BattleContext::Current().tutorialMode = true;
    int hp = npc->HP();
    npc->OnGetHit(Hit(HitType::Normal, 999), {});
    EXPECT_EQ(npc->HP(), hp);
    EXPECT_FALSE(npc->isDead());
}

// A broken hit goes through the guard: it costs HP, throws the player out of the block into the
// hit reaction and raises the hit counter. The other two leave all three as they were.
TEST_F(HitReceptionTest, BlockStopsNormalAndHardButNotBrokenHits) {
    struct Case {
        HitType type;
        bool damaged;
        StateID after;
    };
    for (Case c :
         {Case{HitType::Normal, false, StateID::BlockStateID}, Case{HitType::Hard, false, StateID::BlockStateID},
          Case{HitType::Broken, true, StateID::HitNormalStateID}}) {
        SetUpFight({0, 25, 0}, {200, 25, 0});
        Controls().PressBotButton(InputButton::BLOCK);
        // The block is entered during a frame, so one must pass between the press and the hit.
        Step(1);
        ASSERT_EQ(player->stateID(), StateID::BlockStateID);
        int hp = player->HP();
        int counter = InGameGUI::I()->mHitCounterP2;
        player->OnGetHit(Hit(c.type, 20), {});
        EXPECT_EQ(player->HP() < hp, c.damaged) << static_cast<int>(c.type);
        EXPECT_EQ(player->stateID(), c.after);
        EXPECT_EQ(InGameGUI::I()->mHitCounterP2 > counter, c.damaged);
        // Let go before the next case, which would otherwise begin with BLOCK already held.
        Controls().ReleaseBot();
        TearDownFight();
    }
}

// A second hit during the reaction must re-enter the same state with its timer at zero, but a
// killing hit must go to the dead state and leave the reaction's timer alone.
TEST_F(HitReceptionTest, SecondHitRestartsTheReactionWithoutReplayingWhenItKills) {
    SetUpFight({0, 25, 0}, {60, 25, 0});
    HitData h = Hit(HitType::Normal, 10, 100, 0.2f, 0.5f);
    h.hitDirection = HitDirection::Vertical;
    npc->OnGetHit(h, {});
    ASSERT_EQ(npc->stateID(), StateID::HitNormalStateID);
    // Five frames are about 0.17 s, past the 0.1 s checked below and well inside the 0.5 s stun,
    // so the reaction is still running for the second hit.
    Step(5);
    EXPECT_GT(npc->hitNormalState->_runStateTime, 0.1f);
    npc->OnGetHit(h, {});
    EXPECT_EQ(npc->hitNormalState->_runStateTime, 0.0f);
    EXPECT_EQ(npc->currentState, npc->hitNormalState.get());
    // 5 HP is less than the 10 damage of the next hit. The frame after it moves the timer off
    // zero, without which a restart could not be told from an untouched timer.
    npc->SetHP(5);
    Step(1);
    float t = npc->hitNormalState->_runStateTime;
    npc->OnGetHit(h, {});  // kills
    EXPECT_TRUE(npc->isDead());
    EXPECT_EQ(npc->currentState, npc->deadState.get());
    EXPECT_NE(npc->hitNormalState->_runStateTime, 0.0f);
    EXPECT_EQ(npc->hitNormalState->_runStateTime, t);
}

TEST_F(HitReceptionTest, KnockAwayBouncesOffTheWallAndStopsOnLanding) {
    // The player on the left knocks the opponent right and down, into the right wall and the floor.
    SetUpFight({400, 200, 0}, {560, 120, 0});
    npc->OnGetHit(Hit(HitType::Hard, 10, 600, 2.0f, 3.0f), {});
    ASSERT_EQ(npc->stateID(), StateID::HitHardStateID);
    EXPECT_TRUE(npc->canBeDashAtk);
    EXPECT_GT(npc->hitHardState->hitDirection.x, 0.0f);
    bool bounced = false, landed = false;
    // At most 60 frames, 2 s at 30 frames a second, which matches the hit's moveTime. Landing is
    // recognised by the lying animation.
    for (int i = 0; i < 60 && !landed; ++i) {
        Step(1);
        // The bounce is remembered as soon as it is seen, because landing sets the direction to
        // zero and the sign would be lost.
        bounced = bounced || npc->hitHardState->hitDirection.x < 0.0f;
        landed = npc->animator->CurrentAnimationName() == "Hit_die";
    }
    EXPECT_TRUE(bounced);
    ASSERT_TRUE(landed);
    EXPECT_EQ(npc->hitHardState->hitDirection.x, 0.0f);
    EXPECT_FALSE(npc->canBeDashAtk);
    float x = npc->transform()->position().x;
    Step(5);
    EXPECT_FLOAT_EQ(npc->transform()->position().x, x);
    // The wall holds the edge of the body, not its centre, hence the half width; 0.01 allows for
    // rounding.
    EXPECT_LE(npc->transform()->position().x + npc->BodySize().x / 2, map->right + 0.01f);
}

TEST_F(HitReceptionTest, DeathInTheAirDriftsAwayAndLiesDownOnLanding) {
    SetUpFight({300, 200, 0}, {100, 200, 0});  // the opponent faces right
    ASSERT_TRUE(npc->isFacingRight);
    npc->OnGetHit(Hit(HitType::Normal, 100000), {});
    ASSERT_TRUE(npc->isDead());
    EXPECT_EQ(npc->currentState, npc->deadState.get());
    EXPECT_EQ(npc->animator->CurrentAnimationName(), "Hit_die");  // FALL shares the name
    // The opponent faces right, so a negative speed carries it backwards, away from the player.
    EXPECT_FLOAT_EQ(npc->deadState->_velocity.x, -500.0f);
    float x0 = npc->transform()->position().x;
    Step(2);
    float vx = npc->deadState->_velocity.x;
    EXPECT_LT(npc->transform()->position().x, x0);
    // The drift loses speed as it goes: after two frames it lies between -500 and 0, still moving
    // left.
    EXPECT_GT(vx, -500.0f);
    EXPECT_LT(vx, 0.0f);
    // Cleared first so that the loop waits for a landing reported from here on.
    BattleContext::Current().deadLanded = false;
    // The lambda lets the wait stop at the landing frame, and gives false if none comes within 120
    // frames.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 120; ++i) {
            if (BattleContext::Current().deadLanded) return true;
            Step(1);
        }
        return false;
    }());
    EXPECT_TRUE(npc->moveHandler->isGrounded());
    // The win state reports NullStateID, which does not identify it, so the state pointer is
    // compared as well.
    EXPECT_TRUE(player->stateID() == StateID::NullStateID && player->currentState == player->winState.get());
    EXPECT_TRUE(GameManager::I()->isWin);
}

// Even a hit far above full HP leaves a training fighter at its maximum, not merely alive.
TEST_F(HitReceptionTest, TrainingNeverDies) {
    GameManager::I()->gameMode = GameMode::TRANING;
    SetUpFight({0, 25, 0}, {200, 25, 0});
    player->OnGetHit(Hit(HitType::Normal, 100000), {});
    EXPECT_FALSE(player->isDead());
    EXPECT_EQ(player->HP(), player->maxHP);
}

}  // namespace
}  // namespace kestrix::test

namespace kestrix::test {
namespace {

class EndOfFightTest : public FighterFixture {};

// In versus one knock-out ends the battle. In survival it ends with four opponents already beaten
// and this one on top, but goes on after the second; then the player stays idle instead of taking
// the win pose.
TEST_F(EndOfFightTest, OpponentDeathEndsTheBattleOnlyWhenTheRunIsOver) {
    struct Case {
        GameMode mode;
        int beaten;  // survival opponents already beaten
        bool ends;
    };
    for (Case c :
         {Case{GameMode::VERSUS, 0, true}, Case{GameMode::SURVIVAL, 1, false}, Case{GameMode::SURVIVAL, 4, true}}) {
        GameManager::I()->gameMode = c.mode;
        // The length of the list stands for the number beaten; the value 3 is the same in each
        // entry.
        GameManager::I()->arcadeLastEnemy.assign(static_cast<size_t>(c.beaten), 3);
        auto* p = MakePlayer(Levels("Rendo", 1), {0, 25, 0});
        auto* n = MakeNpc(Levels("Jexa", 1), {100, 25, 0});
        Start(p, n);
        n->SetHP(0);
        EXPECT_TRUE(n->isDead());
        EXPECT_EQ(n->currentState, n->deadState.get());
        EXPECT_EQ(p->currentState == p->winState.get(), c.ends) << static_cast<int>(c.mode) << c.beaten;
        EXPECT_EQ(p->stateID() == StateID::IdleStateID, !c.ends);
        engine::DestroyImmediate(p->gameObject());
        engine::DestroyImmediate(n->gameObject());
        Step(1);
    }
}

// The winner's remaining HP is stored in GameManager at the moment of the knock-out, inside the
// SetHP call, with no frame stepped in between.
TEST_F(EndOfFightTest, WinnerRecordsTheResultAndCarriesItsHp) {
    auto* p = MakePlayer(Levels("Rendo", 1), {0, 25, 0});
    auto* n = MakeNpc(Levels("Jexa", 1), {100, 25, 0});
    Start(p, n);
    Step(1);  // the mover's flags see the ground
    p->SetHP(640);
    n->SetHP(0);
    EXPECT_TRUE(GameManager::I()->isWin);
    EXPECT_EQ(GameManager::I()->currentHP, 640);
    EXPECT_EQ(p->animator->CurrentAnimationName(), "Tranform_2_2");
    n->SetHP(0);  // a second report changes nothing
    EXPECT_EQ(GameManager::I()->currentHP, 640);
}

// What is still in flight when a fight is decided (a blast, an orb, the loser's last
// hit) changes nothing: the winner keeps its HP and its pose, the loser stays down,
// and the fight ends once.
TEST_F(EndOfFightTest, AKnockOutIsFinal) {
    struct Case {
        bool playerFalls;
        const char* name;
    };
    for (Case c : {Case{false, "the opponent falls"}, Case{true, "the player falls"}}) {
        auto* p = MakePlayer(Levels("Rendo", 1), {0, 25, 0});
        auto* n = MakeNpc(Levels("Jexa", 1), {100, 25, 0});
        Start(p, n);
        Step(1);
        int kos = 0, wins = 0;
        BattleEvents& events = BattleContext::Current().events;
        // The handler writes to kos and wins, which are locals of this pass of the loop, so it has
        // to be unsubscribed before they go out of scope. Adding a comparison adds 1 for a match
        // and 0 otherwise.
        int token = events.Subscribe([&](const BattleEvent& e) {
            kos += e.kind == BattleEventKind::KnockOut;
            wins += e.kind == BattleEventKind::Win;
        });
        BaseCharacter* loser = c.playerFalls ? static_cast<BaseCharacter*>(p) : n;
        BaseCharacter* winner = c.playerFalls ? static_cast<BaseCharacter*>(n) : p;
        // Player and opponent swap roles between the cases, so the winner's pose is held as a
        // BasicState pointer that fits either fighter.
        BasicState* pose = c.playerFalls ? static_cast<BasicState*>(n->winState.get()) : p->winState.get();
        auto hit = [](HitType type, int dame) {
            HitData h;
            h.index = HitDataIndexName::ATK_COMBO_4;
            h.hitType = type;
            h.dame = dame;
            h.pushForce = 300;
            h.moveTime = 0.6f;
            h.stunTime = 0.9f;
            return h;
        };
        // 300 differs from both zero and the HP the fighter starts with, so either a late loss or
        // a refill would show up at the end.
        winner->SetHP(300);
        loser->OnGetHit(hit(HitType::Normal, 100000), {});
        ASSERT_TRUE(loser->isDead()) << c.name;
        EXPECT_EQ(winner->currentState, pose) << c.name;
        // A late hit on either side, a second finishing hit and a direct HP change.
        winner->OnGetHit(hit(HitType::Hard, 100000), {});
        loser->OnGetHit(hit(HitType::Normal, 50), {});
        winner->SetHP(0);
        // A second of frames gives delayed effects of the late hits time to show before the counts
        // are read.
        Step(30);
        EXPECT_EQ(winner->HP(), 300) << c.name;
        EXPECT_FALSE(winner->isDead()) << c.name;
        EXPECT_EQ(winner->currentState, pose) << c.name;
        // The finishing hit may take HP below zero, so the loser is not held to exactly 0.
        EXPECT_LE(loser->HP(), 0) << c.name;
        EXPECT_EQ(kos, 1) << c.name;
        EXPECT_EQ(wins, 1) << c.name;
        EXPECT_TRUE(BattleContext::Current().result.ended);
        EXPECT_EQ(BattleContext::Current().result.playerWon, !c.playerFalls) << c.name;
        events.Unsubscribe(token);
        engine::DestroyImmediate(p->gameObject());
        engine::DestroyImmediate(n->gameObject());
        Step(1);
    }
}

}  // namespace
}  // namespace kestrix::test
