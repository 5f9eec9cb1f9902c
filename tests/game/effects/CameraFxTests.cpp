/*
 * Exercises the camera rig that frames two fighters: zoom, following, map edges, close-ups,
 * knock-out slow motion and shakes. The fixture nests the camera under a shake node and that node
 * under the rig, so the view's position combines the rig's movement with the shake's offset. Tests
 * place the fighters, hand them over with SetP, step a number of frames and read the rig, the view
 * or the backdrop's vertices. A step lasts a thirtieth of a second, which is how the frame counts
 * below relate to durations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "battle/MapInfo.h"
#include "effects/CameraFxHandle.h"
#include "effects/CutsceneBackdrop.h"
#include "engine/render/DrawList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "support/WorldFixture.h"

using namespace kestrix;
using engine::Vector3;

namespace {

class CameraFxTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        engine::GameObject* rig = engine::GameObject::Create("CameraRig");
        camera = rig->AddComponent<CameraFxHandle>();
        engine::GameObject* shakeGo = engine::GameObject::Create("CameraShake");
        // The parent chain matters: with the camera attached straight to the rig, a shake would
        // move the middle node and leave the view still.
        shakeGo->transform()->SetParent(rig->transform(), false);
        shake = shakeGo->AddComponent<CameraShake>();
        engine::GameObject* cam = engine::GameObject::Create("Main Camera");
        cam->transform()->SetParent(shakeGo->transform(), false);
        view = cam->AddComponent<engine::Camera>();
        view->SetOrthographicSize(130.0f);
        p1 = engine::GameObject::Create("P1")->transform();
        p2 = engine::GameObject::Create("P2")->transform();
    }
    MapInfo* AddMap(float left, float right) {
        engine::GameObject* go = engine::GameObject::Create("Map");
        go->SetTag("MAP");
        auto* map = go->AddComponent<MapInfo>();
        map->left = left;
        map->right = right;
        map->ground = 0.0f;
        map->sky = 500.0f;
        return map;
    }
    // The orthographic size is half the view's height, so multiplying by the aspect gives half its
    // width: about 231 for a size of 130 at 16:9.
    float HalfWidth() const { return view->orthographicSize() * engine::Camera::aspect(); }

    CameraFxHandle* camera = nullptr;
    CameraShake* shake = nullptr;
    engine::Camera* view = nullptr;
    engine::Transform* p1 = nullptr;
    engine::Transform* p2 = nullptr;
};

TEST_F(CameraFxTest, ZoomsOutWhenFarApartAndBackWhenClose) {
    AddMap(-1000, 1000);
    p1->SetPosition({-100, 25, 0});
    p2->SetPosition({100, 25, 0});
    camera->SetP(p1, p2);
    Step(60);
    // Fighters 200 units apart ask for 175, and at 150 apart the request falls back to 130. The
    // target is compared exactly, while the view approaches it over time and gets a tolerance.
    EXPECT_FLOAT_EQ(camera->targetOrthographicSize, 175.0f);
    EXPECT_NEAR(view->orthographicSize(), 175.0f, 0.5f);
    p2->SetPosition({50, 25, 0});
    Step(60);
    EXPECT_FLOAT_EQ(camera->targetOrthographicSize, 130.0f);
    EXPECT_NEAR(view->orthographicSize(), 130.0f, 0.5f);
}

TEST_F(CameraFxTest, RigMovesAtMostTenUnitsAFrame) {
    AddMap(-2000, 2000);
    p1->SetPosition({600, 25, 0});
    p2->SetPosition({700, 25, 0});
    camera->SetP(p1, p2);
    Vector3 before = camera->transform()->position();
    // The fighters stand hundreds of units away, so the rig has more than ten units to go and one
    // step shows the limit itself.
    Step(1);
    Vector3 after = camera->transform()->position();
    EXPECT_NEAR((after - before).Magnitude(), 10.0f, 1e-3);
}

TEST_F(CameraFxTest, NarrowMapPutsTheRightEdgeTwentyBeyond) {
    MapInfo* map = AddMap(-100, 100);
    p1->SetPosition({-20, 25, 0});
    p2->SetPosition({20, 25, 0});
    camera->SetP(p1, p2);
    Step(120);
    // At the size of 130 the view is wider than this 200 unit map, so both edges cannot be kept.
    // The right edge of the view settles at 100 + 20 = 120.
    EXPECT_NEAR(camera->targetPosition.x + HalfWidth(), map->right + 20.0f, 0.5f);
}

TEST_F(CameraFxTest, ShowOnlyP2FramesTheOpponentAlone) {
    AddMap(-2000, 2000);
    p1->SetPosition({-300, 25, 0});
    p2->SetPosition({150, 200, 0});
    camera->SetP(p1, p2);
    camera->ShowP2();
    Step(120);
    // The fighters are 450 units apart, which would call for a wider view if both were framed.
    // Showing one alone keeps 130 and centres on that fighter's own x and y.
    EXPECT_FLOAT_EQ(camera->targetOrthographicSize, 130.0f);
    EXPECT_NEAR(camera->transform()->position().x, 150.0f, 0.5f);
    EXPECT_NEAR(camera->transform()->position().y, 200.0f, 0.5f);
    camera->ResetShow();
    EXPECT_FALSE(camera->showOnlyP1 || camera->showOnlyP2);
}

TEST_F(CameraFxTest, CloseUpSuspendsFramingAndASecondOneChangesNothing) {
    AddMap(-2000, 2000);
    p1->SetPosition({0, 25, 0});
    p2->SetPosition({100, 25, 0});
    camera->SetP(p1, p2);
    engine::Component* fighter = p1->gameObject()->AddComponent<MapInfo>();  // any component on the fighter
    camera->StartSkillCutscene(fighter);
    // No step has run yet: the close-up places the rig and sets the zoom within the call.
    EXPECT_EQ(camera->transform()->position().y, 60.0f);
    EXPECT_FLOAT_EQ(view->orthographicSize(), 70.0f);
    // Moving the fighter makes a second close-up visible if it took effect. The rig staying at x 0
    // shows that the repeated call was ignored and that ordinary framing is suspended.
    p1->SetPosition({300, 25, 0});
    camera->StartSkillCutscene(fighter);
    Step(5);
    EXPECT_EQ(camera->transform()->position().x, 0.0f);
    camera->EndSkillCutscene();
    Step(1);
    EXPECT_GT(view->orthographicSize(), 70.0f);
    camera->cutscenesOn = false;
    camera->StartSkillCutscene(fighter);
    EXPECT_FALSE(camera->mOnSkillCutscene);
}

TEST_F(CameraFxTest, KnockOutSlowsTimeForOneRealSecondThenRecovers) {
    camera->StartDeadFX(nullptr);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.1f);
    // 29 steps stop just short of one real second. Counted in scaled time at 0.1, that second
    // would last about 300 steps, and the recovery checked below would not have begun.
    Step(29);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.1f);
    Step(8);  // part way through the half-second rise
    EXPECT_GT(engine::Time::timeScale(), 0.1f);
    EXPECT_LT(engine::Time::timeScale(), 1.0f);
    // 47 steps make about 1.57 seconds, just past the one second hold and the half-second rise.
    Step(10);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(CameraFxTest, ShakesReplaceEachOtherAndWaitOutAPause) {
    camera->SetP(p1, p2);
    camera->ShakeNormalWithFlash();
    EXPECT_FLOAT_EQ(shake->shakeAmount, 1.4f);
    EXPECT_FLOAT_EQ(shake->shakeDuration, 0.3f);
    // The weaker shake overwrites both amount and duration; values are neither added nor kept at
    // the larger one.
    camera->ShakeShort();
    EXPECT_FLOAT_EQ(shake->shakeAmount, 0.35f);
    EXPECT_FLOAT_EQ(shake->shakeDuration, 0.15f);
    engine::Time::SetTimeScale(0.0f);
    // Ten steps are a third of a second, longer than the 0.15 left, so an unchanged duration
    // proves that the countdown follows scaled time.
    Step(10);
    EXPECT_FLOAT_EQ(shake->shakeDuration, 0.15f);
    engine::Time::SetTimeScale(1.0f);
    Step(10);
    EXPECT_FLOAT_EQ(shake->shakeDuration, 0.0f);
    EXPECT_EQ(shake->transform()->localPosition(), Vector3(0, 0, 0));
}

// What the close-up's backdrop draws this frame: its most opaque vertex and its extent.
struct Backdrop {
    float alpha = 0.0f;
    // The bounds start inverted so that the first vertex sets them. With nothing drawn, alpha
    // stays 0 and the minimum stays above the maximum.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};

Backdrop DrawBackdrop(CameraFxHandle* camera) {
    engine::DrawList list(engine::DrawSpace::World);
    camera->CutsceneBG->GetComponent<CutsceneBackdrop>()->Submit(list);
    Backdrop b;
    for (const engine::Vertex& v : list.vertices()) {
        b.alpha = std::max(b.alpha, v.color.a / 255.0f);
        b.minX = std::min(b.minX, v.position.x);
        b.maxX = std::max(b.maxX, v.position.x);
        b.minY = std::min(b.minY, v.position.y);
        b.maxY = std::max(b.maxY, v.position.y);
    }
    return b;
}

TEST_F(CameraFxTest, CloseUpBackdropFadesInOverTheWholeViewAndOutAgain) {
    AddMap(-2000, 2000);
    p1->SetPosition({0, 25, 0});
    p2->SetPosition({100, 25, 0});
    camera->SetP(p1, p2);
    ASSERT_TRUE(camera->CutsceneBG);
    ASSERT_TRUE(camera->CutsceneFX);
    EXPECT_EQ(DrawBackdrop(camera).alpha, 0.0f);
    EXPECT_FALSE(camera->CutsceneFX->activeSelf());
    camera->StartSkillCutscene(p1->gameObject()->AddComponent<MapInfo>());
    EXPECT_TRUE(camera->CutsceneFX->activeSelf());
    Step(3);  // 0.1 s of the 0.2 s fade
    Backdrop half = DrawBackdrop(camera);
    // Nine steps in total make 0.3 seconds, past the end of the fade, so this frame shows the full
    // strength.
    Step(6);
    Backdrop full = DrawBackdrop(camera);
    EXPECT_GT(half.alpha, 0.2f);
    // Halfway through, the backdrop must be clearly visible yet well below its final strength; the
    // loose limits do not demand an exact curve.
    EXPECT_LT(half.alpha, full.alpha * 0.75f);
    EXPECT_GT(full.alpha, 0.85f);
    // It covers the view, whatever the close-up's zoom.
    Vector3 c = view->transform()->position();
    EXPECT_LE(full.minX, c.x - HalfWidth());
    EXPECT_GE(full.maxX, c.x + HalfWidth());
    EXPECT_LE(full.minY, c.y - view->orthographicSize());
    EXPECT_GE(full.maxY, c.y + view->orthographicSize());
    camera->EndSkillCutscene();
    // The effect object switches off within the call, while the backdrop needs frames to fade:
    // still visible after one step, gone after four, about 0.13 seconds.
    EXPECT_FALSE(camera->CutsceneFX->activeSelf());
    Step(1);
    EXPECT_GT(DrawBackdrop(camera).alpha, 0.0f);  // fading out over 0.1 s
    Step(3);
    EXPECT_EQ(DrawBackdrop(camera).alpha, 0.0f);
}

TEST_F(CameraFxTest, TheViewShakesWithTheShakeNode) {
    camera->SetP(p1, p2);
    // Measures the view against the rig in world space, so movement of the rig itself cancels out
    // and only the shake remains.
    auto offset = [&] { return (view->transform()->position() - camera->transform()->position()).Magnitude(); };
    EXPECT_LT(offset(), 1e-4f);
    camera->ShakeNormalWithFlash();
    Step(1);
    EXPECT_GT(offset(), 1e-3f);  // the camera hangs under the shake node, so the view moves
    // With the earlier step this makes 16, a little over half a second, which outlasts the 0.3
    // second shake.
    Step(15);
    EXPECT_LT(offset(), 1e-4f);
}

}  // namespace
