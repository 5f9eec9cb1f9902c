/*
 * Plays beams in a stepped world and reads back the vertices their renderers submit, so the checks
 * concern what is drawn as well as the beam's state. Fight must come first in a test, because it
 * creates the two fighters that own the beams. One test fires a single beam directly; the other
 * two put both fighters into their ultimate move and step until the hit flag says the beams have
 * met. All of them share one draw list, which holds the result of the latest Submit.
 */
#include "game/fighters/FighterFixture.h"

#include <cmath>
#include <vector>

#include "combat/SpecialSkills.h"
#include "effects/EffectRenderer.h"
#include "effects/FighterEffectSpam.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/DrawList.h"
#include "game/effects/EffectDrawFixture.h"

namespace kestrix::test {
namespace {

class BeamDrawTest : public FighterFixture {
protected:
    // Both sides use the same form and stand 250 units apart, from x -100 to x 150. The one step
    // after Start lets the fight run a frame before a test acts on it.
    void Fight() {
        player = MakePlayer(Levels("Rendo", 1), {-100, 25, 0});
        npc = MakeNpc(Levels("Rendo", 1), {150, 25, 0});
        Start(player, npc);
        Step(1);
    }
    // Position and angle are set before StartSkill, so the skill starts from the final placement.
    // The result is null when the prefab gives no object or the object has no Zorvane, so callers
    // must check it.
    Zorvane* Fire(BaseCharacter* owner, engine::Vector3 at, float degrees) {
        engine::GameObject* go = owner->effectSpam->SpawnPrefab("Effects/Beam");
        if (go == nullptr) return nullptr;
        go->transform()->SetPosition(at);
        go->transform()->SetEulerZ(degrees);
        auto* beam = go->GetComponent<Zorvane>();
        if (beam != nullptr) beam->StartSkill(owner);
        return beam;
    }
    static EffectRenderer* Piece(engine::Transform* piece) {
        return piece->gameObject()->GetComponent<EffectRenderer>();
    }
    PlayerControl* player = nullptr;
    NpcControl* npc = nullptr;
    // Read items and vertices, or copy them, before the next Submit replaces them.
    engine::DrawList list{engine::DrawSpace::World};
};

TEST_F(BeamDrawTest, MiddleRepeatsAlongTheBeamWhileTheCapsKeepTheirSize) {
    Fight();
    // With both body colliders off, the beam cannot be stopped by a fighter's body while its
    // growth is measured.
    for (BaseCharacter* c : {static_cast<BaseCharacter*>(player), static_cast<BaseCharacter*>(npc)})
        c->bodyTrans->gameObject()->GetComponent<engine::BoxCollider2D>()->SetEnabled(false);
    Zorvane* beam = Fire(player, {-80, 60, 0}, 0.0f);
    ASSERT_NE(beam, nullptr);
    EffectRenderer* start = Piece(beam->startPoint);
    EffectRenderer* middle = Piece(beam->midPoint);
    EffectRenderer* end = Piece(beam->endPoint);
    ASSERT_TRUE(start && middle && end);
    const float tile = middle->design()->size.x;  // world units of one repeat at this beam's scale

    float lastLength = 0.0f;
    size_t lastQuads = 0;
    Drawn firstStart, firstEnd;
    for (int round = 0; round < 3; ++round) {
        Step(8);
        Drawn s = Submit(start, list);
        Drawn e = Submit(end, list);
        // The middle is submitted last because the loop below walks the list and must find only
        // the middle's quads in it.
        Drawn m = Submit(middle, list);
        // Every quad of the middle is at most one repeat long: the picture repeats, it never stretches.
        size_t quads = 0;
        for (const engine::DrawItem& item : list.items()) {
            // Vertices come in groups of four, and the condition skips an incomplete group. The
            // beam lies at 0 degrees, so the x distance between a quad's first two corners is its
            // length along the beam.
            for (uint32_t q = 0; q + 3 < item.vertexCount; q += 4) {
                const engine::Vertex* v = &list.vertices()[item.firstVertex + q];
                float w = std::fabs(v[1].position.x - v[0].position.x);
                EXPECT_LE(w, tile + 1e-3f);
                ++quads;
            }
        }
        // The middle fills what the two caps leave. With a distance of 100, caps of 10 each and a
        // tile of 20, it would be 80 long and show 4 tiles.
        const float expected = beam->currentDistance - beam->startSprWidth - beam->endSprWidth;
        EXPECT_NEAR(m.width(), expected, 1.0f);
        EXPECT_NEAR(middle->middleTiles(), expected / tile, 0.15f);
        EXPECT_GT(m.width(), lastLength);
        EXPECT_GT(quads, lastQuads);
        lastLength = m.width();
        lastQuads = quads;
        // The first round supplies the cap widths that the later, longer rounds are compared with.
        if (round == 0) {
            firstStart = s;
            firstEnd = e;
        } else {
            EXPECT_NEAR(s.width(), firstStart.width(), 1e-3f);  // the caps do not grow with the beam
            EXPECT_NEAR(e.width(), firstEnd.width(), 1e-3f);
        }
    }
    // The head cap's picture (its first item) ends where the beam does.
    Submit(end, list);
    ASSERT_FALSE(list.items().empty());
    const engine::DrawItem& cap = list.items()[0];
    float capRight = -1e9f;
    for (uint32_t k = 0; k < cap.vertexCount; ++k)
        capRight = std::max(capRight, list.vertices()[cap.firstVertex + k].position.x);
    EXPECT_NEAR(capRight, beam->endPoint->position().x, 0.5f);
}

TEST_F(BeamDrawTest, ClashingBeamsSparkWhereTheyMeetAndOnlyThen) {
    Fight();
    player->SetKI(player->maxKI);
    npc->SetKI(npc->maxKI);
    EffectRenderer* mineFx = nullptr;
    Zorvane* mine = nullptr;
    player->ChangeState(player->ultimateMoveState.get());
    npc->ChangeState(npc->ultimateMoveState.get());
    bool sparkedBefore = false;
    Drawn lone;
    for (int i = 0; i < 90; ++i) {
        Step(1);
        // The beam does not exist when the state is entered, so the world is searched after each
        // step until one owned by the player turns up. Its renderer is looked up once, at that
        // moment.
        if (mine == nullptr) {
            std::vector<Zorvane*> live;
            world->FindObjectsOfType(live);
            for (Zorvane* z : live) {
                if (z->GetOwner() == player) mine = z;
            }
            if (mine != nullptr) mineFx = mine->GetComponent<EffectRenderer>();
        }
        // Leaving before the sampling below keeps the frame of the hit out of it: sparkedBefore
        // covers only frames before the clash, and lone ends as the last such frame.
        if (player->ultimateMoveState->hitUltimateMove) break;
        if (mineFx != nullptr) {
            sparkedBefore = sparkedBefore || mineFx->clashShowing();
            lone = Submit(mineFx, list);
        }
    }
    ASSERT_NE(mineFx, nullptr);
    ASSERT_TRUE(player->ultimateMoveState->hitUltimateMove);
    EXPECT_FALSE(sparkedBefore);  // a beam on its own shows no clash
    Step(2);
    EXPECT_TRUE(mineFx->clashShowing());
    Drawn clash = Submit(mineFx, list);
    const float head = mine->endPoint->position().x;
    ASSERT_GT(clash.vertices, 0u);
    // The drawn extent must straddle the head. A burst lying wholly on one side would fail one of
    // these two checks.
    EXPECT_LT(clash.minX, head);  // the burst is centred on the meeting point
    EXPECT_GT(clash.maxX, head);
    EXPECT_GT(clash.vertices, lone.vertices + 40);  // the burst comes on top of the beam's own spray
}

TEST_F(BeamDrawTest, TheClashShowsWhoIsWinningAndKeepsLookAlikeBeamsApart) {
    Fight();  // Rendo against Rendo: one ki colour on both sides
    player->SetKI(player->maxKI);
    npc->SetKI(npc->maxKI);
    player->ChangeState(player->ultimateMoveState.get());
    npc->ChangeState(npc->ultimateMoveState.get());
    Zorvane *mine = nullptr, *theirs = nullptr;
    for (int i = 0; i < 90 && !player->ultimateMoveState->hitUltimateMove; ++i) {
        Step(1);
        std::vector<Zorvane*> live;
        world->FindObjectsOfType(live);
        // The conditional picks which pointer is assigned, so one pass sorts the live beams by
        // owner. Both fighters use the same form, which leaves the owner as the way to tell the
        // beams apart.
        for (Zorvane* z : live) (z->GetOwner() == player ? mine : theirs) = z;
    }
    ASSERT_TRUE(mine && theirs);
    ASSERT_TRUE(player->ultimateMoveState->hitUltimateMove);
    Step(2);
    EffectRenderer* mineFx = mine->GetComponent<EffectRenderer>();
    EffectRenderer* theirFx = theirs->GetComponent<EffectRenderer>();
    ASSERT_TRUE(mineFx->clashShowing() && theirFx->clashShowing());

    // The player pushes far harder: the meeting point walks towards the opponent and the
    // sparks drawn there walk with it.
    for (int k = 0; k < 2; ++k) mine->OwnerPushSpeed(player->ultimateMoveState->stateData.pushSpeed * 4.0f);
    float lastHead = mine->endPoint->position().x;
    for (int round = 0; round < 3; ++round) {
        Step(3);
        const float head = mine->endPoint->position().x;
        // The head has to advance by more than one unit in every three steps, so a meeting point
        // that stalls or slides back fails.
        EXPECT_GT(head, lastHead + 1.0f);
        lastHead = head;
        Drawn sparks = Submit(mineFx, list);
        // The middle of the drawn extent stands for the centre of the sparks. An extent from 90 to
        // 114 gives 102, which passes with the head at 95.
        EXPECT_NEAR((sparks.minX + sparks.maxX) * 0.5f, head, 12.0f);
    }
    ASSERT_TRUE(mineFx->clashShowing());
    EXPECT_GT(mineFx->clashLead(), 0.0f);
    // The lead is signed and mirrored: 0.3 on one side means -0.3 on the other.
    EXPECT_FLOAT_EQ(theirFx->clashLead(), -mineFx->clashLead());

    // The stronger beam is drawn thicker; one of two look-alike beams turns its colour aside.
    Drawn myMiddle = Submit(Piece(mine->midPoint), list);
    // The colour is copied by value here because the next Submit refills the list it is read from.
    const engine::Color32 myRim = list.vertices()[list.items()[0].firstVertex].color;
    Drawn theirMiddle = Submit(Piece(theirs->midPoint), list);
    const engine::Color32 theirRim = list.vertices()[list.items()[0].firstVertex].color;
    EXPECT_GT(myMiddle.height(), theirMiddle.height() * 1.3f);
    const engine::Color ki = player->KiColor();
    // Bytes are scaled to the 0 to 1 range of the ki colour; the tolerance of 0.02 is about five
    // byte steps.
    EXPECT_NEAR(myRim.b / 255.0f, ki.b, 0.02f);  // the player's beam keeps its ki colour
    EXPECT_NEAR(myRim.r / 255.0f, ki.r, 0.02f);
    // Takes the largest difference over the three channels. Rims of (10, 200, 250) and (10, 120,
    // 250) would be 80 apart and pass.
    const int apart =
        std::max({std::abs(myRim.r - theirRim.r), std::abs(myRim.g - theirRim.g), std::abs(myRim.b - theirRim.b)});
    EXPECT_GT(apart, 60);

    // Beams that look nothing alike keep their own colours.
    EXPECT_EQ(theirFx->ClashRim(engine::Color{1, 0.2f, 0.2f, 1}), (engine::Color{1, 0.2f, 0.2f, 1}));
}

}  // namespace
}  // namespace kestrix::test
