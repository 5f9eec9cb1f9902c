/*
 * Measures 2D physics queries against a fixed arena of boxes: overlaps, rays, and the transform
 * sync that queries depend on. Each benchmark builds its own Arena, which creates the world, the
 * colliders and a table of query placements from one seeded generator, so all of them meet the
 * same layout. The query benchmarks cycle through that table, count hits and allocations, and hand
 * the totals to Report. The allocation count is first read after the arena exists, so setup is
 * left out.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "CountingAllocator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"

using namespace kestrix::engine;

namespace {

constexpr int kColliders = 100;
// The table is reused from the start after 256 queries, so a long run keeps repeating the same mix
// of hits and misses.
constexpr int kQueries = 256;  // distinct query placements, cycled

// Small generator with a fixed seed, so every run builds the same arena. The state wraps modulo
// 2^32, which is well defined for unsigned values. Next drops the low 8 bits and divides the
// remaining 24 by 2^24; a float holds 24 bits exactly. For example, a state of 0x80000000 gives
// the midpoint of lo and hi.
struct Lcg {
    uint32_t state = 12345u;
    float Next(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

/// 100 boxes in a 2000 x 1000 arena: fighter bodies, blasts and beams of
/// several sizes and turns, spread over the body and skill layers.
struct Arena {
    World world;
    // Kept so that a benchmark can move every box between queries.
    std::vector<GameObject*> objects;
    std::array<Vector2, kQueries> points{};
    std::array<Vector2, kQueries> directions{};

    Arena() {
        Lcg rng;
        // Skill is listed twice, so i % 4 puts 25 boxes on each body layer and 50 on the skill
        // layer.
        const int layers[] = {Layers::P1Body, Layers::P2Body, Layers::Skill, Layers::Skill};
        for (int i = 0; i < kColliders; ++i) {
            GameObject* go = world.CreateGameObject("box");
            go->SetLayer(layers[i % 4]);
            // Calls inside braces run left to right, so x always takes the earlier random number.
            // As plain function arguments their order would be open and the layout could differ
            // between compilers.
            go->transform()->SetPosition({rng.Next(-1000, 1000), rng.Next(-500, 500)});
            // Every third box is turned, 34 of the 100. The others draw no number here, so
            // changing this condition shifts all the values that follow.
            go->transform()->SetLocalEulerZ(i % 3 == 0 ? rng.Next(0, 360) : 0.0f);
            // Every fifth box is mirrored by a negative x scale, so the queries also meet flipped
            // transforms.
            if (i % 5 == 0) go->transform()->SetLocalScale({-1, 1, 1});
            go->AddComponent<BoxCollider2D>(Vector2{rng.Next(8, 40), rng.Next(8, 60)});
            objects.push_back(go);
        }
        for (int i = 0; i < kQueries; ++i) {
            points[static_cast<size_t>(i)] = {rng.Next(-1000, 1000), rng.Next(-500, 500)};
            directions[static_cast<size_t>(i)] = Vector2{rng.Next(-1, 1), rng.Next(-1, 1)}.Normalized();
        }
        // Runs one frame so the new objects have been through a step before the first query is
        // timed.
        world.Step(1.0 / 30.0);
    }
};

// Call it after the timing loop, because it divides by the final iteration count. For example, 64
// hits in 256 queries give 0.25 hits per query.
void Report(benchmark::State& state, uint64_t allocations, int64_t hits) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["ns_per_query"] = benchmark::Counter(n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_query"] = static_cast<double>(allocations) / n;
    state.counters["hits_per_query"] = static_cast<double>(hits) / n;
}

// The attack box: a 40 x 30 turned box against the opponent's body layer.
void BM_OverlapBox(benchmark::State& state) {
    Arena arena;
    // Only the 25 boxes on this layer can match; the other 75 must be filtered out.
    const uint32_t mask = LayerMask(Layers::P2Body);
    size_t i = 0;
    int64_t hits = 0;
    const uint64_t before = kestrix::bench::AllocationCount();
    for (auto _ : state) {
        RaycastHit2D hit = Physics2D::OverlapBox(arena.points[i++ % kQueries], {40, 30}, 25.0f, mask);
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    Report(state, kestrix::bench::AllocationCount() - before, hits);
}
BENCHMARK(BM_OverlapBox);

// A beam's hit box: 600 long, every contact, into a caller's buffer.
void BM_OverlapBoxAllBeam(benchmark::State& state) {
    Arena arena;
    // One local buffer serves all iterations, so storing the contacts needs no heap allocation by
    // the caller.
    std::array<RaycastHit2D, 32> buffer{};
    size_t i = 0;
    int64_t hits = 0;
    const uint64_t before = kestrix::bench::AllocationCount();
    for (auto _ : state) {
        hits += Physics2D::OverlapBoxAll(arena.points[i++ % kQueries], {600, 40}, 10.0f, Layers::kAll, buffer);
        benchmark::DoNotOptimize(buffer);
    }
    Report(state, kestrix::bench::AllocationCount() - before, hits);
}
BENCHMARK(BM_OverlapBoxAllBeam);

// A blast's per-frame ray (500 units/s at 30 fps) or the mover's long ray.
void BM_Raycast(benchmark::State& state) {
    Arena arena;
    const float length = static_cast<float>(state.range(0));
    const uint32_t mask = LayerMask(Layers::P2Body, Layers::Skill);
    size_t i = 0;
    int64_t hits = 0;
    const uint64_t before = kestrix::bench::AllocationCount();
    for (auto _ : state) {
        size_t k = i++ % kQueries;
        RaycastHit2D hit = Physics2D::Raycast(arena.points[k], arena.directions[k], length, mask);
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    Report(state, kestrix::bench::AllocationCount() - before, hits);
}
// 500 units/s at 30 fps is 16.7 units per frame, rounded up to 17.
BENCHMARK(BM_Raycast)->Arg(17)->Arg(1000);

void BM_RaycastAll(benchmark::State& state) {
    Arena arena;
    size_t i = 0;
    int64_t hits = 0;
    const uint64_t before = kestrix::bench::AllocationCount();
    for (auto _ : state) {
        size_t k = i++ % kQueries;
        // 2000 units is the full width of the arena, and the mask takes in all layers, so this is
        // the widest ray query here.
        HitList2D list = Physics2D::RaycastAll(arena.points[k], arena.directions[k], 2000, Layers::kAll);
        hits += list.total;
        benchmark::DoNotOptimize(list);
    }
    Report(state, kestrix::bench::AllocationCount() - before, hits);
}
BENCHMARK(BM_RaycastAll);

// A frame's worth of movement before a query: every box moved, then one ray,
// so the query pays the lazy re-sync of all 100 bodies.
void BM_RaycastAfterMovingAll(benchmark::State& state) {
    Arena arena;
    size_t i = 0;
    float wobble = 0.0f;
    int64_t hits = 0;
    const uint64_t before = kestrix::bench::AllocationCount();
    for (auto _ : state) {
        // Cycles through 12 values, 0 to 5.5 in steps of 0.5. Six of them are above 2.5 and move
        // the boxes up by 0.5, the other six move them down, so after 12 iterations the boxes are
        // back where they were and the arena does not drift. No iteration leaves a box in place,
        // so there is a change to sync each time.
        wobble = wobble > 5.0f ? 0.0f : wobble + 0.5f;
        for (GameObject* go : arena.objects) {
            Vector3 p = go->transform()->localPosition();
            go->transform()->SetLocalPosition({p.x, p.y + (wobble > 2.5f ? 0.5f : -0.5f)});
        }
        size_t k = i++ % kQueries;
        RaycastHit2D hit = Physics2D::Raycast(arena.points[k], arena.directions[k], 1000, Layers::kAll);
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    Report(state, kestrix::bench::AllocationCount() - before, hits);
}
BENCHMARK(BM_RaycastAfterMovingAll);

// The change check every query starts with, when nothing has moved: one
// look at each collider's transform.
void BM_SyncUnchanged(benchmark::State& state) {
    Arena arena;
    // Fetched after the arena is built, since its world must exist before there is a current
    // physics world to ask for.
    PhysicsWorld* physics = PhysicsWorld::Current();
    for (auto _ : state) physics->SyncTransforms();
    state.counters["ns_per_collider"] = benchmark::Counter(static_cast<double>(state.iterations()) * kColliders,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SyncUnchanged);

}  // namespace
