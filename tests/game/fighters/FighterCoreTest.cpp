/*
 * Builds fighters from character records in the fixture's map and checks their states, movement,
 * HP and ki, then their animator, sounds and on-screen gauge. Game mode, difficulty and boosters
 * live in the shared GameManager and DataManager; MakePlayer and MakeNpc resolve the battle rules
 * from them before InitFighter, so a test sets them first. Start then links two fighters as
 * opponents and puts them in idle, and Step advances the world so that held input takes effect.
 * Tests that build fighters for each case destroy them at the end of the pass.
 */
#include "game/fighters/FighterFixture.h"

#include "engine/core/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/physics/BoxCollider2D.h"
#include "fighters/AudioHandle.h"
#include "fighters/FighterAnimator.h"
#include "fighters/FighterMoveController2D.h"
#include "ui/Hub.h"
#include "ui/InGameGUI.h"

namespace kestrix::test {
namespace {

using engine::InputAxis;
using engine::InputButton;

class FighterCoreTest : public FighterFixture {
protected:
    // Rendo's first form with a round 1000 HP, so the figures below read plainly.
    std::vector<CharacterInfo> Rendo1000() {
        auto levels = Levels("Rendo", 1);
        levels[0].maxHP = 1000;
        return levels;
    }
};

TEST_F(FighterCoreTest, BuildsFromRecordsAndWaitsInTheNullState) {
    auto levels = Levels("Rendo", 3);
    auto* p = MakePlayer(levels);
    EXPECT_EQ(p->gameObject()->name(), "Player_Rendo_1");
    EXPECT_EQ(p->stateID(), StateID::NullStateID);
    EXPECT_EQ(p->maxHP, levels[0].maxHP);
    EXPECT_EQ(p->HP(), levels[0].maxHP);
    EXPECT_FLOAT_EQ(p->KI(), 50.0f);
    ASSERT_TRUE(p->bodyTrans);
    EXPECT_EQ(p->transform()->GetChild(0), p->bodyTrans.Get());
    EXPECT_EQ(p->bodyTrans->Find("SPRITE")->localScale(), (engine::Vector3{15, 15, 1}));
    EXPECT_EQ(p->audioHandle->sounds.size(), 18u);
    EXPECT_EQ(p->gameObject()->transform()->Find("Player_Rendo_1_sound_0") != nullptr, true);
    ASSERT_NE(p->ultimateMoveState, nullptr);
    EXPECT_EQ(p->ultimateMoveState->kind(), UltimateKind::Standard);
    // Nothing runs before the fight starts.
    Step(5);
    EXPECT_EQ(p->stateID(), StateID::NullStateID);
}

TEST_F(FighterCoreTest, StartFightIdlesFacingTheOpponent) {
    // The player stands to the right of the opponent, the reverse of the fixture's default
    // positions, so it has to turn left: facing is shown by a body x scale of -1.
    auto* p = MakePlayer(Levels("Rendo", 3), {100, 0, 0});
    auto* n = MakeNpc(Levels("Jexa", 2), {-100, 0, 0});
    Start(p, n);
    Step(2);
    EXPECT_EQ(p->stateID(), StateID::IdleStateID);
    EXPECT_EQ(n->stateID(), StateID::IdleStateID);
    EXPECT_EQ(p->animator->CurrentAnimationName(), "idle_3_1");
    EXPECT_FALSE(p->isFacingRight);
    EXPECT_TRUE(n->isFacingRight);
    EXPECT_EQ(p->bodyTrans->localScale().x, -1.0f);
}

TEST_F(FighterCoreTest, StickMovesAtFullSpeedInsideTheMap) {
    auto* p = MakePlayer(Levels("Rendo", 3), {-500, 0, 0});
    auto* n = MakeNpc(Levels("Jexa", 2), {300, 0, 0});
    Start(p, n);
    Controls().SetBotAxis(InputAxis::Horizontal, -0.2f);  // a slight push is a full-speed direction
    Step(60);
    EXPECT_EQ(p->stateID(), StateID::MoveStateID);
    // The map edge stops the body's side, not its centre, so the centre comes to rest half a body
    // width inside x -600.
    float halfWidth = p->BodySize().x / 2;
    EXPECT_NEAR(p->transform()->position().x, map->left + halfWidth, 0.01f);
    // The opponent is at x 300, so a push to the left leads away from it and plays the backward
    // animation.
    EXPECT_EQ(p->animator->CurrentAnimationName(), "Move_Back");
    Controls().SetBotAxis(InputAxis::Horizontal, 0.0f);
    Controls().SetBotAxis(InputAxis::Vertical, 1.0f);
    Step(90);
    EXPECT_NEAR(p->transform()->position().y, map->sky - p->BodySize().y / 2, 0.01f);
    Controls().ReleaseBot();
    Step(2);
    EXPECT_EQ(p->stateID(), StateID::IdleStateID);
}

TEST_F(FighterCoreTest, MovingUpTowardAnOpponentAboveIsFaster) {
    struct Case {
        float opponentY;
        float expectedSpeed;  // moveSpd.y 156, +50 towards the opponent
    };
    // The player starts at y 100. With the opponent at y 300 the climb leads towards it and gives
    // 156 + 50 = 206; with the opponent at y 0 it leads away and stays at 156.
    for (Case c : {Case{300, 206}, Case{0, 156}}) {
        auto* p = MakePlayer(Levels("Rendo", 1), {0, 100, 0});
        auto* n = MakeNpc(Levels("Jexa", 1), {50, c.opponentY, 0});
        Start(p, n);
        Controls().SetBotAxis(InputAxis::Vertical, 1.0f);
        Step(20);
        EXPECT_NEAR(p->moveHandler->velocity.y, c.expectedSpeed, 0.5f) << c.opponentY;
        Controls().ReleaseBot();
        engine::DestroyImmediate(p->gameObject());
        engine::DestroyImmediate(n->gameObject());
        Step(1);
    }
}

TEST_F(FighterCoreTest, HpSetterRefillsInTrainingAndDiesOtherwise) {
    struct Case {
        GameMode mode;
        int hpAfter;
        bool dead;
    };
    // 1000 HP (MEDIUM, no booster); hits to exactly 20 %, below it and below 0.
    for (Case c : {Case{GameMode::TRANING, 1000, false}, Case{GameMode::VERSUS, -50, true}}) {
        // Set before MakePlayer, which resolves the rules from the current mode.
        GameManager::I()->gameMode = c.mode;
        auto* p = MakePlayer(Rendo1000());
        auto* n = MakeNpc(Levels("Jexa", 1));
        Start(p, n);
        p->SetHP(200);
        // 200 is exactly 20 % of 1000: training already refills to 1000 at that mark, while versus
        // keeps the 200.
        EXPECT_EQ(p->HP(), c.mode == GameMode::TRANING ? 1000 : 200);
        p->SetHP(-50);
        // In versus the overshoot is kept, so HP reads -50 and is not clamped to 0.
        EXPECT_EQ(p->HP(), c.hpAfter);
        EXPECT_EQ(p->isDead(), c.dead);
        engine::DestroyImmediate(p->gameObject());
        engine::DestroyImmediate(n->gameObject());
    }
}

TEST_F(FighterCoreTest, DeadFighterRefusesStateChangesUntilReborn) {
    auto* p = MakePlayer(Rendo1000());
    auto* n = MakeNpc(Levels("Jexa", 1));
    Start(p, n);
    p->SetHP(1);
    p->SetHP(0);
    EXPECT_TRUE(p->isDead());
    // A knock-out changes both sides at once: the loser enters its dead state and the linked
    // opponent its win state, with no Step in between.
    EXPECT_EQ(p->currentState, p->deadState.get());
    EXPECT_EQ(n->currentState, n->winState.get());
    EXPECT_FALSE(p->bodyTrans->gameObject()->GetComponent<engine::BoxCollider2D>()->enabled());
    p->ChangeState(p->idleState.get());
    EXPECT_EQ(p->currentState, p->deadState.get());
    // The player is the one knocked out, so the battle does not count as won.
    EXPECT_FALSE(GameManager::I()->isWin);
    // The argument is a share of the maximum: 0.5 of 1000 gives 500 HP. Reborn lifts the refusal
    // of state changes, and StartFight then brings the fighter back to idle.
    p->Reborn(0.5f);
    EXPECT_FALSE(p->isDead());
    EXPECT_EQ(p->HP(), 500);
    p->StartFight();
    EXPECT_EQ(p->stateID(), StateID::IdleStateID);
    EXPECT_TRUE(p->bodyTrans->gameObject()->GetComponent<engine::BoxCollider2D>()->enabled());
}

TEST_F(FighterCoreTest, HpMultipliersAtLoad) {
    struct Case {
        bool player;
        bool boostHp;
        GameDifficult difficulty;
        bool tutorialMatch;
        int expected;  // from a 1000-HP record
    };
    // For the player the booster gives x1.5 and EASY x1.2, so both together make 1000 x 1.5 x 1.2
    // = 1800, and HELL changes nothing. The opponent ignores the booster and EASY but gets x1.2 on
    // HELL; in a tutorial match the same HELL opponent has only 300.
    const Case cases[] = {
        {true, false, GameDifficult::MEDIUM, false, 1000}, {true, true, GameDifficult::MEDIUM, false, 1500},
        {true, true, GameDifficult::EASY, false, 1800},    {true, false, GameDifficult::HELL, false, 1000},
        {false, true, GameDifficult::EASY, false, 1000},   {false, false, GameDifficult::HELL, false, 1200},
        {false, false, GameDifficult::HELL, true, 300},
    };
    for (const Case& c : cases) {
        // Each pass writes all three settings, so nothing carries over from the case before.
        GameManager::I()->BoostHp = c.boostHp;
        GameManager::I()->IsTutorialMatch = c.tutorialMatch;
        DataManager::I()->saveData.gameDifficult = c.difficulty;
        // The casts give both branches one type; the two control classes have no common pointer
        // type that the conditional operator would find by itself.
        BaseCharacter* f = c.player ? static_cast<BaseCharacter*>(MakePlayer(Rendo1000()))
                                    : static_cast<BaseCharacter*>(MakeNpc(Rendo1000()));
        EXPECT_EQ(f->maxHP, c.expected) << c.player << c.boostHp << static_cast<int>(c.difficulty);
        EXPECT_EQ(f->HP(), c.expected);
        engine::DestroyImmediate(f->gameObject());
    }
}

TEST_F(FighterCoreTest, KiStartsHalfOrFullWithTheBoosterForThePlayerOnly) {
    // One flag is shared by both sides, so the opponent built under it must still start at half.
    GameManager::I()->BoostKi = true;
    auto* p = MakePlayer(Rendo1000());
    auto* n = MakeNpc(Rendo1000());
    EXPECT_FLOAT_EQ(p->KI(), 100.0f);
    EXPECT_FLOAT_EQ(n->KI(), 50.0f);
}

TEST_F(FighterCoreTest, SurvivalCarriesHpDoubledByTheBooster) {
    GameManager::I()->gameMode = GameMode::SURVIVAL;
    GameManager::I()->currentHP = 700;
    GameManager::I()->BoostHp = true;
    auto* p = MakePlayer(Rendo1000());
    // The booster acts twice here: the maximum becomes 1000 x 1.5 = 1500, while the HP carried
    // over becomes 700 x 2 = 1400 rather than a full bar.
    EXPECT_EQ(p->maxHP, 1500);
    EXPECT_EQ(p->HP(), 1400);
}

TEST_F(FighterCoreTest, PowerUpKeepsDamageTaken) {
    struct Case {
        GameDifficult difficulty;
        int expectedHp;
    };
    for (Case c : {Case{GameDifficult::MEDIUM, 1200}, Case{GameDifficult::EASY, 1500}}) {
        DataManager::I()->saveData.gameDifficult = c.difficulty;
        auto levels = Levels("Rendo", 2);
        levels[0].maxHP = 1000;
        levels[1].maxHP = 1500;
        auto* p = MakePlayer(levels);
        // Takes 300 damage off the scaled maximum. On MEDIUM that is 700 of 1000, and the next
        // form gives 1500 - 300 = 1200. On EASY it is 900 of 1200, and the next form gives 1500 x
        // 1.2 - 300 = 1500.
        p->SetHP(p->maxHP - 300);
        p->PowerUpLevel();
        EXPECT_EQ(p->currentPowerLevel, 1);
        EXPECT_EQ(p->HP(), c.expectedHp);
        p->PowerUpLevel();  // already at the last level: nothing changes
        EXPECT_EQ(p->currentPowerLevel, 1);
        EXPECT_EQ(p->HP(), c.expectedHp);
        engine::DestroyImmediate(p->gameObject());
    }
}

TEST_F(FighterCoreTest, GetHitDataTakesTheFirstMatchOfTheCurrentLevel) {
    auto levels = Levels("Rendo", 2);
    // A copy with the same index and a marked damage goes to the end of the list; a lookup that
    // took the last match would return 999.
    HitData twin = levels[0].hitDataList[0];
    twin.dame = 999;
    levels[0].hitDataList.push_back(twin);
    levels[1].hitDataList.erase(levels[1].hitDataList.begin());  // level 2 lacks ATK_COMBO_1
    auto* p = MakePlayer(levels);
    ASSERT_NE(p->GetHitData(HitDataIndexName::ATK_COMBO_1), nullptr);
    EXPECT_EQ(p->GetHitData(HitDataIndexName::ATK_COMBO_1)->dame, levels[0].hitDataList[0].dame);
    EXPECT_EQ(p->GetHitData(HitDataIndexName::SUPER_ATK_2), nullptr);
    p->PowerUpLevel();
    // The lookup does not fall back to the form before, although that one still has the entry.
    EXPECT_EQ(p->GetHitData(HitDataIndexName::ATK_COMBO_1), nullptr);
}

TEST_F(FighterCoreTest, UltimateVariantFollowsUltimateCustomCaseSensitively) {
    struct Case {
        const char* custom;
        UltimateKind kind;
    };
    // The lower-case "s1" differs from a known name only in case, and an unmatched name yields
    // Standard rather than an error.
    for (Case c : {Case{"S1", UltimateKind::S1}, Case{"S2", UltimateKind::S2}, Case{"S3", UltimateKind::S3},
                   Case{"s1", UltimateKind::Standard}, Case{"", UltimateKind::Standard}}) {
        EXPECT_EQ(UltimateKindOf(c.custom), c.kind) << c.custom;
    }
}

}  // namespace
}  // namespace kestrix::test

namespace kestrix::test {
namespace {

class AnimatorTest : public FighterFixture {};

TEST_F(AnimatorTest, HitEventDealsTheHitOfTheIndexPlaying) {
    struct Case {
        AnimationIndex::eAnimationIndex index;
        HitDataIndexName hit;
    };
    // Combo hits are numbered one above their animation: ATK_COMBO_0 deals ATK_COMBO_1. The hit
    // has to follow from the index played, because an animation name can be shared by several
    // indices.
    const Case cases[] = {
        {AnimationIndex::ATK_COMBO_0, HitDataIndexName::ATK_COMBO_1},
        {AnimationIndex::ATK_COMBO_1, HitDataIndexName::ATK_COMBO_2},
        {AnimationIndex::ATK_COMBO_3, HitDataIndexName::ATK_COMBO_4},
        {AnimationIndex::SUPER_ATK, HitDataIndexName::SUPER_ATK_1},
        {AnimationIndex::SUPER_ATK_DASH, HitDataIndexName::SUPER_ATK_PUSH},
        {AnimationIndex::TELEPORT_ATK_UP, HitDataIndexName::DASH_ATK},
        {AnimationIndex::TELEPORT_ATK_FORWARD, HitDataIndexName::DASH_ATK},  // shares "Atk_Combo_1"
        {AnimationIndex::COUNTER_PREPARE, HitDataIndexName::COUNTER_ATK},
    };
    auto* p = MakePlayer(Levels("Rendo", 1));
    engine::GameObject* box = p->animator->mAttackCollider.Get();
    ASSERT_NE(box, nullptr);
    for (const Case& c : cases) {
        // Cleared on each pass: two neighbouring cases both expect DASH_ATK, and a leftover value
        // would let the second pass without a hit event.
        p->SetHitDataIndex(HitDataIndexName::NONE);
        p->animator->Play(c.index, "");
        EXPECT_FALSE(box->activeSelf());  // a new animation disarms the box
        p->animator->OnHitEvent();
        EXPECT_EQ(p->currentHitDataIndex, c.hit) << static_cast<int>(c.index);
        EXPECT_TRUE(box->activeSelf());
        // Playing the current name again does not restart it, so idle in between makes the next
        // case a real change of animation.
        p->animator->Play(AnimationIndex::IDLE, "");
    }
}

TEST_F(AnimatorTest, HitEventInAnUnmappedAnimationLogsAndKeepsTheIndex) {
    auto* p = MakePlayer(Levels("Rendo", 1));
    p->SetHitDataIndex(HitDataIndexName::ATK_COMBO_3);
    p->animator->Play(AnimationIndex::CHARGE, "");
    // Opened after Play, so the count covers only what OnHitEvent logs. The box is still armed
    // even though no hit belongs to CHARGE, and the earlier index stays in force.
    engine::LogCapture log;
    p->animator->OnHitEvent();
    EXPECT_EQ(log.Count("CHARGE"), 1u);
    EXPECT_EQ(p->currentHitDataIndex, HitDataIndexName::ATK_COMBO_3);
    EXPECT_TRUE(p->animator->mAttackCollider->activeSelf());
}

TEST_F(AnimatorTest, PlayingTheSameNameDoesNotRestartAndOnlyIdleLoops) {
    auto* p = MakePlayer(Levels("Rendo", 1));
    p->animator->Play(AnimationIndex::ATK_COMBO_0, "");
    // Moves the track time on, so that a restart would show up as a different time below.
    Step(2);
    const auto* entry = p->animator->ActiveSkeleton()->state()->current();
    ASSERT_NE(entry, nullptr);
    // Copied as a number, since the entry itself may change with the next Play.
    float t = entry->trackTime;
    EXPECT_FALSE(entry->loop);
    p->animator->Play(AnimationIndex::ATK_COMBO_0, "");
    EXPECT_EQ(p->animator->ActiveSkeleton()->state()->current()->trackTime, t);
    p->animator->Play(AnimationIndex::IDLE, "");
    EXPECT_TRUE(p->animator->ActiveSkeleton()->state()->current()->loop);
    // An empty custom combo name falls back to the index's default.
    p->animator->Play(AnimationIndex::ATK_COMBO_1, "");
    EXPECT_EQ(p->animator->CurrentAnimationName(), "Atk_Combo_7");
}

TEST_F(AnimatorTest, SoundOffAtTheStartMutesTheWholeBattle) {
    DataManager::I()->SetSoundOn(false);
    auto* p = MakePlayer(Levels("Rendo", 1));
    EXPECT_TRUE(p->audioHandle->isMute);
    EXPECT_TRUE(p->audioHandle->sounds.empty());
    // The setting is read when the fighter is built. Turning it on later brings back no sounds, so
    // the request below leaves the play count at 0.
    DataManager::I()->SetSoundOn(true);
    p->PlaySound(SoundIndex::TELEPORT);
    EXPECT_EQ(p->audioHandle->playCount, 0);
    DataManager::I()->SetSoundOn(true);
}

TEST_F(AnimatorTest, FirstSoundWithAnIndexIsTheOnePlayed) {
    auto levels = Levels("Rendo", 1);
    // Same index, different volume: the volume tells which of the two entries Find returned.
    SoundData twin = levels[0].soundData[0];
    twin.volume = 0.1f;
    levels[0].soundData.push_back(twin);
    auto* p = MakePlayer(levels);
    Sound* s = p->audioHandle->Find(twin.soundIndex);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->soundData.volume, levels[0].soundData[0].volume);
}

}  // namespace
}  // namespace kestrix::test

namespace kestrix::test {
namespace {

class GaugeTest : public FighterFixture {};

TEST_F(GaugeTest, SettersDriveTheSidesGaugeAndALastHitShowsZero) {
    Hub* hub = InGameGUI::I()->p1Hub.Get();
    Hub* other = InGameGUI::I()->p2Hub.Get();
    auto* p = MakePlayer(Levels("Rendo", 1));
    auto* n = MakeNpc(Levels("Jexa", 1));
    Start(p, n);
    // With a maximum of 100, the ki value and its percentage are the same number, which the texts
    // below rely on.
    ASSERT_EQ(p->maxKI, 100.0f);
    p->SetKI(73.9f);
    // The fraction is cut off, not rounded: 73.9 shows as 73%.
    EXPECT_EQ(hub->kiText, "73%");
    EXPECT_NE(other->kiText, "73%");
    p->SetKI(130.0f);  // stored as it is, shown full
    EXPECT_FLOAT_EQ(p->KI(), 130.0f);
    EXPECT_EQ(hub->kiText, "100%");
    p->SetHP(1);
    EXPECT_EQ(hub->lastHp, 1);
    // Goes from 1 to exactly 0. The gauge must receive this value too, although the same call
    // knocks the fighter out.
    p->SetHP(p->HP() - 1);
    EXPECT_TRUE(p->isDead());
    EXPECT_EQ(hub->lastHp, 0);
    EXPECT_EQ(hub->lastMaxHp, p->maxHP);
}

}  // namespace
}  // namespace kestrix::test
