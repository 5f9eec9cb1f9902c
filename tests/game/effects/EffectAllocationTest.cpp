/*
 * Checks that a settled scene full of effects can be stepped and drawn without a single counted
 * allocation. It sets up a camera, standing effects, two clashing beams and a close-up, renders
 * them to a headless target, and compares the allocation count before and after 30 frames. The
 * warm-up frames must come before the first reading, since buffers and textures are still being
 * made then.
 */
#include <cstdint>
#include <cstdio>
#include <memory>

#include "effects/CameraFxHandle.h"
#include "effects/EffectComponents.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderSystem.h"
#include "game/effects/EffectDrawFixture.h"
#include "support/CountingNew.h"

namespace kestrix::test {

namespace {

class EffectAllocationTest : public EffectDrawFixture {};

TEST_F(EffectAllocationTest, SteadyFramesWithEffectsLiveAllocateNothing) {
    engine::GameObject* rig = engine::GameObject::Create("CameraRig");
    CameraFxHandle* handle = rig->AddComponent<CameraFxHandle>();
    engine::GameObject* camGo = engine::GameObject::Create("Main Camera");
    camGo->transform()->SetParent(rig->transform(), false);
    camGo->AddComponent<engine::Camera>()->SetOrthographicSize(130.0f);

    // Every kind of shape, beams with their pieces and a clash, the close-up backdrop.
    const char* persistent[] = {"Effects/KiAura",      "Effects/TransformAura", "Effects/FullKiAura",
                                "Effects/UltraAura",   "Effects/KiGroundDust",  "Effects/KiGroundRing",
                                "Effects/Orb",         "Effects/OrbGreat",      "Effects/HitSparkUltimate",
                                "Effects/CounterWave", "Effects/KiBlastHeavy"};
    float x = -200.0f;
    for (const char* path : persistent) {
        Make(path, {x, 0, 0});
        x += 40.0f;
    }
    std::vector<EffectRenderer*> beams;
    for (const char* path : {"Effects/Beam", "Effects/BeamHeavy"}) {
        engine::GameObject* beam = Make(path, {-100, 60, 0});
        // No skill drives these beams, so the end point and the middle's length are set directly
        // to give them a drawn extent.
        beam->transform()->Find("endPoint")->SetLocalPosition({150, 0, 0});
        engine::Transform* mid = beam->transform()->Find("midPoint");
        mid->SetLocalScale({14.5f, mid->localScale().y, 1});
        beams.push_back(RendererOf(beam));
    }
    engine::GameObject* fighter = engine::GameObject::Create("Fighter");
    handle->StartSkillCutscene(fighter->AddComponent<EffectLook>());

    auto target = engine::HeadlessTarget::Create();
    ASSERT_NE(target, nullptr);
    auto& rs = world->Service<engine::RenderSystem>();
    rs.SetTarget(target.get());
    world->SetRenderingEnabled(true);
    auto frame = [&] {
        // The clash is reported again before every step, so it stays part of the warm-up and of
        // the measured frames.
        for (EffectRenderer* b : beams) b->NoteClash(520.0f, 480.0f, engine::Color::White(), true);
        Step(1);
    };
    for (int i = 0; i < 20; ++i) frame();  // textures made, lists and scratch grown
    // An empty scene would also allocate nothing; requiring more than 40 items keeps the result
    // meaningful.
    ASSERT_GT(rs.stats().worldItems, 40u);
    {
        // One deliberate allocation must raise the count, because a counter that stood still would
        // let the zero below pass.
        uint64_t probe = AllocationCount();
        auto counted = std::make_unique<int>(1);
        ASSERT_GT(AllocationCount(), probe);  // the counter is live in this binary
    }
    uint64_t before = AllocationCount();
    for (int i = 0; i < 30; ++i) frame();
    // The difference is taken before printing, so anything printf allocates is left out.
    uint64_t during = AllocationCount() - before;
    std::printf("allocations over 30 drawn frames with effects live: %llu (%u world items)\n",
                static_cast<unsigned long long>(during), rs.stats().worldItems);
    EXPECT_EQ(during, 0u);
    // The render system was given a plain pointer, so it is cleared before the local owner
    // destroys the target.
    rs.SetTarget(nullptr);
}

}  // namespace
}  // namespace kestrix::test
