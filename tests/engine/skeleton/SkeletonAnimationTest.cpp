/*
 * Plays skeletal animations on game objects in a test world and checks what comes out: the events
 * fired, bone rotations, mesh positions, after-images and rendered pixels. Stepping the world
 * advances an animation component, which poses its skeleton; the mesh built from that pose is
 * either read directly or drawn into a headless target and read back. Two fixtures share this
 * path, one without drawing and one that adds a camera and a target the world renders to. The
 * final test leaves the fixtures aside and runs a separate world on each of four threads over the
 * same skeleton data.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TestSkeletons.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderSystem.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGhost.h"
#include "support/WorldFixture.h"

using namespace kestrix::engine;
using kestrix::test::ArmData;

namespace {

// Objects are created without naming a world, so the base fixture's world has to exist before Make
// runs.
class SkeletonComponent : public kestrix::test::WorldFixture {
protected:
    // Returns a component whose set 0 is the arm and which has no animation playing yet. The check
    // is an EXPECT because ASSERT macros need a function that returns void.
    SkeletonAnimation* Make(const char* name = "fighter") {
        GameObject* go = GameObject::Create(name);
        auto* anim = go->AddComponent<SkeletonAnimation>();
        EXPECT_EQ(anim->AddSkeletonSet(ArmData()), 0);
        return anim;
    }
};

}  // namespace

// Handlers append to one list, so the list shows order as well as content. The first check runs
// before any Step, which pins down that the start event is fired inside SetAnimation itself.
TEST_F(SkeletonComponent, AdvancesWithTheFrameClockAndForwardsEvents) {
    SkeletonAnimation* anim = Make();
    std::vector<std::string> seen;
    anim->OnEvent.Add([&](const TrackEntry&, const SkeletonEvent& e) { seen.push_back(e.name()); });
    anim->OnStart.Add([&](const TrackEntry& e) { seen.push_back("start " + e.name()); });
    anim->OnComplete.Add([&](const TrackEntry& e) { seen.push_back("complete " + e.name()); });
    anim->SetAnimation("punch", false);
    EXPECT_EQ(seen, (std::vector<std::string>{"start punch"}));
    Step(1);  // 1/30 s: the time-0 event
    EXPECT_EQ(seen.back(), "Step");
    // Four frames have now run, 4/30 = 0.133 s. Stopping at three would land right on 0.1 s, where
    // rounding could decide whether the event has fired.
    Step(3);  // past 0.1
    EXPECT_EQ(seen.back(), "Hit");
    Step(20);
    EXPECT_EQ(seen.back(), "complete punch");
    EXPECT_NEAR(anim->skeleton()->bones()[1].rotation, 0.0f, 1e-4);  // the held last pose

    // The world's time scale slows the animation like everything else.
    anim->SetAnimation("idle", true);
    // Six frames at half speed give 6 * (1/30) * 0.5 = 0.1 s of track time, against 0.2 s at full
    // speed.
    world->time().RequestScale(TimeScaleOwner::Manual, 0.5f);
    Step(6);
    EXPECT_NEAR(anim->state()->current()->trackTime, 0.1f, 1e-4);
}

TEST_F(SkeletonComponent, AnimationSetAfterTheUpdateIsPosedBeforeTheFrameEnds) {
    SkeletonAnimation* anim = Make();
    Step(1);
    // Set from outside the component's Update: LateUpdate poses it without advancing time.
    anim->SetAnimation("curves", false);
    // Poses by hand what was set since the last Step. Track time must remain 0 afterwards, so the
    // 90 degrees come from the new animation's very first moment.
    anim->RefreshPose();
    EXPECT_NEAR(anim->skeleton()->bones()[1].rotation, 90.0f, 1e-4);
    EXPECT_FLOAT_EQ(anim->state()->current()->trackTime, 0.0f);
}

// Set 0 is given no animation, so an event counted here could only come from set 1. That makes the
// zero after a full second of stepping meaningful.
TEST_F(SkeletonComponent, OnlyTheActiveSetPlaysAndReportsEvents) {
    SkeletonAnimation* anim = Make();
    ASSERT_EQ(anim->AddSkeletonSet(ArmData()), 1);
    EXPECT_EQ(anim->activeSet(), 0);
    int events = 0;
    anim->OnEvent.Add([&](const TrackEntry&, const SkeletonEvent&) { ++events; });
    anim->state(1)->SetAnimation("idle", true);
    Step(30);
    EXPECT_EQ(events, 0);  // set 1 is not active: it neither advances nor reports
    EXPECT_FLOAT_EQ(anim->state(1)->current()->trackTime, 0.0f);

    ASSERT_TRUE(anim->SetActiveSet(1));
    // The inactive set's track time stayed at 0, so its first active frame passes over time 0 and
    // fires the event there.
    Step(1);
    EXPECT_EQ(events, 1);  // its time-0 event
    // Capturing starts just before the bad index, so the one line counted belongs to that call. A
    // refused index returns false and leaves the previous set active.
    LogCapture log;
    EXPECT_FALSE(anim->SetActiveSet(5));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(anim->activeSet(), 1);
}

TEST_F(SkeletonComponent, SkinAndMissingAnimationThroughTheComponent) {
    SkeletonAnimation* anim = Make();
    ASSERT_TRUE(anim->SetSkin("Red"));
    // The skin brings its own slot colour: green here, while the drawing tests below see this slot
    // as red when no skin is set.
    EXPECT_EQ(anim->skeleton()->FindSlot("lower")->color, (Color{0, 1, 0, 1}));
    anim->SetAnimation("idle", true);
    LogCapture log;
    // An unknown name is logged once and changes nothing else: the idle already playing goes on.
    anim->SetAnimation("Skill_Nope", false);
    EXPECT_EQ(log.Count("Skill_Nope"), 1u);
    EXPECT_EQ(anim->currentAnimation(), "idle");
}

// A failed load returns -1 and leaves the component with no sets. Later calls must cope with that:
// SetAnimation returns null and stepping does nothing.
TEST_F(SkeletonComponent, MissingSkeletonFileLogsAndAddsNothing) {
    GameObject* go = GameObject::Create("x");
    auto* anim = go->AddComponent<SkeletonAnimation>();
    LogCapture log;
    EXPECT_EQ(anim->AddSkeletonSet("Skeletons/NoSuchBody"), -1);
    EXPECT_EQ(log.Count("NoSuchBody"), 1u);
    EXPECT_EQ(anim->setCount(), 0);
    EXPECT_EQ(anim->SetAnimation("idle", true), nullptr);
    Step(2);  // nothing to play: no crash
}

TEST_F(SkeletonComponent, FlipAndScalePlaceTheMeshInTheWorld) {
    SkeletonAnimation* anim = Make();
    anim->transform()->SetPosition({100, 50, 0});
    // Scale applies to the skeleton's own units before the object's position is added: 100 + 2 *
    // 24.5 = 149 for the arm's far end.
    anim->SetSkeletonScale(2.0f);
    Step(1);
    SkeletonMesh mesh;
    anim->BuildMesh(mesh, Color::White());
    ASSERT_FALSE(mesh.empty());
    float maxX = -1e9f, minX = 1e9f;
    for (const auto& v : mesh.vertices()) {
        maxX = std::max(maxX, v.position.x);
        minX = std::min(minX, v.position.x);
    }
    // The lower arm's box ends 24.5 units along +x in skeleton space.
    EXPECT_NEAR(maxX, 100 + 2 * 24.5, 0.05);
    // Flipping mirrors around the object's own x, not the world's origin, so the far end moves
    // from 149 to 100 - 49 = 51. The mesh has to be built again to show it.
    anim->SetFlipX(true);
    anim->RefreshPose();
    anim->BuildMesh(mesh, Color::White());
    float flippedMin = 1e9f;
    for (const auto& v : mesh.vertices()) flippedMin = std::min(flippedMin, v.position.x);
    EXPECT_NEAR(flippedMin, 100 - 2 * 24.5, 0.05);
}

TEST_F(SkeletonComponent, GhostsTrailAndFadeWithinAQuarterSecond) {
    SkeletonAnimation* anim = Make();
    auto* ghost = anim->gameObject()->AddComponent<SkeletonGhost>();
    ghost->SetColor({0.2f, 0.6f, 1.0f, 0.5f});
    Step(3);
    EXPECT_EQ(ghost->ghostCount(), 0);  // off by default

    ghost->SetGhosting(true);
    Step(1);
    ASSERT_EQ(ghost->ghostCount(), 1);
    // A copy stays where the body was when it was taken.
    float firstX = ghost->ghostMesh(0)->vertices().front().position.x;
    // Moving the object separates old copies from new ones. A copy that followed the body would no
    // longer be found at firstX.
    anim->transform()->SetPosition({40, 0, 0});
    Step(5);
    EXPECT_GE(ghost->ghostCount(), 3);
    EXPECT_LE(ghost->ghostCount(), ghost->maxGhosts());
    // Every copy is searched, so the test doesn't depend on which index holds the oldest one.
    bool sawOld = false;
    for (int i = 0; i < ghost->ghostCount(); ++i) {
        if (std::fabs(ghost->ghostMesh(i)->vertices().front().position.x - firstX) < 1e-3f) sawOld = true;
        EXPECT_GT(ghost->ghostFade(i), 0.0f);
        EXPECT_LE(ghost->ghostFade(i), 1.0f);
    }
    EXPECT_TRUE(sawOld);

    // Switching off stops new copies but doesn't remove the existing ones, which still need their
    // fade time to run out.
    ghost->SetGhosting(false);
    Step(8);  // 0.27 s: every copy has faded out
    EXPECT_EQ(ghost->ghostCount(), 0);
}

TEST_F(SkeletonComponent, GhostRingReusesItsCopies) {
    SkeletonAnimation* anim = Make();
    auto* ghost = anim->gameObject()->AddComponent<SkeletonGhost>();
    ghost->SetMaxGhosts(3);
    ghost->SetSpawnInterval(0.0f);  // a copy every frame
    // Ten frames last 0.33 s, far less than this fade, so no copy expires during the test. Only
    // the limit of 3 can hold the count down.
    ghost->SetFadeTime(10.0f);
    ghost->SetGhosting(true);
    Step(10);
    EXPECT_EQ(ghost->ghostCount(), 3);
}

// ---------------------------------------------------------------- drawing

namespace {

// Adds a camera and an offscreen target to the world, plus helpers to find the pixel where a world
// point is drawn.
class SkeletonDrawing : public kestrix::test::WorldFixture {
protected:
    // The base must come first because it supplies the world used below. If the target can't be
    // created, the fatal assertion ends SetUp and the test body is not run.
    void SetUp() override {
        WorldFixture::SetUp();
        target = HeadlessTarget::Create();
        ASSERT_NE(target, nullptr);
        auto* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
        cam->SetOrthographicSize(130.0f);
        cam->SetBackgroundColor({0.2f, 0.2f, 0.2f, 1.0f});
        world->Service<RenderSystem>().SetTarget(target.get());
    }
    // The render system was handed a plain pointer to the target, so the world has to go before
    // the target does.
    void TearDown() override {
        world.reset();
        target.reset();
        WorldFixture::TearDown();
    }
    // Draws the current state without stepping the world, so game time, flashes and fades stand
    // still between two calls.
    Image Render() {
        world->Service<RenderSystem>().RenderFrame();
        Image img;
        EXPECT_TRUE(target->ReadPixels(img));
        return img;
    }
    // Maps world units to pixels for a 1280 by 720 image, with the camera at the origin and an
    // orthographic size of 130. Half the height is 130 units, half the width 130 * 1280 / 720 =
    // 231.1, and y is flipped because image rows run downwards. The point (10, 10) becomes about
    // (667.7, 332.3). Moving or zooming the camera makes the result wrong until both are restored.
    static Vector2 CanvasOf(float x, float y) {
        float halfW = 130.0f * 1280.0f / 720.0f;
        return {640.0f + x / halfW * 640.0f, 360.0f - y / 130.0f * 360.0f};
    }
    // Fractions are cut off, so (667.7, 332.3) reads pixel (667, 332). The bytes belong to the
    // image: where a test passes a temporary Render() result, it reads the channel within the same
    // expression.
    static const uint8_t* Px(const Image& img, Vector2 c) {
        return img.At(static_cast<int>(c.x), static_cast<int>(c.y));
    }
    std::unique_ptr<HeadlessTarget> target;
};

}  // namespace

TEST_F(SkeletonDrawing, DrawsSlotColoursTintAndGhostsThroughTheRenderer) {
    GameObject* go = GameObject::Create("arm");
    auto* anim = go->AddComponent<SkeletonAnimation>();
    ASSERT_EQ(anim->AddSkeletonSet(ArmData()), 0);
    Step(1);
    Image img = Render();
    // Upper arm (white slot) at skeleton (10, 10); the lower arm (red slot) at (17, 20).
    const uint8_t* upper = Px(img, CanvasOf(10, 10));
    EXPECT_GT(upper[0], 240);
    EXPECT_GT(upper[1], 240);
    const uint8_t* lower = Px(img, CanvasOf(17, 20));
    EXPECT_GT(lower[0], 240);
    EXPECT_LT(lower[1], 20);
    // Background elsewhere.
    EXPECT_NEAR(Px(img, CanvasOf(-40, -40))[0], 51, 2);

    // The tint multiplies the slot colour, so the white upper arm becomes 0.5 * 255, about 128.
    anim->SetColor({0.5f, 0.5f, 0.5f, 1.0f});
    img = Render();
    EXPECT_NEAR(Px(img, CanvasOf(10, 10))[0], 128, 3);

    // An after-image left behind at the old place, in its tint.
    anim->SetColor(Color::White());
    auto* ghost = go->AddComponent<SkeletonGhost>();
    ghost->SetColor({0.0f, 0.0f, 1.0f, 1.0f});
    // Ghosting is on for exactly one frame, before the object moves. That leaves one copy at the
    // old place, and the move by 60 units clears the body away from it.
    ghost->SetGhosting(true);
    Step(1);
    ghost->SetGhosting(false);
    go->transform()->SetPosition({60, 0, 0});
    Step(1);
    img = Render();
    const uint8_t* trail = Px(img, CanvasOf(10, 10));
    // The blue tint adds no red and the background holds only 51, so red stays low even where the
    // fading copy lets the background through. The white body would read far higher.
    EXPECT_LT(trail[0], 60);
    EXPECT_GT(trail[2], 120);
    EXPECT_GT(Px(img, CanvasOf(70, 10))[0], 240);  // the body itself, moved
}

TEST_F(SkeletonDrawing, FlashLightsTheBodyForItsTimeThenLetsGo) {
    GameObject* go = GameObject::Create("arm");
    auto* anim = go->AddComponent<SkeletonAnimation>();
    ASSERT_EQ(anim->AddSkeletonSet(ArmData()), 0);
    Step(1);
    const Vector2 lowerArm = CanvasOf(17, 20);  // the red slot
    ASSERT_LT(Px(Render(), lowerArm)[1], 20);

    // Kept to show at the end that flashing changes colour only, never the bones.
    const float rotation = anim->skeleton()->bones()[1].rotation;
    // A cool blue flash over 0.1 s of game time: strongest on the frame of the hit.
    anim->Flash({0.2f, 0.6f, 1.0f, 1.0f}, 0.8f, 0.1f);
    Image img = Render();
    EXPECT_FLOAT_EQ(anim->flashAmount(), 0.8f);
    // Red (1, 0, 0) leaning 0.8 of the way to the flash colour.
    EXPECT_NEAR(Px(img, lowerArm)[0], 255 * 0.36, 4);
    // Each channel moves 0.8 of the way from the slot colour to the flash: red 1 + (0.2 - 1) * 0.8
    // = 0.36, green 0.6 * 0.8 = 0.48, blue 1.0 * 0.8 = 0.80.
    EXPECT_NEAR(Px(img, lowerArm)[1], 255 * 0.48, 4);
    EXPECT_NEAR(Px(img, lowerArm)[2], 255 * 0.80, 4);
    float last = anim->flashAmount();
    // Starts at 1 because the frame at time 0 was already rendered and checked before the loop.
    int lit = 1;
    for (int frame = 0; frame < 6; ++frame) {
        Step(1);
        const float k = anim->flashAmount();
        // Once the amount has reached 0 it can't fall further, so the strict comparison applies
        // only while the flash was still lit.
        if (last > 0.0f) {
            EXPECT_LT(k, last);  // it only ever fades
        }
        last = k;
        if (k > 0.0f) ++lit;
    }
    EXPECT_EQ(lit, 3);  // frames at 0, 1/30 and 2/30 s; at 0.1 s it is over
    EXPECT_LT(Px(Render(), lowerArm)[1], 20);

    // It waits through a pause: game time holds still.
    anim->Flash(Color::White(), 1.0f, 0.1f);
    world->time().RequestScale(TimeScaleOwner::Pause, 0.0f);
    Step(10);
    EXPECT_FLOAT_EQ(anim->flashAmount(), 1.0f);
    world->time().ReleaseScale(TimeScaleOwner::Pause);
    // Four frames, 0.133 s, outlast the 0.1 s flash. The ten paused frames used up none of it.
    Step(4);
    EXPECT_FLOAT_EQ(anim->flashAmount(), 0.0f);
    // The pose was never touched.
    EXPECT_FLOAT_EQ(anim->skeleton()->bones()[1].rotation, rotation);
}

TEST_F(SkeletonDrawing, DrawOffsetMovesTheDrawingAndItsAfterImagesNotTheObject) {
    GameObject* go = GameObject::Create("arm");
    auto* anim = go->AddComponent<SkeletonAnimation>();
    ASSERT_EQ(anim->AddSkeletonSet(ArmData()), 0);
    auto* ghost = go->AddComponent<SkeletonGhost>();
    Step(1);
    // Set before ghosting starts, so the single copy is taken from a body already drawn 30 units
    // over. Its left edge must then match the body's own mesh.
    anim->SetDrawOffset({30, 0});
    ghost->SetGhosting(true);
    Step(1);
    ghost->SetGhosting(false);
    EXPECT_FLOAT_EQ(go->transform()->position().x, 0.0f);
    SkeletonMesh mesh;
    anim->BuildMesh(mesh, Color::White());
    float minX = 1e9f;
    for (const auto& v : mesh.vertices()) minX = std::min(minX, v.position.x);
    // Must hold before ghostMesh(0) is used below, hence the assertion that stops the test.
    ASSERT_EQ(ghost->ghostCount(), 1);
    float ghostMin = 1e9f;
    for (const auto& v : ghost->ghostMesh(0)->vertices()) ghostMin = std::min(ghostMin, v.position.x);
    EXPECT_NEAR(ghostMin, minX, 1e-3f);
    Image img = Render();
    EXPECT_GT(Px(img, CanvasOf(40, 10))[0], 240);      // the upper arm, drawn 30 units over
    EXPECT_NEAR(Px(img, CanvasOf(10, 10))[0], 51, 2);  // nothing where the object stands
}

TEST_F(SkeletonDrawing, GeneratedFightersDrawOutlinedAndTwoToned) {
    // A row of fighters of every body type; with KESTRIX_SKELETON_PREVIEW set
    // the picture is saved there for a look by eye.
    struct Cell {
        const char* set;
        const char* skin;
        const char* anim;
        float at;
    };
    const Cell cells[] = {
        {"Skeletons/slim", "Stickman", "idle_3_1", 0.0f},    {"Skeletons/standard", "Stickman", "idle_3_1", 0.3f},
        {"Skeletons/heavy", "Stickman", "idle_3_1", 0.6f},   {"Skeletons/standard", "Stickman", "Atk_Combo_0", 0.1f},
        {"Skeletons/standard", "Stickman", "Hit_die", 1.0f}, {"Skeletons/slim", "Stickman", "Move_Forward", 0.3f},
    };
    std::vector<SkeletonAnimation*> anims;
    // Six cells 80 units apart run from -200 to 200, inside the 231 units visible each way. The
    // slim idle fighter has to remain first, since the pixel checks below look at x = -200.
    float x = -200.0f;
    for (const Cell& c : cells) {
        GameObject* go = GameObject::Create(c.skin);
        go->transform()->SetPosition({x, 0, 0});
        auto* a = go->AddComponent<SkeletonAnimation>();
        ASSERT_EQ(a->AddSkeletonSet(c.set), 0) << c.set;
        ASSERT_TRUE(a->SetSkin(c.skin));
        a->SetAnimation(c.anim, std::string(c.anim).starts_with("idle"));
        // Advances this one animation directly instead of stepping the world, so each cell freezes
        // at its own moment. RefreshPose then carries that moment into the skeleton.
        a->state()->Update(c.at);
        a->RefreshPose();
        anims.push_back(a);
        x += 80.0f;
    }
    Image img = Render();
    if (const char* dir = std::getenv("KESTRIX_SKELETON_PREVIEW")) {
        EXPECT_TRUE(target->SavePNG(std::filesystem::path(dir) / "fighters_row.png"));
        // A close-up at the ultimate camera's zoom.
        Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        // The close-up changes the zoom, the camera position and the skins. All three are put back
        // and the picture drawn again, because the pixel checks assume the standard view and the
        // Stickman skin.
        Vector3 before = cam->transform()->position();
        cam->SetOrthographicSize(35.0f);
        cam->transform()->SetPosition({-110, 0, 0});
        for (SkeletonAnimation* a : anims) (void)a->SetSkin(a->skeleton()->data().skins().back().name);
        (void)Render();
        EXPECT_TRUE(target->SavePNG(std::filesystem::path(dir) / "fighters_closeup.png"));
        cam->SetOrthographicSize(130.0f);
        cam->transform()->SetPosition(before);
        for (SkeletonAnimation* a : anims) (void)a->SetSkin("Stickman");
        img = Render();
    }
    // Inside the standing slim fighter's torso: the Stickman's primary colour
    // or its shadow; just outside the torso's edge: the dark outline.
    const uint8_t* torso = Px(img, CanvasOf(-200, 6));
    EXPECT_NEAR(torso[0], 0x3a, 18);
    int dark = 0, light = 0;
    // Takes 61 by 61 samples half a unit apart, covering 15 units each way around the fighter. The
    // background's 51 is above the dark limit of 0x22 (34), so empty space can't pass as outline.
    for (int dy = -30; dy <= 30; ++dy) {
        for (int dx = -30; dx <= 30; ++dx) {
            Vector2 c = CanvasOf(-200 + dx * 0.5f, dy * 0.5f);
            const uint8_t* p = Px(img, c);
            if (p[0] < 0x22 && p[1] < 0x22) ++dark;
            if (p[0] > 0x32) ++light;
        }
    }
    EXPECT_GT(dark, 50);    // outlines
    EXPECT_GT(light, 500);  // fills
    (void)anims;
}

TEST_F(SkeletonDrawing, EverySkinOfASetDrawsInEveryCell) {
    // Contact sheets: per body type, skins down, poses across. Each cell must
    // show the fighter; with KESTRIX_SKELETON_PREVIEW set they are saved.
    struct Pose {
        const char* anim;
        float at;
    };
    const Pose poses[] = {{"idle_3_1", 0.0f},       {"Atk_Combo_0", 0.1f},     {"Atk_Combo_2", 0.12f},
                          {"Normal_Skill_1", 0.1f}, {"Hit_Normal_1", 0.06f},   {"Move_Forward", 0.3f},
                          {"Tranform_2_2", 1.0f},   {"buff_power_2_1_2", 0.5f}};
    const char* sets[] = {"Skeletons/slim", "Skeletons/standard", "Skeletons/heavy"};
    const char* previewDir = std::getenv("KESTRIX_SKELETON_PREVIEW");
    for (int set = 0; set < 3; ++set) {
        auto data = SkeletonData::Load(sets[set]);
        ASSERT_NE(data, nullptr);
        // Up to four skins, spread over the set's list, plus the plain one.
        std::vector<std::string> skins;
        const auto& all = data->skins();
        // Starts at index 1 and strides a quarter of the list: 12 skins give 1, 4, 7 and 10. The
        // minimum stride of 1 matters for lists shorter than four, where size / 4 is 0 and the
        // same skin would be added over and over.
        for (size_t i = 1; i < all.size() && skins.size() < 4; i += std::max<size_t>(1, all.size() / 4)) {
            skins.push_back(all[i].name);
        }
        std::vector<GameObject*> made;
        // Eight columns run from x = -196 to 196 and up to four rows from y = 93 down to -93, so
        // every cell centre is in view.
        const float cellW = 56.0f, cellH = 62.0f;
        for (size_t row = 0; row < skins.size(); ++row) {
            for (size_t col = 0; col < std::size(poses); ++col) {
                GameObject* go = GameObject::Create("cell");
                go->transform()->SetPosition(
                    {-196.0f + cellW * static_cast<float>(col), 93.0f - cellH * static_cast<float>(row), 0});
                auto* a = go->AddComponent<SkeletonAnimation>();
                // All cells of a sheet share the data loaded once above; each component keeps its
                // own skin and pose.
                ASSERT_EQ(a->AddSkeletonSet(data), 0);
                ASSERT_TRUE(a->SetSkin(skins[row]));
                a->SetAnimation(poses[col].anim, false);
                a->state()->Update(poses[col].at);
                a->RefreshPose();
                made.push_back(go);
            }
        }
        Image img = Render();
        if (previewDir != nullptr) {
            EXPECT_TRUE(target->SavePNG(std::filesystem::path(previewDir) /
                                        (std::string("sheet_") + std::to_string(set) + ".png")));
        }
        for (size_t row = 0; row < skins.size(); ++row) {
            for (size_t col = 0; col < std::size(poses); ++col) {
                // Must match the formula that placed the objects, or the samples would fall beside
                // the fighters.
                float cx = -196.0f + cellW * static_cast<float>(col), cy = 93.0f - cellH * static_cast<float>(row);
                int drawn = 0;
                // 25 by 25 samples, 625 in all, reach 24 units from the centre and so stay within
                // the cell's half size of 28 by 31. A sample counts as drawn when any channel is
                // more than 4 away from the background's 51.
                for (int dy = -24; dy <= 24; dy += 2) {
                    for (int dx = -24; dx <= 24; dx += 2) {
                        const uint8_t* p = Px(img, CanvasOf(cx + static_cast<float>(dx), cy + static_cast<float>(dy)));
                        if (std::abs(p[0] - 51) > 4 || std::abs(p[1] - 51) > 4 || std::abs(p[2] - 51) > 4) ++drawn;
                    }
                }
                EXPECT_GT(drawn, 60) << sets[set] << " " << skins[row] << " " << poses[col].anim;
            }
        }
        // The next set uses the same positions. Fighters left standing would be drawn there too
        // and could hide a cell that shows nothing.
        for (GameObject* go : made) DestroyImmediate(go);
    }
}

TEST(SkeletonThreads, WorldsOnSeveralThreadsShareDataAndPlayAlike) {
    // Each thread runs its own world with a fighter doing the same moves; the
    // cached data is shared, and every thread must see the same events and poses.
    struct Result {
        // Holds what one thread saw. The data pointer is only compared, never followed, because
        // the thread's world is gone by the time it is read.
        std::vector<std::string> events;
        float x = 0, y = 0;
        const SkeletonData* data = nullptr;
    };
    // The world is built first because the object is created in it without being told which one.
    // If loading fails, the early return leaves data null, which the main thread checks for after
    // joining.
    auto run = [](Result& out) {
        World world;
        GameObject* go = GameObject::Create("fighter");
        auto* anim = go->AddComponent<SkeletonAnimation>();
        if (anim->AddSkeletonSet("Skeletons/standard") != 0) return;
        out.data = &anim->skeleton()->data();
        (void)anim->SetSkin("Stickman");
        // Each entry carries the frame number, so a hit that came one frame late on some thread
        // would show up as a difference.
        anim->OnEvent.Add([&](const TrackEntry& e, const SkeletonEvent& ev) {
            out.events.push_back(e.name() + ":" + ev.name() + "@" + std::to_string(world.time().frameCount));
        });
        const char* moves[] = {"Atk_Combo_0", "Atk_Combo_7", "Atk_Combo_2", "Atk_Combo_3", "Atk_Strong_1"};
        for (const char* m : moves) {
            anim->SetAnimation(m, false);
            // Twelve frames give each attack 0.4 s, enough to pass its hit before the next one
            // replaces it.
            for (int i = 0; i < 12; ++i) world.Step(1.0 / 30.0);
        }
        const Bone* hand = anim->skeleton()->FindBone("hand_f");
        out.x = hand->worldPosition().x;
        out.y = hand->worldPosition().y;
    };
    std::vector<Result> results(4);
    std::vector<std::thread> threads;
    // std::ref is needed because std::thread copies its arguments. The vector has its full size
    // already and is not resized, so each thread keeps writing to its own element.
    for (Result& r : results) threads.emplace_back(run, std::ref(r));
    // Joining all threads first means the results are read only after every write is done.
    for (std::thread& t : threads) t.join();
    ASSERT_NE(results[0].data, nullptr);
    EXPECT_EQ(results[0].events.size(), 5u);  // one "Hit" per attack
    for (const Result& r : results) {
        // Equal addresses show that the threads got one shared copy of the data instead of loading
        // their own.
        EXPECT_EQ(r.data, results[0].data);
        EXPECT_EQ(r.events, results[0].events);
        // Compared exactly, with no tolerance: the same steps over the same data should give the
        // same floats on every thread.
        EXPECT_EQ(r.x, results[0].x);
        EXPECT_EQ(r.y, results[0].y);
    }
}
