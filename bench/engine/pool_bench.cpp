/*
 * Measures what it costs to take objects from a SpawnPool and give them back, either at once or
 * after a delay that runs through the world's frames. Each benchmark registers the templates,
 * creates a world, and preloads a pool by template path, in that order. The immediate pair also
 * reports heap allocations, for a single object and for one with a child.
 */
#include <benchmark/benchmark.h>

#include "CountingAllocator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/pool/IPoolable.h"
#include "engine/pool/PoolManager.h"

using namespace kestrix::engine;

namespace {

// The counter gives the spawn callback a small piece of real work.
struct BenchEffect : Component, IPoolable {
    int spawns = 0;
    void OnSpawned(SpawnPool&) override { ++spawns; }
    void OnDespawned(SpawnPool&) override {}
};

void RegisterBenchTemplates() {
    Templates::Register("Bench/Pool/Effect", [] {
        GameObject* go = GameObject::Create("effect");
        go->AddComponent<BenchEffect>();
        return go;
    });
    Templates::Register("Bench/Pool/EffectWithChild", [] {
        GameObject* go = GameObject::Create("effect");
        go->AddComponent<BenchEffect>();
        GameObject* child = GameObject::Create("sprite");
        child->transform()->SetParent(go->transform(), false);
        // The child carries a poolable of its own, so this template has two of them in its
        // hierarchy where the plain one has a single one.
        child->AddComponent<BenchEffect>();
        return go;
    });
}

// One Spawn + Despawn pair of a preloaded template in steady state; reports
// heap allocations per pair (the pool's own work allocates nothing).
void BM_SpawnDespawnPair(benchmark::State& state, const char* path) {
    RegisterBenchTemplates();
    World world;
    SpawnPool& pool = PoolManager::Pools("InGameEffect");
    pool.AddPrefabPool(path, 8);
    // Each object goes back before the next is taken, so no more than one is out at a time and the
    // 8 preloaded ones are enough.
    for (int i = 0; i < 16; ++i) pool.Despawn(pool.Spawn(path, {1, 2, 0}, 0.0f));  // warm up
    const uint64_t before = kestrix::bench::AllocationCount();
    int64_t pairs = 0;
    float x = 0.0f;
    for (auto _ : state) {
        // The position changes from pair to pair, so a spawn does not simply repeat the transform
        // of the one before.
        GameObject* go = pool.Spawn(path, {x, 2, 0}, 45.0f);
        pool.Despawn(go);
        x += 1.0f;
        ++pairs;
    }
    const uint64_t allocs = kestrix::bench::AllocationCount() - before;
    state.counters["allocations_per_pair"] = static_cast<double>(allocs) / static_cast<double>(pairs);
}
BENCHMARK_CAPTURE(BM_SpawnDespawnPair, single_object, "Bench/Pool/Effect");
BENCHMARK_CAPTURE(BM_SpawnDespawnPair, with_child, "Bench/Pool/EffectWithChild");

// A timed give-back through the frame loop: spawn, schedule the return,
// step until it is due (3 frames).
void BM_SpawnTimedDespawn(benchmark::State& state) {
    RegisterBenchTemplates();
    World world;
    SpawnPool& pool = PoolManager::Pools("InGameEffect");
    pool.AddPrefabPool("Bench/Pool/Effect", 8);
    for (auto _ : state) {
        GameObject* go = pool.Spawn("Bench/Pool/Effect");
        pool.Despawn(go, 0.1f);
        // Three steps of 1/30 s add up to the 0.1 s delay above. Change the two together, or
        // objects will still be out when the next iteration spawns.
        for (int i = 0; i < 3; ++i) world.Step(1.0 / 30.0);
    }
}
BENCHMARK(BM_SpawnTimedDespawn)->Unit(benchmark::kMicrosecond);

}  // namespace
