/*
 * Plays the four kinds of ultimate frame by frame in a running battle and compares HP, KI,
 * projectile and state fields with what each kind should leave behind. Most tests set up a player
 * and an NPC, enter the ultimate through ChangeState and read the results after a number of Steps.
 * Tests about projectiles meeting skip the state and put prefabs into the world directly, with the
 * fighters' body colliders switched off where these would get in the way. Expected damage is read
 * from the fighters' own hit data, so the tests hold when that data is tuned. Both fighters have
 * to be made before anything is launched or searched for.
 */
#include "game/fighters/FighterFixture.h"

#include <cmath>
#include <vector>

#include "battle/BattleContext.h"
#include "combat/KiBlast.h"
#include "combat/SpecialSkills.h"
#include "effects/FighterEffectSpam.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "services/TutorialManager.h"

namespace kestrix::test {
namespace {

using engine::InputButton;
using engine::Vector3;

// Length of the frame that the expected times and distances are worked out with: 30 frames are one
// second, so Step(12) is 0.4 s.
constexpr float kDt = 1.0f / 30.0f;

class UltimateTest : public FighterFixture {
protected:
    // Level 1 fighters at height 25, 250 units apart unless npcX says otherwise. The step after
    // Start gives both a first frame before a test changes their states.
    void Fight(const std::string& playerSlug, const std::string& npcSlug, float npcX = 150.0f) {
        player = MakePlayer(Levels(playerSlug, 1), {-100, 25, 0});
        npc = MakeNpc(Levels(npcSlug, 1), {npcX, 25, 0});
        Start(player, npc);
        Step(1);
    }
    // Searches the world anew on each call, so a projectile spawned later is found only by a later
    // call. Tests that follow one projectile keep the pointer from the first search, because it
    // has to be read after the skill has ended as well.
    template <class T>
    std::vector<T*> Live() {
        std::vector<T*> out;
        world->FindObjectsOfType(out, false);
        return out;
    }
    int Dame(BaseCharacter* c, HitDataIndexName i) { return c->GetHitData(i)->dame; }
    /// A projectile of `owner` at `pos`, pointing `degrees`, started.
    template <class T>
    T* Launch(BaseCharacter* owner, const char* path, Vector3 pos, float degrees) {
        engine::GameObject* go = owner->effectSpam->SpawnPrefab(path);
        EXPECT_NE(go, nullptr) << path;
        if (go == nullptr) return nullptr;
        // Placed and turned before StartSkill, so whatever the start reads from the transform is
        // already final.
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerZ(degrees);
        auto* skill = go->GetComponent<T>();
        // EXPECT does not leave the function, so a failed lookup still returns null; callers
        // assert on the result before they use it.
        EXPECT_NE(skill, nullptr) << path;
        if (skill != nullptr) skill->StartSkill(owner);
        return skill;
    }
    // Leaves projectiles nothing but each other to meet. It needs both fighters in place and lasts
    // for the rest of the test.
    void NoBodies() {
        for (BaseCharacter* c : {static_cast<BaseCharacter*>(player), static_cast<BaseCharacter*>(npc)})
            c->bodyTrans->gameObject()->GetComponent<engine::BoxCollider2D>()->SetEnabled(false);
    }

    // Both stay null until Fight or the test body fills them.
    PlayerControl* player = nullptr;
    NpcControl* npc = nullptr;
};

// ---- entry and cost ----

struct CostCase {
    const char* slug;
    // The kind that the fighter's ultimate state has to report, for the player and for the NPC.
    UltimateKind kind;
};

class UltimateCostTest : public UltimateTest, public ::testing::WithParamInterface<CostCase> {};

// Both sides use the same fighter, so the player's and the NPC's state classes are held to the
// same rule.
TEST_P(UltimateCostTest, ExactlyKiCostEntersAndLeavesZeroLessIsRefused) {
    Fight(GetParam().slug, GetParam().slug);
    for (BaseCharacter* c : {static_cast<BaseCharacter*>(player), static_cast<BaseCharacter*>(npc)}) {
        // The cast gives both arms of the conditional one common pointer type, as the two fighters
        // hold their ultimate in differently typed members.
        FighterUltimateMoveState* ult = c == player
                                            ? static_cast<FighterUltimateMoveState*>(player->ultimateMoveState.get())
                                            : npc->ultimateMoveState.get();
        ASSERT_EQ(ult->kind(), GetParam().kind);
        float cost = ult->kiCost();
        ASSERT_GT(cost, 0.0f);
        // The largest float below the cost: for a cost of 50 that is about 49.999996. It pins the
        // comparison to "at least the cost", with no tolerance on either side.
        c->SetKI(std::nextafter(cost, 0.0f));
        EXPECT_FALSE(ult->CanEnterState());
        c->SetKI(cost);
        ASSERT_TRUE(ult->CanEnterState());
        // Entering takes the cost. With exactly the cost in store, nothing may remain, whatever
        // the cost is for this kind.
        c->ChangeState(ult);
        EXPECT_EQ(c->stateID(), StateID::UltimateMoveStateID);
        EXPECT_FLOAT_EQ(c->KI(), 0.0f);
    }
}

// The same fighters stand for their kinds in the rest of the tests: Rendo fires the beam, Thessa
// the orb, Jexa the volley and Gorran the ring.
INSTANTIATE_TEST_SUITE_P(Kinds, UltimateCostTest,
                         ::testing::Values(CostCase{"Rendo", UltimateKind::Standard},
                                           CostCase{"Thessa", UltimateKind::S1}, CostCase{"Jexa", UltimateKind::S2},
                                           CostCase{"Gorran", UltimateKind::S3}));

struct TutorialCase {
    const char* slug;
    // True where the player keeps full KI after entering; the NPC is expected to pay in every
    // case.
    bool free;
};

class UltimateTutorialTest : public UltimateTest, public ::testing::WithParamInterface<TutorialCase> {};

TEST_P(UltimateTutorialTest, OnlyThePlayersStandardUltimateIsFreeDuringTheTutorial) {
    Fight(GetParam().slug, GetParam().slug);
    // The flag sits in the current battle context and is put back at the end. The checks in
    // between are EXPECTs, which carry on after a failure, so the reset is still reached.
    BattleContext::Current().tutorialMode = true;
    player->SetKI(player->maxKI);
    npc->SetKI(npc->maxKI);
    player->ChangeState(player->ultimateMoveState.get());
    npc->ChangeState(npc->ultimateMoveState.get());
    // With a maximum of 100 and a cost of 60, a free entry leaves 100 and a paid one leaves 40.
    EXPECT_FLOAT_EQ(player->KI(),
                    GetParam().free ? player->maxKI : player->maxKI - player->ultimateMoveState->kiCost());
    EXPECT_FLOAT_EQ(npc->KI(), npc->maxKI - npc->ultimateMoveState->kiCost());
    BattleContext::Current().tutorialMode = false;
}

INSTANTIATE_TEST_SUITE_P(Kinds, UltimateTutorialTest,
                         ::testing::Values(TutorialCase{"Rendo", true}, TutorialCase{"Thessa", false},
                                           TutorialCase{"Jexa", false}, TutorialCase{"Gorran", false}));

// Runs the player's state by hand instead of stepping the world, so the alert flag can be read
// before the NPC's own update gets to it.
TEST_F(UltimateTest, OpponentAiIsAlertedOnTheFirstChargeFrameOnly) {
    player = MakePlayer(Levels("Rendo", 1), {-100, 25, 0});
    npc = MakeNpc(Levels("Jexa", 1), {400, 25, 0}, true);
    Start(player, npc);
    Step(1);
    player->SetKI(player->maxKI);
    player->ChangeState(player->ultimateMoveState.get());
    npc->aiControl->alertUltimateMove = false;
    int alerts = 0;
    for (int i = 0; i < 40; ++i) {
        // Cleared before each call, so a flag found set afterwards was raised by that very call.
        // Without this one alert would be counted again on each later pass.
        npc->aiControl->ResetAlertData();
        player->ultimateMoveState->ExcuseState();  // the player's frame, without the NPC's update consuming it
        alerts += npc->aiControl->alertUltimateMove ? 1 : 0;
    }
    EXPECT_EQ(alerts, 1);
}

TEST_F(UltimateTest, PlayerEntersFromTheChargeWithKiAndIsATeleportTargetOnlyWhileCharging) {
    Fight("Rendo", "Jexa", 400.0f);
    player->SetKI(player->maxKI);
    // The charge button is held for three frames to reach the charging state; pressing KI from
    // there has to lead into the ultimate.
    Controls().PressBotButton(InputButton::CHARGE);
    Step(3);
    ASSERT_EQ(player->stateID(), StateID::ChargeEnergyStateID);
    Controls().PressBotButton(InputButton::KI);
    Step(1);
    Controls().ReleaseBot();
    ASSERT_EQ(player->stateID(), StateID::UltimateMoveStateID);
    float charge = player->ultimateMoveState->stateData.chargeEnergyTime;
    // Counts the frames on which the flag matched the phase: set during the charge, clear after
    // it. A frame that disagrees adds to neither count.
    int chargeFrames = 0, after = 0;
    while (player->stateID() == StateID::UltimateMoveStateID && player->ultimateMoveState->_runStateTime < 2.0f) {
        // Read before the step, because the frame is judged by the run time it starts with. Read
        // afterwards, the frame that crosses the end of the charge would fall into the wrong
        // phase.
        bool inCharge = player->ultimateMoveState->_runStateTime < charge;
        Step(1);
        (inCharge ? chargeFrames : after) += player->canBeDashAtk == inCharge ? 1 : 0;
        if (!inCharge && player->canBeDashAtk)
            ADD_FAILURE() << "still a target at " << player->ultimateMoveState->_runStateTime;
    }
    // One frame of slack for the crossing: a charge of 1 s needs at least 29 matching frames out
    // of 30.
    EXPECT_GE(chargeFrames, static_cast<int>(charge * 30.0f) - 1);
    EXPECT_GT(after, 0);
}

TEST_F(UltimateTest, AHitDuringTheChargeEndsItAndStopsBeingATarget) {
    Fight("Rendo", "Jexa", 400.0f);
    player->SetKI(player->maxKI);
    player->ChangeState(player->ultimateMoveState.get());
    Step(5);
    // Asserted first, so the false at the end shows a change made by the hit and not a flag that
    // was never set.
    ASSERT_TRUE(player->canBeDashAtk);
    // The hit is handed straight to the player, which spares the NPC, 500 units away, from having
    // to reach him with an attack.
    player->OnGetHit(*npc->GetHitData(HitDataIndexName::ATK_COMBO_1),
                     player->transform()->position());  // a normal hit: no knock-away
    EXPECT_NE(player->stateID(), StateID::UltimateMoveStateID);
    EXPECT_FALSE(player->canBeDashAtk);
}

// ---- projectiles meeting projectiles ----

TEST_F(UltimateTest, OrdinaryBlastPassesThroughAnUltimateBlastWhichIsUnharmed) {
    Fight("Rendo", "Jexa");
    NoBodies();
    // Both start at height 60, 120 units apart and facing each other: 180 degrees flies left, 0
    // degrees flies right.
    auto* super = Launch<KiBlast>(npc, "Effects/UltimateBlast", {60, 60, 0}, 180.0f);
    auto* blast = Launch<KiBlast>(player, "Effects/KiBlast", {-60, 60, 0}, 0.0f);
    ASSERT_TRUE(super && blast);
    ASSERT_TRUE(super->IsSuperSkill);
    Step(12);  // they have crossed
    EXPECT_TRUE(super->gameObject()->activeSelf());
    EXPECT_TRUE(blast->gameObject()->activeSelf());
    // The blast began to the left of the ultimate blast, so a larger x now proves that the two
    // have passed each other.
    EXPECT_GT(blast->transform()->position().x, super->transform()->position().x);
    EXPECT_TRUE(blast->isCollider);  // it struck something, so its end shows the hit effect
}

struct WaveCase {
    // True when the blast belongs to the player, who also launches the wave; false when it is the
    // NPC's.
    bool ownBlast;
    const char* blastPath;
};

// The wave is used up along with the blast, whoever owns that blast and however strong it is.
class CounterWaveTest : public UltimateTest, public ::testing::WithParamInterface<WaveCase> {};

TEST_P(CounterWaveTest, WaveDestroysAnyBlast) {
    Fight("Rendo", "Jexa");
    NoBodies();
    BaseCharacter* blastOwner = GetParam().ownBlast ? static_cast<BaseCharacter*>(player) : npc;
    auto* blast = Launch<KiBlast>(blastOwner, GetParam().blastPath, {40, 60, 0}, 180.0f);
    auto* wave = Launch<CounterKi>(player, "Effects/CounterWave", {-40, 60, 0}, 0.0f);
    ASSERT_TRUE(blast && wave);
    // The blast stands still at x = 40, so the wave, launched at x = -40, has to reach it by its
    // own movement within the half second that follows.
    blast->moveSpeed = 0.0f;
    Step(15);
    EXPECT_FALSE(blast->gameObject()->activeSelf());
    EXPECT_FALSE(wave->gameObject()->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Blasts, CounterWaveTest,
                         ::testing::Values(WaveCase{true, "Effects/KiBlast"}, WaveCase{false, "Effects/KiBlast"},
                                           WaveCase{false, "Effects/UltimateBlast"},
                                           WaveCase{true, "Effects/GiantBlast"}));

// Unlike the counter wave, the beam outlives what it destroys and stays active.
TEST_F(UltimateTest, BeamDestroysBlastsOfEitherOwnerInsideIt) {
    Fight("Rendo", "Jexa");
    NoBodies();
    auto* beam = Launch<Zorvane>(player, "Effects/Beam", {-80, 60, 0}, 0.0f);
    auto* mine = Launch<KiBlast>(player, "Effects/KiBlast", {0, 60, 0}, 90.0f);
    auto* theirs = Launch<KiBlast>(npc, "Effects/KiBlast", {40, 60, 0}, 90.0f);
    ASSERT_TRUE(beam && mine && theirs);
    // With no speed the blasts stay at x = 0 and x = 40, on the line of the beam that grows from x
    // = -80; their 90 degree heading then has no effect.
    mine->moveSpeed = theirs->moveSpeed = 0.0f;
    Step(12);
    EXPECT_FALSE(mine->gameObject()->activeSelf());
    EXPECT_FALSE(theirs->gameObject()->activeSelf());
    EXPECT_TRUE(beam->gameObject()->activeSelf());
}

// ---- the beam ----

TEST_F(UltimateTest, BeamDealsFiveLesserHitsThenTheFinalHitAndStops) {
    Fight("Rendo", "Jexa");
    player->SetKI(player->maxKI);
    player->ChangeState(player->ultimateMoveState.get());
    std::vector<int> damages;
    std::vector<float> times;
    Zorvane* beam = nullptr;
    int hp = npc->HP();
    for (int i = 0; i < 150 && player->stateID() == StateID::UltimateMoveStateID; ++i) {
        Step(1);
        // Taken once and kept, because the beam is already inactive when the checks at the end
        // read its counters.
        if (beam == nullptr && !Live<Zorvane>().empty()) beam = Live<Zorvane>()[0];
        // One entry for each frame in which HP changed. Two hits in the same frame would merge
        // into one larger entry and fail the list comparison below.
        if (npc->HP() != hp) {
            damages.push_back(hp - npc->HP());
            times.push_back(static_cast<float>(i) * kDt);
            hp = npc->HP();
        }
    }
    ASSERT_NE(beam, nullptr);
    int lesser = Dame(player, HitDataIndexName::ULTIMATE_MOVE_1);
    int final = Dame(player, HitDataIndexName::ULTIMATE_MOVE_0);
    EXPECT_EQ(damages, (std::vector<int>{lesser, lesser, lesser, lesser, lesser, final}));
    // Covers the gaps between the five lesser hits; the loop stops before the last entry, so the
    // gap to the final hit is left open. More than 0.15 s means at least five frames, since four
    // make 0.133 s.
    for (size_t i = 1; i + 1 < times.size(); ++i) EXPECT_GT(times[i] - times[i - 1], 0.15f);
    // The counter holds the lesser hits; the final hit does not raise it to 6.
    EXPECT_EQ(beam->hitTime, 5);
    EXPECT_TRUE(beam->isEndSkill);
    EXPECT_EQ(player->stateID(), StateID::IdleStateID);  // the final hit ends the ultimate
    EXPECT_FALSE(beam->gameObject()->activeSelf());      // and its exit took the beam back
}

// Brings two beams into a push contest and keeps a pointer to each, so that tests can compare
// lengths and speeds from both sides. Clash has to succeed before the pointers are used, so each
// test asserts on it first.
class ClashTest : public UltimateTest {
protected:
    /// Both fighters fire their beams at each other; true once both states hold a clash.
    bool Clash() {
        Fight("Rendo", "Rendo");
        player->SetKI(player->maxKI);
        npc->SetKI(npc->maxKI);
        player->ChangeState(player->ultimateMoveState.get());
        npc->ChangeState(npc->ultimateMoveState.get());
        for (int i = 0; i < 90; ++i) {
            Step(1);
            if (player->ultimateMoveState->hitUltimateMove && npc->ultimateMoveState->hitUltimateMove) {
                // The search gives no hint of whose beam comes first, so they are told apart by
                // owner; the conditional picks which pointer receives the beam.
                for (Zorvane* z : Live<Zorvane>()) (z->GetOwner() == player ? mine : theirs) = z;
                return mine != nullptr && theirs != nullptr;
            }
        }
        return false;
    }
    Zorvane* mine = nullptr;
    Zorvane* theirs = nullptr;
};

TEST_F(ClashTest, EqualSpeedsHoldBothLengthsAndTheClashNeverTimesOut) {
    ASSERT_TRUE(Clash());
    // The NPC pushes on its own, so its push is set to zero here, while the player simply gets no
    // taps.
    npc->ultimateMoveState->stateData.pushSpeed = 0.0f;  // nobody pushes
    Step(2);
    // Lengths are taken once the speeds are equal. From here each beam must stay the same length
    // for 5 s, and neither ultimate may end.
    float a = mine->currentDistance, b = theirs->currentDistance;
    Step(150);  // well past endTime
    EXPECT_EQ(player->stateID(), StateID::UltimateMoveStateID);
    EXPECT_EQ(npc->stateID(), StateID::UltimateMoveStateID);
    EXPECT_NEAR(mine->currentDistance, a, 1e-3f);
    EXPECT_NEAR(theirs->currentDistance, b, 1e-3f);
    EXPECT_TRUE(mine->canHitOp && theirs->canHitOp);
}

TEST_F(ClashTest, PlayerTapsPushTheMeetingPointTowardsTheOpponent) {
    ASSERT_TRUE(Clash());
    npc->ultimateMoveState->stateData.pushSpeed = 0.0f;
    float a = mine->currentDistance;
    // Counted from here, as the battle may already have logged pushes before the taps.
    const int pushes = BattleContext::Current().events.Count(BattleEventKind::Push);
    for (int i = 0; i < 3; ++i) {
        // Each tap is a pressed frame followed by a released one. Without the release the button
        // would stay down, and three presses would not be three separate taps.
        Controls().PressBotButton(InputButton::SCREEN_TAB);
        Step(1);
        Controls().ReleaseBot();
        Step(1);
    }
    float push = player->ultimateMoveState->stateData.pushSpeed;
    // Taps add up in the beam's speed: with a base of 100 and a push of 10, three taps give 130.
    EXPECT_FLOAT_EQ(mine->currentSpeed, mine->moveSpeed + 3 * push);
    EXPECT_EQ(BattleContext::Current().events.Count(BattleEventKind::Push) - pushes, 3);  // each tap reported once
    // Over one second the extra speed moves the meeting point by about three pushes, 30 units for
    // a push of 10; the check asks for 90 percent of that, here 27.
    Step(30);
    EXPECT_GT(mine->currentDistance, a + 3 * push * 0.9f);
}

TEST_F(ClashTest, PlayerWhoDoesNotTapLosesTakesTheLoseHitAndIsThenStruck) {
    ASSERT_TRUE(Clash());
    int hp = player->HP();
    // The damage for losing is read from the loser's own hit data, not from the winner's.
    int lose = Dame(player, HitDataIndexName::ULTIMATE_MOVE_LOSE);
    bool lost = false;
    for (int i = 0; i < 600 && !lost; ++i) {
        Step(1);
        lost = player->stateID() != StateID::UltimateMoveStateID;
    }
    ASSERT_TRUE(lost);
    // Read on the very frame the player leaves the ultimate, before the winning beam can add its
    // own damage, hence the exact match.
    EXPECT_EQ(hp - player->HP(), lose);
    EXPECT_FALSE(mine->gameObject()->activeSelf());  // the losing beam was taken back
    for (int i = 0; i < 300 && npc->stateID() == StateID::UltimateMoveStateID; ++i) Step(1);
    EXPECT_EQ(npc->stateID(), StateID::IdleStateID);
    EXPECT_TRUE(theirs->isEndSkill);  // the winner ran on and dealt its final hit
    // Strictly below what the lose hit left, so the winning beam must have hurt the player as
    // well.
    EXPECT_LT(player->HP(), hp - lose);
}

TEST_F(UltimateTest, BeamsPassThroughEachOtherWhenOneFighterIsOutOfTheOthersLine) {
    Fight("Rendo", "Jexa");
    // Fired along the player's real aim from his spawn point, so this beam does reach the NPC. The
    // other one rises at x = 30, between the fighters, and has no target in its line.
    auto* mine =
        Launch<Zorvane>(player, "Effects/Beam", player->CalculatorSpawnPosition({20, 3, 0}),
                        std::atan2(player->GetAtkDirection().y, player->GetAtkDirection().x) * engine::kRad2Deg);
    auto* theirs = Launch<Zorvane>(npc, "Effects/Beam", {30, -80, 0}, 90.0f);  // crosses, aimed at the sky
    ASSERT_TRUE(mine && theirs);
    int hp = npc->HP();
    Step(40);
    // Each beam has looked at the other, yet neither is held in a clash. The player's beam runs on
    // through the crossing and still hits the NPC.
    EXPECT_TRUE(mine->isCheckHitKiBeam);
    EXPECT_TRUE(theirs->isCheckHitKiBeam);
    EXPECT_FALSE(mine->canHitOp);
    EXPECT_FALSE(theirs->canHitOp);
    EXPECT_GT(mine->hitTime, 0);
    EXPECT_LT(npc->HP(), hp);
}

// ---- the orb ----

TEST_F(UltimateTest, OrbGrindsAtAFifthOfItsSpeedThenFliesOnAtFullSpeed) {
    Fight("Thessa", "Jexa");
    player->SetKI(player->maxKI);
    player->ChangeState(player->ultimateMoveState.get());
    Step(1);
    std::vector<PowerOrb*> orbs = Live<PowerOrb>();
    ASSERT_EQ(orbs.size(), 1u);
    PowerOrb* orb = orbs[0];
    // During the charge the orb has to hang exactly where it was spawned; ten frames later the
    // position is compared without tolerance.
    Vector3 held = orb->transform()->position();
    Step(10);
    EXPECT_FALSE(orb->isStartMove);
    EXPECT_EQ(orb->transform()->position(), held);
    int slowFrames = 0, hp = npc->HP();
    for (int i = 0; i < 300 && !orb->isEndSkill; ++i) {
        Step(1);
        // Looks at the frames between the first and the fifth lesser hit. At 0 the orb has not
        // touched yet, and at 5 it is about to finish, so neither count is tied to the slow speed.
        if (orb->hitTime > 0 && orb->hitTime < 5) {
            slowFrames += 1;
            EXPECT_FLOAT_EQ(orb->currentSpeed, orb->moveSpeed / 5.0f);
        }
    }
    ASSERT_TRUE(orb->isEndSkill);
    EXPECT_GT(slowFrames, 0);
    EXPECT_EQ(orb->hitTime, 5);
    // All damage comes from these six hits: with 10 for a lesser hit and 50 for the final one, 100
    // in total.
    EXPECT_EQ(hp - npc->HP(),
              5 * Dame(player, HitDataIndexName::ULTIMATE_MOVE_1) + Dame(player, HitDataIndexName::ULTIMATE_MOVE_0));
    EXPECT_FLOAT_EQ(orb->currentSpeed, orb->moveSpeed);
    Vector3 p = orb->transform()->position();
    Step(3);
    // Measured from real movement, not just from the speed field: three frames at 300 units a
    // second cover 30 units.
    EXPECT_NEAR((orb->transform()->position() - p).Magnitude(), 3 * orb->moveSpeed * kDt, 0.05f);
}

struct EdgeCase {
    // Ten units inside the side it heads for, so it crosses within a few frames.
    Vector3 start;
    float degrees;
};

class OrbEdgeTest : public UltimateTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(OrbEdgeTest, OrbEndsOneSecondAfterLeavingTheSquare) {
    Fight("Thessa", "Jexa");
    auto* orb = Launch<PowerOrb>(player, "Effects/Orb", GetParam().start, GetParam().degrees);
    ASSERT_NE(orb, nullptr);
    // The square reaches 2000 units from the origin on both axes, far beyond the map the fighters
    // stand in.
    auto outside = [&] {
        Vector3 p = orb->transform()->position();
        return std::fabs(p.x) > 2000.0f || std::fabs(p.y) > 2000.0f;
    };
    int frames = 0;
    while (!outside() && frames < 60) {
        Step(1);
        ++frames;
    }
    ASSERT_TRUE(outside());
    EXPECT_TRUE(orb->isLeaving);
    // The loop above stops on the first frame outside, so the wait starts there. 26 frames and
    // then 32 frames enclose the one second from both sides.
    Step(26);  // 0.87 s
    EXPECT_TRUE(orb->gameObject()->activeSelf());
    Step(6);  // 1.07 s
    EXPECT_FALSE(orb->gameObject()->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Sides, OrbEdgeTest,
                         ::testing::Values(EdgeCase{{1990, 100, 0}, 0.0f}, EdgeCase{{-1990, 100, 0}, 180.0f},
                                           EdgeCase{{0, 1990, 0}, 90.0f}));

// ---- volley and ring ----

TEST_F(UltimateTest, VolleyReleasesAtTimeCreatePlusEqualStepsTheLastAtEndTime) {
    Fight("Jexa", "Rendo", 550.0f);
    // With the NPC's body off, no blast can hit it and cut the volley short.
    npc->bodyTrans->gameObject()->GetComponent<engine::BoxCollider2D>()->SetEnabled(false);
    // A reference into the state, so the values have to be written before the ultimate is entered.
    // Five shots between 1 s and 3 s leave four equal steps of (3 - 1) / 4 = 0.5 s.
    auto& s = player->ultimateMoveState->stateDataS2;
    s.numProjectile = 5;
    s.projectile.timeCreate = 1.0f;
    s.endTime = 3.0f;
    player->SetKI(player->maxKI);
    player->ChangeState(player->ultimateMoveState.get());
    std::vector<float> released;
    bool endedWithLast = false;
    for (int i = 0; i < 120 && player->stateID() == StateID::UltimateMoveStateID; ++i) {
        // Time and count are read before the step, which ties a release to the time its frame
        // began with.
        float t = player->ultimateMoveState->_runStateTime;
        int before = player->ultimateMoveState->mNumSpawnedProjectile;
        Step(1);
        if (player->ultimateMoveState->mNumSpawnedProjectile > before) {
            released.push_back(t);
            // Overwritten at each release, so in the end it tells whether the last shot and the
            // end of the state fell in the same frame.
            endedWithLast = player->stateID() != StateID::UltimateMoveStateID;
        }
    }
    ASSERT_EQ(released.size(), 5u);
    const float due[] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
    for (size_t k = 0; k < 5; ++k) {
        // A shot leaves on the first frame whose time is past its due time: the one due at 1.5 s
        // shows a time above 1.5 and at most about 1.533.
        EXPECT_GT(released[k], due[k]) << k;
        EXPECT_LE(released[k], due[k] + kDt + 1e-4f) << k;
    }
    EXPECT_TRUE(endedWithLast);
    for (KiBlast* b : Live<KiBlast>()) EXPECT_EQ(b->hitData.index, HitDataIndexName::ULTIMATE_MOVE_0);
}

TEST_F(UltimateTest, RingOfEightIsSpacedFortyFiveDegreesFiveUnitsOutStartingAtTheOpponent) {
    Fight("Gorran", "Jexa", 400.0f);
    auto& s = player->ultimateMoveState->stateDataS3;
    s.numProjectile = 8;
    player->SetKI(player->maxKI);
    // A leftover count, which must be back at 0 by the time the ring appears, or old hits would
    // count against the new ring.
    player->S3UltimateHitCounter = 7;
    player->ChangeState(player->ultimateMoveState.get());
    Vector3 aim = player->GetAtkDirection();
    // Angle from the player to the opponent, where slot 0 of the ring has to lie.
    float base = std::atan2(aim.y, aim.x) * engine::kRad2Deg;
    while (!player->ultimateMoveState->isSpawnProjectile) Step(1);
    EXPECT_EQ(player->S3UltimateHitCounter, 0);
    Vector3 origin = player->CalculatorSpawnPosition({0, 0, 0});
    std::vector<KiBlast*> ring;
    for (KiBlast* b : Live<KiBlast>())
        if (b->IsS3Skill) ring.push_back(b);
    ASSERT_EQ(ring.size(), 8u);
    std::vector<bool> seen(8, false);
    for (KiBlast* b : ring) {
        Vector3 d = b->transform()->position() - origin;
        EXPECT_NEAR(d.Magnitude(), 5.0f, 0.01f);
        float rel = std::atan2(d.y, d.x) * engine::kRad2Deg - base;
        // Folds the angle into -180..180 and counts it in slots of 45 degrees. At 315 degrees past
        // the base this gives -45 and so -1, which the mask below turns into slot 7.
        float steps = std::remainder(rel, 360.0f) / 45.0f;
        int k = static_cast<int>(std::lround(steps)) & 7;
        EXPECT_NEAR(steps, std::round(steps), 1e-3f);
        // Each blast also has to point outwards along its own slot; the remainder makes angles
        // that differ by a full turn equal.
        EXPECT_NEAR(std::remainder(b->transform()->eulerZ() - (base + 45.0f * static_cast<float>(k)), 360.0f), 0.0f,
                    0.01f);
        seen[static_cast<size_t>(k)] = true;
        EXPECT_EQ(b->hitData.index, HitDataIndexName::ULTIMATE_MOVE_0);
    }
    // Eight blasts in eight different slots: two sharing a slot would leave another one empty.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 8);
}

TEST_F(UltimateTest, RingDealsAtMostTwoHitsAndTheCounterClearsOnExit) {
    Fight("Gorran", "Jexa", 100.0f);
    player->ultimateMoveState->stateDataS3.numProjectile = 8;
    player->SetKI(player->maxKI);
    player->ChangeState(player->ultimateMoveState.get());
    while (!player->ultimateMoveState->isSpawnProjectile) Step(1);
    std::vector<KiBlast*> ring;
    for (KiBlast* b : Live<KiBlast>())
        if (b->IsS3Skill) ring.push_back(b);
    ASSERT_EQ(ring.size(), 8u);
    // Four of the ring lined up on the opponent, arriving together.
    int hp = npc->HP();
    for (int i = 0; i < 4; ++i) {
        // At x = 40, 39.5, 39 and 38.5, all flying right towards the NPC at x = 100, so they land
        // nearly at once.
        ring[static_cast<size_t>(i)]->transform()->SetPosition({40.0f - 0.5f * static_cast<float>(i), 45, 0});
        ring[static_cast<size_t>(i)]->transform()->SetEulerZ(0.0f);
    }
    // The other four are removed, so any damage has to come from the blasts lined up above.
    for (size_t i = 4; i < ring.size(); ++i) ring[i]->GetDestroy();
    Step(12);
    // The counter goes on past the hits that hurt: four contacts are counted, but with a hit worth
    // 50 the NPC loses 100 and not 200.
    EXPECT_EQ(player->S3UltimateHitCounter, 4);
    EXPECT_EQ(hp - npc->HP(), 2 * Dame(player, HitDataIndexName::ULTIMATE_MOVE_0));
    for (int i = 0; i < 60 && player->stateID() == StateID::UltimateMoveStateID; ++i) Step(1);
    EXPECT_NE(player->stateID(), StateID::UltimateMoveStateID);
    EXPECT_EQ(player->S3UltimateHitCounter, 0);
}

// ---- the needle beam ----

TEST_F(UltimateTest, FingerBeamGrowsEveryFrameAndReturnsAfterItsLife) {
    Fight("Rendo", "Jexa");
    auto* needle = Launch<FingerBeam>(player, "Effects/FingerBeam", {0, 60, 0}, 0.0f);
    ASSERT_NE(needle, nullptr);
    float d0 = needle->currentDistance;
    Step(3);
    // Growth follows the time step: at 300 units a second, three frames add 30 units.
    EXPECT_NEAR(needle->currentDistance, d0 + 3 * needle->moveSpeed * kDt, 0.01f);
    // The collider is as wide as the beam is long, so what it can hit keeps up with the growth.
    EXPECT_NEAR(needle->boxCollider2D->size().x, needle->currentDistance, 1e-4f);
    // Fifteen frames in all, half a second, by which time the beam has to be gone.
    Step(12);
    EXPECT_FALSE(needle->gameObject()->activeSelf());
}

// ---- the NPC side ----

TEST_F(UltimateTest, NpcBeamAlertsThePlayerSideOnceAndEndsItsAiTask) {
    player = MakePlayer(Levels("Jexa", 1), {-100, 25, 0});
    npc = MakeNpc(Levels("Rendo", 1), {150, 25, 0}, true);
    Start(player, npc);
    Step(1);
    npc->SetKI(npc->maxKI);
    // Set by hand, since the ultimate is entered directly here. Without a task to begin with,
    // finding None at the end would prove nothing about the exit clearing it.
    npc->aiControl->ChangeTask(TaskIndex::WantToUltimateMove);
    npc->ChangeState(npc->ultimateMoveState.get());
    int hp = player->HP();
    for (int i = 0; i < 150 && npc->stateID() == StateID::UltimateMoveStateID; ++i) Step(1);
    EXPECT_NE(npc->stateID(), StateID::UltimateMoveStateID);
    EXPECT_EQ(npc->aiControl->currentTask, TaskIndex::None);
    EXPECT_LT(player->HP(), hp);
}

}  // namespace
}  // namespace kestrix::test

namespace kestrix::test {
namespace {

// The orb's final hit reports to the ultimate entry that launched it; once that
// entry is over (here: the ultimate entered afresh) the report goes nowhere.
class OrbReportTest : public UltimateTest, public ::testing::WithParamInterface<bool> {};

// Runs the same launch twice over: once with the first entry still going, once with the ultimate
// entered again before the final hit.
TEST_P(OrbReportTest, FinalReportReachesOnlyTheLaunchingEntry) {
    const bool reentered = GetParam();
    Fight("Thessa", "Jexa");
    player->SetKI(player->maxKI);
    player->ChangeState(player->ultimateMoveState.get());
    Step(1);
    std::vector<PowerOrb*> orbs = Live<PowerOrb>();
    ASSERT_EQ(orbs.size(), 1u);
    PowerOrb* orb = orbs[0];
    // Held as a clash holds it, the move outlasts the orb's grind instead of timing out.
    player->ultimateMoveState->hitUltimateMove = true;
    for (int i = 0; i < 300 && orb->hitTime < 5; ++i) Step(1);
    ASSERT_EQ(orb->hitTime, 5);
    ASSERT_EQ(player->stateID(), StateID::UltimateMoveStateID);
    if (reentered) {
        // The second entry has to be paid for as well, and the first one used up KI.
        player->SetKI(player->maxKI);
        player->ChangeState(player->ultimateMoveState.get());
        // The new entry is held too. Otherwise it might time out before the old orb's final hit,
        // and its end would look like a report that had arrived.
        player->ultimateMoveState->hitUltimateMove = true;
    }
    // Still the first entry's orb, even if the new entry has launched one of its own.
    for (int i = 0; i < 100 && !orb->isEndSkill; ++i) Step(1);
    ASSERT_TRUE(orb->isEndSkill);
    // Landed, the report ends the move (idle); dropped, the new entry runs on.
    EXPECT_EQ(player->stateID() == StateID::UltimateMoveStateID, reentered);
}

INSTANTIATE_TEST_SUITE_P(Entries, OrbReportTest, ::testing::Bool());

}  // namespace
}  // namespace kestrix::test
