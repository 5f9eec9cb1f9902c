#include "game/fighters/FighterFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "battle/BattleHash.h"
#include "battle/BattleRun.h"
#include "effects/EffectDesign.h"
#include "effects/EffectRenderer.h"
#include "effects/FightStaging.h"
#include "effects/FighterEffectSpam.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/render/DrawList.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/effects/EffectDrawFixture.h"
#include "services/SceneSetup.h"

namespace kestrix::test {
namespace {

using Impact = FightStaging::Impact;

engine::SkeletonAnimation* SkeletonOf(BaseCharacter* f) {
    return f->gameObject()->GetComponentInChildren<engine::SkeletonAnimation>(true);
}

FightStaging* StagingOf(BaseCharacter* f) { return f->GetComponent<FightStaging>(); }

class FightStagingTest : public FighterFixture {
protected:
    void Fight(engine::Vector3 playerAt = {-100, 25, 0}, engine::Vector3 npcAt = {100, 25, 0}) {
        player = MakePlayer(Levels("Rendo", 1), playerAt);
        npc = MakeNpc(Levels("Rendo", 1), npcAt);
        Start(player, npc);
        Step(1);
    }
    /// One of the striker's hit records, as its attack box would deliver it.
    static HitData HitOf(BaseCharacter* striker, HitDataIndexName index) {
        const HitData* h = striker->GetHitData(index);
        EXPECT_NE(h, nullptr) << HitDataIndexNameText(index);
        return h != nullptr ? *h : HitData{};
    }
    PlayerControl* player = nullptr;
    NpcControl* npc = nullptr;
};

TEST_F(FightStagingTest, AStruckBodyFlashesInTheLookOfItsKindOfHitForThatLookSTime) {
    struct Case {
        const char* name;
        HitDataIndexName hit;
        StateID victimIn;  // the state the victim takes the hit in
        Impact expected;
    };
    const Case cases[] = {
        {"combo hit", HitDataIndexName::ATK_COMBO_1, StateID::IdleStateID, Impact::Normal},
        {"strong hit", HitDataIndexName::SUPER_ATK_1, StateID::IdleStateID, Impact::Hard},
        {"guard break", HitDataIndexName::SUPER_ATK_PUSH, StateID::BlockStateID, Impact::Broken},
        {"blocked combo hit", HitDataIndexName::ATK_COMBO_1, StateID::BlockStateID, Impact::Block},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fight();
        if (c.victimIn != StateID::IdleStateID) npc->ChangeState(npc->FindState(c.victimIn));
        ASSERT_EQ(npc->stateID(), c.victimIn);
        const HitData hit = HitOf(player, c.hit);
        npc->OnGetHit(hit, {90, 25, 0});
        FightStaging* staging = StagingOf(npc);
        engine::SkeletonAnimation* body = SkeletonOf(npc);
        EXPECT_EQ(staging->lastImpact(), c.expected);
        const HitFlashLook& look = FightStaging::LookOf(c.expected, npc->effectSpam->hitFlash);
        EXPECT_FLOAT_EQ(body->flashAmount(), look.strength);
        EXPECT_EQ(body->flashColor(), look.color);
        EXPECT_EQ(SkeletonOf(player)->flashAmount(), 0.0f);  // the striker does not light up
        // Lit on every frame within the look's time, then gone.
        int lit = 0;
        while (body->flashAmount() > 0.0f && lit < 60) {
            ++lit;
            Step(1);
        }
        EXPECT_NEAR(lit, look.time * 30.0f, 1.0f);
        engine::DestroyImmediate(player->gameObject());
        engine::DestroyImmediate(npc->gameObject());
    }
}

TEST_F(FightStagingTest, ACounteredStrikerFlashesAsCounteredAndTheCountererDoesNot) {
    Fight({-20, 25, 0}, {20, 25, 0});
    npc->ChangeState(npc->FindState(StateID::CounterStateID));
    ASSERT_TRUE(npc->canCounterAtk);
    const HitData strike = HitOf(player, HitDataIndexName::ATK_COMBO_1);
    ASSERT_TRUE(strike.canCounter);
    npc->OnGetHit(strike, {0, 25, 0});
    EXPECT_EQ(SkeletonOf(npc)->flashAmount(), 0.0f);
    EXPECT_LT(StagingOf(npc)->struckAt(), 0.0);
    EXPECT_EQ(StagingOf(player)->lastImpact(), Impact::Counter);
    EXPECT_FLOAT_EQ(SkeletonOf(player)->flashAmount(), npc->effectSpam->hitFlash.counter.strength);
    // The counterer landed the blow: it is the one drawn in front.
    EXPECT_GE(StagingOf(npc)->strikeAt(), 0.0);
    EXPECT_LT(StagingOf(player)->strikeAt(), 0.0);
}

TEST_F(FightStagingTest, TheAttackerIsDrawnInFrontAndCloseBodiesAreDrawnApart) {
    Fight({-11, 25, 0}, {11, 25, 0});  // as close as a lunge stops (half a body box each side)
    // Before anything happened: the order they were made in (the opponent over the player).
    EXPECT_TRUE(StagingOf(npc)->inFront());
    player->ChangeState(player->FindState(StateID::AtkComboStateID));
    Step(1);
    EXPECT_TRUE(StagingOf(player)->inFront());
    EXPECT_FALSE(StagingOf(npc)->inFront());
    EXPECT_GT(SkeletonOf(player)->sortingOrder(), SkeletonOf(npc)->sortingOrder());

    // Drawn side by side, each pushed away from the other by the same amount; the objects stay.
    const float pa = SkeletonOf(player)->drawOffset().x, pb = SkeletonOf(npc)->drawOffset().x;
    EXPECT_LT(pa, 0.0f);
    EXPECT_FLOAT_EQ(pb, -pa);
    EXPECT_NEAR((11 + pb) - (-11 + pa), FightStaging::kStandGap, 1e-3f);
    EXPECT_FLOAT_EQ(player->transform()->position().x, -11.0f);

    // The one struck last is behind once neither attacks.
    player->ChangeState(player->FindState(StateID::IdleStateID));
    npc->ChangeState(npc->FindState(StateID::IdleStateID));
    player->OnGetHit(HitOf(npc, HitDataIndexName::ATK_COMBO_1), {0, 25, 0});
    player->ChangeState(player->FindState(StateID::IdleStateID));
    Step(1);
    EXPECT_TRUE(StagingOf(npc)->inFront());

    // Apart, or one flying over the other: nothing to push.
    player->transform()->SetPosition({-60, 25, 0});
    Step(1);
    EXPECT_EQ(SkeletonOf(player)->drawOffset().x, 0.0f);
    player->transform()->SetPosition({-11, 120, 0});
    Step(1);
    EXPECT_EQ(SkeletonOf(npc)->drawOffset().x, 0.0f);
}

TEST(FightStagingSeparation, PushesApartUpToTheStandingGapAndFadesWhenBodiesPassThrough) {
    struct Case {
        float gap, push;
    };
    const Case cases[] = {
        {40.0f, 0.0f},
        {FightStaging::kStandGap, 0.0f},
        {22.0f, 5.0f},
        {FightStaging::kPassGap, (FightStaging::kStandGap - FightStaging::kPassGap) * 0.5f},
        {4.0f, (FightStaging::kStandGap - 4.0f) * 0.5f * 0.5f},
        {0.0f, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(FightStaging::SeparationAt(c.gap), c.push) << c.gap;
    EXPECT_FLOAT_EQ(FightStaging::SeparationAt(-22.0f), 5.0f);
}

// ---- sparks ----

class SparkSizeTest : public EffectDrawFixture {
protected:
    /// The widest a spark gets over its life, in world units.
    float Reach(const std::string& path) {
        engine::GameObject* go = Make(path);
        EffectRenderer* fx = RendererOf(go);
        if (fx == nullptr) return 0.0f;
        float widest = 0.0f;
        for (int f = 0; f < 12; ++f) {
            Drawn d = Submit(fx, list);
            widest = std::max({widest, d.width(), d.height()});
            Step(1);
        }
        engine::DestroyImmediate(go);
        return widest;
    }
};

TEST_F(SparkSizeTest, SparksGrowWithTheWeightOfTheHitAndReadAtPhoneSize) {
    CharacterInfo rendo;
    ASSERT_TRUE(engine::LoadRecord("CharacterInfo/Rendo_1", rendo));
    FighterEffectSet set;
    ASSERT_TRUE(engine::LoadRecord("Effects/FighterEffectSet", set));
    auto sparkOf = [&](HitDataIndexName index) {
        for (const HitData& h : rendo.hitDataList) {
            if (h.index == index) return h.hitFx;
        }
        return std::string();
    };
    // In order of weight: what a fighter sees when its strike is blocked, lands, breaks the
    // guard, knocks away, is countered.
    const std::string sparks[] = {set.blockFxPrefab.prefab, sparkOf(HitDataIndexName::ATK_COMBO_1),
                                  sparkOf(HitDataIndexName::SUPER_ATK_PUSH), sparkOf(HitDataIndexName::SUPER_ATK_1),
                                  sparkOf(HitDataIndexName::COUNTER)};
    float last = 0.0f;
    for (const std::string& path : sparks) {
        ASSERT_FALSE(path.empty());
        const float reach = Reach(path);
        EXPECT_GT(reach, last) << path;
        last = reach;
    }
    // The lightest still spans more than half a standing fighter's height: at the zoomed-out
    // view (622 units across 1280 pixels) that is over 60 pixels.
    EXPECT_GE(Reach(set.blockFxPrefab.prefab), 30.0f);
}

// ---- the fight itself ----

constexpr const char* kCombos = R"(
140 Horizontal 1
170 Horizontal 0
172 ATK down
174 ATK up
180 ATK down
182 ATK up
190 ATK down
192 ATK up
200 ATK down
202 ATK up
240 BLOCK down
270 BLOCK up
300 ATK down
302 ATK up
310 ATK down
312 ATK up
)";

/// A scripted fight's state hash on every frame, with the fighters' staging on or removed.
std::vector<uint64_t> PlayFight(bool staged, int& flashes) {
    std::vector<uint64_t> hashes;
    TempDir dir;
    {
        auto world = std::make_unique<engine::World>();
        engine::Services::Configure(dir.Path(), 21);
        RegisterScenes(*world);
        BattleSetup setup;
        setup.mode = GameMode::VERSUS;
        setup.player = 0;
        setup.npc = 1;
        setup.difficulty = GameDifficult::HARD;
        if (!PrepareBattle(setup)) return hashes;
        auto script = engine::InputScript::Parse(kCombos, "combos");
        if (!script) return hashes;
        engine::TouchControls::Get().SetInputScript(*script);
        if (!world->scenes().LoadSceneImmediate(SceneIndex::Battle)) return hashes;
        flashes = 0;
        std::vector<FightStaging*> staging;
        for (int f = 0; f < 700; ++f) {
            world->Step(1.0 / 30.0);
            hashes.push_back(BattleStateHash());
            // The fighters come in with the opening; the bare fight loses its staging as they do.
            staging.clear();  // FindObjectsOfType appends
            world->FindObjectsOfType(staging, true);
            for (FightStaging* s : staging) {
                if (!staged) {
                    engine::DestroyImmediate(s);
                } else if (s->struckAt() == engine::Time::timeAsDouble()) {
                    ++flashes;
                }
            }
        }
        EXPECT_GT(BattleContext::Current().events.Count(BattleEventKind::Hit), 3);
    }
    engine::ResetAllSingletons();
    return hashes;
}

TEST(FightStagingFight, AFightPlaysTheSameWithOrWithoutItsStaging) {
    int flashes = 0, none = 0;
    const std::vector<uint64_t> staged = PlayFight(true, flashes);
    const std::vector<uint64_t> bare = PlayFight(false, none);
    ASSERT_EQ(staged.size(), 700u);
    ASSERT_EQ(bare.size(), staged.size());
    for (size_t i = 0; i < staged.size(); ++i) ASSERT_EQ(staged[i], bare[i]) << "frame " << i + 1;
    EXPECT_GT(flashes, 3);  // the staged fight did light its bodies up
}

}  // namespace
}  // namespace kestrix::test
