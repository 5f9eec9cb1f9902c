/*
 * Measures whole frames of fight-sized scenes, and checks that a busy scene stops allocating once
 * it is warm. The Add helpers fill whichever world is current, so a benchmark creates its World
 * first, then the camera, sprites, fighters and HUD. The two picture benchmarks attach a headless
 * target, enable rendering, warm up, and pass the world to TimeFrames for the median and 99th
 * percentile. The allocation benchmark sets no render target and instead drives pools, tweens,
 * coroutines, physics queries and skeletons together.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchScenes.h"
#include "CountingAllocator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics2D.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/core/Templates.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"

using namespace kestrix::engine;

namespace {

constexpr double kFrame = 1.0 / 30.0;

void AddSprites(int count) {
    // Needs a current world. The procedural textures must be registered before the lookup by name
    // below, or the glow handle would stay at its default.
    auto& store = World::Current()->Service<TextureStore>();
    procedural::RegisterDefaults(store);
    TextureHandle glow;
    (void)store.Find("Procedural/RadialGlow", glow);
    // The empty callback leaves the shared sprite field as it is.
    kestrix::bench::AddSpriteField(count, glow, [](int, SpriteRenderer&) {});
}

void AddFighters() {
    // Each row pairs a skeleton set with a skin name to pick from it, so the two must be changed
    // together.
    const char* sets[2][2] = {{"Skeletons/standard", "Rendo_1"}, {"Skeletons/heavy", "Oru_1"}};
    for (int i = 0; i < 2; ++i) {
        auto* go = GameObject::Create("fighter");
        go->transform()->SetPosition({i == 0 ? -40.0f : 40.0f, 0, 0});
        auto* anim = go->AddComponent<SkeletonAnimation>();
        anim->AddSkeletonSet(sets[i][0]);
        anim->SetSkin(sets[i][1]);
        anim->SetAnimation("idle_3_1", true);
        // Only the fighter at x = 40 is flipped, which makes the two mirror images in facing.
        anim->SetFlipX(i == 1);
    }
}

void AddHud() {
    GameObject* canvas = UI::CreateCanvas("HUD");
    for (int side = 0; side < 2; ++side) {
        float x = side == 0 ? -380.0f : 380.0f;
        UI::CreateImage("panel", canvas->transform(), {0.02f, 0.03f, 0.06f, 0.7f}, {x, 300}, {480, 90});
        UI::CreateImage("hp", canvas->transform(), {0.2f, 0.9f, 0.4f, 1}, {x, 310}, {420, 22});
        UI::CreateImage("ki", canvas->transform(), {0.3f, 0.6f, 1.0f, 1}, {x, 282}, {300, 12});
        UI::CreateText("name", canvas->transform(), side == 0 ? "RENDO" : "ORU", 30, FontFace::Title, {x, 340},
                       {400, 40});
        // The offset is not mirrored: the label sits 170 to the right of its bar's centre on both
        // sides, at -210 and at 550.
        UI::CreateText("ki%", canvas->transform(), "KI 50%", 22, FontFace::Body, {x + 170, 282}, {120, 30});
    }
    UI::CreateText("timer", canvas->transform(), "FIGHT!", 64, FontFace::Title, {0, 0}, {600, 90});
    // Buttons 56 wide are placed 60 apart from x = 400 to 640, which leaves gaps of 4.
    for (int b = 0; b < 5; ++b) UI::CreateButton("btn", canvas->transform(), "ATK", {400.0f + b * 60, -250}, {56, 56});
}

// Steps the world once per iteration and reports the median and the 99th
// percentile of the frame times, the figures a frame budget is judged by.
void TimeFrames(benchmark::State& state, World& world) {
    std::vector<double> ms;
    // Reserved up front so that storing a sample does not reallocate during the run; the 300
    // iterations used here fit easily.
    ms.reserve(4096);
    for (auto _ : state) {
        // Each step is timed on its own because the benchmark library reports an average, which
        // would hide the slow frames.
        auto t0 = std::chrono::steady_clock::now();
        world.Step(kFrame);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // Both figures below are picked by position, so the samples must be in order. At least one
    // sample is needed.
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    // With 300 samples the index is 297, the third slowest frame. The min keeps the index inside
    // the array for any sample count.
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// A frame of a fight-sized scene with the software renderer at 1280x720:
// update, animation, UI layout and rasterising. Reports the median and the
// 99th percentile of the frame times.
void BM_SceneFrame2Skeletons200SpritesUI(benchmark::State& state) {
    World world;
    auto target = HeadlessTarget::Create();
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->SetOrthographicSize(130);
    AddSprites(200);
    AddFighters();
    AddHud();
    world.Service<RenderSystem>().SetTarget(target.get());
    world.SetRenderingEnabled(true);
    for (int i = 0; i < 10; ++i) world.Step(kFrame);  // warm: uploads, text, storage
    TimeFrames(state, world);
}
// A fixed iteration count means the percentiles rest on the same number of samples in every run.
BENCHMARK(BM_SceneFrame2Skeletons200SpritesUI)->Unit(benchmark::kMillisecond)->Iterations(300);

// The busiest fight picture: two fighters in a beam clash, each in a two-layer
// aura, two beams (start glow, tiled middle, end) meeting in a clash spark,
// 60 sparks and dust puffs around them, and the HUD.
void AddBeamClash() {
    auto& store = World::Current()->Service<TextureStore>();
    procedural::RegisterDefaults(store);
    TextureHandle glow, ring, noise, soft;
    (void)store.Find("Procedural/RadialGlow", glow);
    (void)store.Find("Procedural/Ring", ring);
    (void)store.Find("Procedural/Noise", noise);
    (void)store.Find("Procedural/SoftCircle", soft);
    // Builds one sprite object and returns its renderer, so that a caller can go on to set texture
    // tiling on it.
    auto sprite = [](const char* name, TextureHandle t, Vector3 at, Vector2 size, Color c, BlendMode blend, int order,
                     float turn = 0.0f) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->transform()->SetLocalEulerZ(turn);
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->SetTexture(t);
        sr->SetSize(size);
        sr->SetColor(c);
        sr->SetBlend(blend);
        sr->SetSortingOrder(order);
        return sr;
    };
    // A backdrop: sky and a ground strip.
    sprite("sky", noise, {0, 20, 10}, {520, 300}, {0.25f, 0.3f, 0.45f, 1}, BlendMode::Normal, -10);
    SpriteRenderer* ground =
        sprite("ground", noise, {0, -105, 5}, {520, 60}, {0.35f, 0.3f, 0.25f, 1}, BlendMode::Normal, -9);
    // Eight repeats over a width of 520 make each tile 65 units wide.
    ground->material().mainTextureScale = {8, 1};
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -90.0f : 90.0f;
        const Color ki = side == 0 ? Color{0.3f, 0.7f, 1.0f, 0.85f} : Color{1.0f, 0.55f, 0.2f, 0.85f};
        sprite("aura", glow, {x, 0, 0}, {64 * 2.0f, 80 * 2.0f}, ki, BlendMode::Additive, -1);
        // The flame layer reuses the aura's colour at a lower alpha and leans 4 degrees, in
        // opposite directions on the two sides.
        sprite("aura flame", noise, {x, 5, 0}, {64 * 1.4f, 80 * 1.5f}, {ki.r, ki.g, ki.b, 0.35f}, BlendMode::Additive,
               -1, side == 0 ? 4.0f : -4.0f);
        sprite("aura ring", ring, {x, -70, 0}, {90, 24}, ki, BlendMode::Additive, -1);
        sprite("shadow", soft, {x, -78, 0}, {50, 10}, {0.4f, 0.4f, 0.4f, 1}, BlendMode::Multiply, -2);
        // Beam from the fighter's hands to the middle.
        const float dir = side == 0 ? 1.0f : -1.0f;
        sprite("beam start", glow, {x + dir * 20, 10, 0}, {16 * 2.5f, 24 * 2.5f}, ki, BlendMode::Additive, 12);
        // The centre and width make each beam run from 20 units in front of its fighter to the
        // middle. On the left x is -90, so the centre is -45 + 10 = -35 and the width 70, which
        // spans -70 to 0; the right beam spans 0 to 70. Moving the fighters keeps the beams
        // joined, as long as x stays more than 20 from the centre.
        SpriteRenderer* mid = sprite("beam middle", noise, {x / 2 + dir * 10, 10, 0}, {std::fabs(x) - 20, 24}, ki,
                                     BlendMode::Additive, 11);
        // One repeat per 8 units of length, so 70 units give 8.75 repeats and the pattern keeps
        // its density if the beam length changes.
        mid->material().mainTextureScale = {(std::fabs(x) - 20) / 8, 1};
        // Shifts the right beam's noise by a quarter of the texture, so the two beams do not show
        // the same stretch of it.
        mid->material().mainTextureOffset = {0.25f * side, 0};
        // A white core 8 high lies along the middle of the 24 high beam, with the same centre and
        // length, so the two must change together.
        sprite("beam core", kWhiteTexture, {x / 2 + dir * 10, 10, 0}, {std::fabs(x) - 20, 8}, {1, 1, 0.95f, 0.9f},
               BlendMode::Additive, 11);
        // The end glows sit at -6 and 6, and at 50 wide they overlap across the meeting point.
        sprite("beam end", glow, {dir * -6, 10, 0}, {20 * 2.5f, 28 * 2.5f}, ki, BlendMode::Additive, 12);
    }
    // Sorting orders run from the sky at -10 through shadows at -2, auras at -1, the clash at 10,
    // beams at 11 and their end glows at 12, up to the sparks at 13.
    sprite("clash", glow, {0, 10, 0}, {120, 120}, {1, 1, 0.9f, 1}, BlendMode::Additive, 10);
    sprite("clash star", ring, {0, 10, 0}, {70, 70}, {1, 1, 1, 0.9f}, BlendMode::Additive, 10, 30);
    for (int i = 0; i < 60; ++i) {
        // Steps of 0.7 radians wind the particles around the clash almost seven times, while the
        // radius jumps between 15 and 94. For i = 3 the radius is 15 + 87 % 80 = 22. No randomness
        // is used, so every run draws the same picture.
        const float a = static_cast<float>(i) * 0.7f;
        const float r = 15.0f + static_cast<float>((i * 29) % 80);
        // Every fourth particle is dust, which gives 15 dust puffs and 45 sparks.
        const bool dust = i % 4 == 0;
        // The vertical distance is scaled by 0.6, so the cloud is a flattened ellipse around y =
        // 10.
        sprite(dust ? "dust" : "spark", dust ? soft : glow, {std::cos(a) * r, 10 + std::sin(a) * r * 0.6f, 0},
               dust ? Vector2{26, 18} : Vector2{10, 10},
               dust ? Color{0.8f, 0.75f, 0.7f, 0.5f} : Color{1, 0.9f, 0.6f, 1},
               dust ? BlendMode::Normal : BlendMode::Additive, 13, static_cast<float>(i * 17));
    }
}

// A frame of the beam clash with the software renderer at 1280x720, as the
// fight-sized frame above: median and 99th percentile.
void BM_SceneFrameBeamClash(benchmark::State& state) {
    World world;
    auto target = HeadlessTarget::Create();
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->SetOrthographicSize(130);
    AddBeamClash();
    AddFighters();
    AddHud();
    world.Service<RenderSystem>().SetTarget(target.get());
    world.SetRenderingEnabled(true);
    for (int i = 0; i < 10; ++i) world.Step(kFrame);
    // If the variable is set, the picture from the warm-up is saved to the path it holds. This
    // happens before the timing, so writing the file does not count in the frame times.
    if (const char* keep = std::getenv("KESTRIX_BENCH_SHOT")) (void)target->SavePNG(keep);
    TimeFrames(state, world);
}
BENCHMARK(BM_SceneFrameBeamClash)->Unit(benchmark::kMillisecond)->Iterations(300);

// An empty component: it gives a coroutine an owner and a pooled object something to carry.
struct Blip : Component {};

// Heap allocations per frame of a steady scene that exercises every per-frame
// engine path: updates, routines, looping tweens, pooled spawns and timed
// returns, moving colliders with overlap and ray queries, and two animated
// skeletons. Must stay at zero.
Routine Sleeper() {
    for (;;) co_await WaitForSeconds{0.25f};
}

// Does a frame's worth of gameplay on each Update: one pooled spawn with a timed return, a move of
// its own collider, then an overlap and a ray query that run after the move. The pool pointer must
// be set before the first Update, which uses it unchecked. The hit list is a member so its storage
// is reused from frame to frame.
struct Churn : Component {
    SpawnPool* pool = nullptr;
    int frame = 0;
    HitList2D hits;
    void Update() override {
        ++frame;
        // A spawn returned after a short life, like a hit spark.
        if (GameObject* fx = pool->Spawn("Bench/Spark", {static_cast<float>(frame % 50), 0, 0}, 0.0f))
            pool->Despawn(fx, 0.2f);
        // Sweeps x from -50 to 49 in steps of 7 and wraps: frame 1 is at -43, and frame 15 at 105
        // % 100 - 50 = -45.
        transform()->SetPosition({static_cast<float>((frame * 7) % 100 - 50), 0, 0});
        (void)Physics2D::OverlapBoxAll({0, 0}, {60, 40}, 15.0f, LayerMask(Layers::P2Body),
                                       std::span<RaycastHit2D>(hits.hits));
        (void)Physics2D::Raycast({-100, 1}, {1, 0}, 200.0f, LayerMask(Layers::P2Body));
    }
};

void BM_SteadyFullSceneAllocations(benchmark::State& state) {
    World world;
    Templates::Register("Bench/Spark", [] {
        GameObject* go = GameObject::Create("Spark");
        go->AddComponent<Blip>();
        GameObject::Create("Core")->transform()->SetParent(go->transform());
        return go;
    });
    SpawnPool& pool = PoolManager::Pools("InGameEffect");
    // One spark is spawned per frame and lives 0.2 s, or 6 frames, so about 6 are out at once and
    // the 10 preloaded ones cover them.
    pool.AddPrefabPool("Bench/Spark", 10);
    for (int i = 0; i < 20; ++i) {
        GameObject* body = GameObject::Create("body");
        body->SetLayer(Layers::P2Body);
        body->AddComponent<BoxCollider2D>(Vector2{20, 50});
        body->transform()->SetPosition({static_cast<float>(i * 10 - 100), 0, 0});
        // Endless back-and-forth tweens keep all 20 colliders moving, so the physics queries find
        // changed transforms in the measured frames.
        Tween::Move(body->transform(), {static_cast<float>(i * 10 - 100), 30, 0}, 0.5f).SetLoops(-1, LoopType::Yoyo);
        body->AddComponent<Blip>()->StartCoroutine(Sleeper());
    }
    GameObject* mover = GameObject::Create("mover");
    // The mover is on the other body layer, so its own queries, which are masked to P2Body, do not
    // pick up its own box.
    mover->SetLayer(Layers::P1Body);
    mover->AddComponent<BoxCollider2D>(Vector2{20, 50});
    mover->AddComponent<Churn>()->pool = &pool;
    AddFighters();
    // 90 frames are 3 s: three full there-and-back tweens, about a dozen wake-ups of each sleeper
    // and many spark lifetimes, so the buffers have reached their working size before counting
    // starts.
    for (int i = 0; i < 90; ++i) world.Step(kFrame);  // warm up the pools and buffers
    uint64_t before = kestrix::bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        world.Step(kFrame);
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(kestrix::bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_SteadyFullSceneAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace
