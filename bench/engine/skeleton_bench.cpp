#include <benchmark/benchmark.h>

#include "CountingAllocator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonMesh.h"

using namespace kestrix::engine;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// One fighter's frame: advance the track (events included), pose it, and
// rebuild the bone world transforms. The attack keeps restarting so its
// events fire and keys change every turn.
void BM_SkeletonUpdateApplyWorld(benchmark::State& state) {
    auto data = SkeletonData::Load("Skeletons/standard");
    if (!data) {
        state.SkipWithError("Skeletons/standard missing");
        return;
    }
    Skeleton skeleton(data);
    (void)skeleton.SetSkin("Stickman");
    AnimationState track(data);
    int hits = 0;
    track.OnEvent.Add([&](const TrackEntry&, const SkeletonEvent&) { ++hits; });
    track.OnComplete.Add([&](const TrackEntry&) { track.SetAnimation("Atk_Combo_3", false, true); });
    track.SetAnimation("Atk_Combo_3", false);
    for (int i = 0; i < 60; ++i) track.Update(kFrame);  // warm up
    uint64_t before = kestrix::bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        track.Update(kFrame);
        track.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        benchmark::DoNotOptimize(skeleton.bones().back().world.tx);
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(kestrix::bench::AllocationCount() - before) / static_cast<double>(frames);
    state.counters["bones"] = static_cast<double>(skeleton.bones().size());
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_SkeletonUpdateApplyWorld)->Unit(benchmark::kMicrosecond);

// The drawing side of the same frame: world-space triangles of every slot and
// their hand-over to a draw list (what the Render phase does per fighter).
void BM_SkeletonMeshAndSubmit(benchmark::State& state) {
    auto data = SkeletonData::Load("Skeletons/standard");
    if (!data) {
        state.SkipWithError("Skeletons/standard missing");
        return;
    }
    World world;
    GameObject* go = world.CreateGameObject("fighter");
    auto* anim = go->AddComponent<SkeletonAnimation>();
    anim->AddSkeletonSet(data);
    (void)anim->SetSkin("Rendo_3");
    anim->SetAnimation("idle_3_1", true);
    world.Step(kFrame);
    DrawList list;
    for (int i = 0; i < 5; ++i) {
        list.Clear();
        anim->Submit(list);
    }
    uint64_t before = kestrix::bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        list.Clear();
        anim->Submit(list);
        benchmark::DoNotOptimize(list.vertices().data());
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(kestrix::bench::AllocationCount() - before) / static_cast<double>(frames);
    state.counters["vertices"] = static_cast<double>(list.vertices().size());
    state.counters["items"] = static_cast<double>(list.items().size());
}
BENCHMARK(BM_SkeletonMeshAndSubmit)->Unit(benchmark::kMicrosecond);

// Parsing a set (cold, uncached): the cost of a first battle's load.
void BM_SkeletonParse(benchmark::State& state) {
    for (auto _ : state) {
        SkeletonData::ClearCache();
        auto data = SkeletonData::Load("Skeletons/standard");
        benchmark::DoNotOptimize(data.get());
    }
}
BENCHMARK(BM_SkeletonParse)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
