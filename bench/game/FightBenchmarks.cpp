// Micro cases of the fight: one steady frame with live blasts, a whole match,
// building a battle, and drawing the beam clash.
#include <benchmark/benchmark.h>

#include <memory>

#include "../engine/CountingAllocator.h"
#include "FightRig.h"
#include "Figures.h"
#include "engine/render/HeadlessTarget.h"

namespace kestrix::bench {
namespace {

// One AI-against-AI fight frame with state.range(0) live ki blasts (topped up every 30 frames).
void BM_FightFrame(benchmark::State& state) {
    const int projectiles = static_cast<int>(state.range(0));
    ScratchDir dir;
    FightRig rig(FightSetup(true), 5, dir.path());
    if (!rig.ok() || !rig.RunOpening()) {
        state.SkipWithError("the battle could not be built");
        return;
    }
    rig.PrewarmPools(16);
    for (int w = 0; w < 10; ++w) {
        rig.KeepFighting();
        (void)rig.KeepProjectiles(projectiles);
        rig.Step(30);
    }
    uint64_t allocations = 0;
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 30 == 0) {
            state.PauseTiming();
            rig.KeepFighting();
            (void)rig.KeepProjectiles(projectiles);
            state.ResumeTiming();
        }
        uint64_t before = AllocationCount();
        rig.Step(1);
        allocations += AllocationCount() - before;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FightFrame)->Arg(0)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// A whole autoplayed match, scene load to the end of the fight.
void BM_WholeMatch(benchmark::State& state) {
    ScratchDir dir;
    auto plans = MatchPlans(64);
    if (plans.empty()) {
        state.SkipWithError("no tables");
        return;
    }
    size_t next = 0;
    long long frames = 0;
    for (auto _ : state) {
        const MatchPlan& p = plans[next++ % plans.size()];
        BattleOutcome o = PlayHeadlessMatch(p.setup, p.seed, 9000, dir.path());
        frames += o.frames;
        benchmark::DoNotOptimize(o.hash);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeMatch)->Unit(benchmark::kMillisecond);

// Building a battle: world, tables into the game flow, the battle scene with both fighters.
void BM_BattleLoad(benchmark::State& state) {
    ScratchDir dir;
    for (auto _ : state) {
        FightRig rig(FightSetup(true), 5, dir.path());
        benchmark::DoNotOptimize(rig.ok());
    }
}
BENCHMARK(BM_BattleLoad)->Unit(benchmark::kMillisecond);

// One 1280x720 software-rendered frame of a held beam clash with both auras on.
void BM_RenderBeamClash(benchmark::State& state) {
    ScratchDir dir;
    FightRig rig(ClashSetup(), 3, dir.path(), true);
    auto target = engine::HeadlessTarget::Create();
    if (!target || !rig.ok() || !rig.RunOpening() || !rig.StartBeamClash()) {
        state.SkipWithError("the clash scene could not be set up");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        rig.Step(1);
        state.ResumeTiming();
        rig.RenderInto(*target);
    }
}
BENCHMARK(BM_RenderBeamClash)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrix::bench
