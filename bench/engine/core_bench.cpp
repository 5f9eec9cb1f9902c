/*
 * Measures the basic per-frame costs of a world: component updates, coroutine resumes, and the
 * heap allocations of a scene that has settled. Each benchmark builds its scene, steps it at least
 * once outside the loop so that first-frame work is not timed, then steps it by 1/30 s per
 * iteration.
 */
#include <benchmark/benchmark.h>

#include "CountingAllocator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

using namespace kestrix::engine;

namespace {

struct Spinner : Component {
    float angle = 0.0f;
    void Update() override { angle += Time::deltaTime() * 90.0f; }
};

// Holds a reference to the caller's counter, so that variable must stay alive for as long as the
// routine can be resumed.
Routine Ticker(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame{};
    }
}

Routine Sleeper() {
    for (;;) co_await WaitForSeconds{0.5f};
}

struct RoutineOwner : Component {};

// Cost of one frame's Update pass over 10 000 components (10 per object).
void BM_Update10kComponents(benchmark::State& state) {
    World world;
    for (int i = 0; i < 1000; ++i) {
        GameObject* go = world.CreateGameObject("o");
        for (int k = 0; k < 10; ++k) go->AddComponent<Spinner>();
    }
    world.Step(1.0 / 30.0);
    for (auto _ : state) world.Step(1.0 / 30.0);
    state.counters["components"] = 10000;
    // An inverted rate is elapsed time divided by the count: 1000 iterations in 0.1 s cover 10
    // million updates, which gives 10 ns each.
    state.counters["ns_per_component"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Update10kComponents)->Unit(benchmark::kMicrosecond);

// Resuming 1000 routines that each wait one frame.
void BM_RoutineResume(benchmark::State& state) {
    World world;
    GameObject* go = world.CreateGameObject("o");
    auto* owner = go->AddComponent<RoutineOwner>();
    int ticks = 0;
    for (int i = 0; i < 1000; ++i) owner->StartCoroutine(Ticker(ticks));
    world.Step(1.0 / 30.0);
    for (auto _ : state) world.Step(1.0 / 30.0);
    state.counters["ns_per_resume"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Unit(benchmark::kMicrosecond);

// Heap allocations per frame of a steady scene: objects updating, routines
// waiting and resuming. Must stay at zero.
void BM_SteadySceneAllocations(benchmark::State& state) {
    World world;
    for (int i = 0; i < 200; ++i) {
        GameObject* go = world.CreateGameObject("o");
        go->AddComponent<Spinner>();
        auto* owner = go->AddComponent<RoutineOwner>();
        owner->StartCoroutine(Sleeper());
    }
    int ticks = 0;
    // One routine that resumes every frame runs beside the 200 sleepers, so both kinds of wait are
    // in the measurement.
    world.FindObjectOfType<RoutineOwner>()->StartCoroutine(Ticker(ticks));
    // 60 steps are 2 s, enough for each 0.5 s sleeper to wake several times before counting
    // starts.
    for (int i = 0; i < 60; ++i) world.Step(1.0 / 30.0);  // warm up
    uint64_t before = kestrix::bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        world.Step(1.0 / 30.0);
        ++frames;
    }
    // Read straight after the loop, before the counters are filled in, so that reporting adds
    // nothing to the figure.
    uint64_t allocs = kestrix::bench::AllocationCount() - before;
    state.counters["allocations_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_SteadySceneAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace
