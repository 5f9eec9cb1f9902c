#include <benchmark/benchmark.h>

#include <vector>

#include "CountingAllocator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

using namespace kestrix::engine;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// One frame's advance of N endless tweens: half move transforms, half fade
// plain floats; mixed eases. Reports time per tween and heap allocations per
// frame (must be zero).
void BM_TweenAdvance(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    World world;
    TweenManager& tweens = world.Service<TweenManager>();
    std::vector<float> alphas(static_cast<size_t>(n), 1.0f);
    for (int i = 0; i < n; ++i) {
        if (i % 2 == 0) {
            GameObject* go = world.CreateGameObject("t");
            tweens.Move(go->transform(), {100.0f, static_cast<float>(i), 0}, 0.5f + 0.01f * static_cast<float>(i % 50))
                .SetEase(static_cast<Ease>(i % static_cast<int>(Ease::Count)))
                .SetLoops(-1, LoopType::Yoyo);
        } else {
            tweens.Fade(&alphas[static_cast<size_t>(i)], 0.0f, 0.3f).SetEase(Ease::OutBack).SetLoops(-1);
        }
    }
    int frame = 1;
    for (int i = 0; i < 30; ++i) tweens.Advance(kFrame, kFrame, frame++);  // warm up
    const uint64_t before = kestrix::bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        tweens.Advance(kFrame, kFrame, frame++);
        ++frames;
    }
    const uint64_t allocs = kestrix::bench::AllocationCount() - before;
    state.counters["tweens"] = n;
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(frames) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_TweenAdvance)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Making a short float fade and letting it finish: slot reuse through the
// free list. The completion callback is captured once, outside the loop.
void BM_TweenCreateAndFinish(benchmark::State& state) {
    World world;
    TweenManager& tweens = world.Service<TweenManager>();
    float alpha = 0.0f;
    int completed = 0;
    int frame = 1;
    for (auto _ : state) {
        tweens.Fade(&alpha, 1.0f, 0.0f);
        tweens.Advance(kFrame, kFrame, frame++);
        ++completed;
    }
    benchmark::DoNotOptimize(alpha);
    state.counters["tweens"] = completed;
}
BENCHMARK(BM_TweenCreateAndFinish);

}  // namespace
