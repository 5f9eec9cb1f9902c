#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "BenchScenes.h"
#include "CountingAllocator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

using namespace kestrix::engine;

namespace {

// A battle-sized scene: a camera at size 130, 200 sprites spread over the
// view (a third additive glows, some rotated, a few tiled strips) and four
// 64-triangle meshes standing in for fighter parts.
struct Scene {
    World world;
    std::unique_ptr<HeadlessTarget> target;

    explicit Scene(int sprites) {
        target = HeadlessTarget::Create();
        auto& store = world.Service<TextureStore>();
        procedural::RegisterDefaults(store);
        TextureHandle glow, noise;
        (void)store.Find("Procedural/RadialGlow", glow);
        (void)store.Find("Procedural/Noise", noise);
        auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
        cam->SetOrthographicSize(130);
        cam->SetBackgroundColor({0.1f, 0.12f, 0.18f, 1});
        kestrix::bench::AddSpriteField(sprites, glow, [&](int i, SpriteRenderer& sr) {
            if (i % 50 == 0) {
                sr.SetTexture(noise);
                sr.SetSize({120, 16});
                sr.material().mainTextureScale = {6, 1};
                sr.material().mainTextureOffset = {0.3f, 0};
            }
        });
        for (int m = 0; m < 4; ++m) {
            auto* go = GameObject::Create("mesh");
            go->transform()->SetPosition({-150.0f + m * 100.0f, -60, 0});
            auto* mesh = go->AddComponent<MeshRenderer>();
            std::vector<Vertex> v;
            std::vector<uint16_t> idx;
            v.push_back({{0, 0}, {230, 180, 120, 255}, {0.5f, 0.5f}});
            for (int k = 0; k <= 64; ++k) {
                float a = k * 6.2831853f / 64;
                v.push_back({{std::cos(a) * 20, std::sin(a) * 30}, {200, 120, 80, 255}, {0, 0}});
            }
            for (int k = 1; k <= 64; ++k) {
                idx.push_back(0);
                idx.push_back(static_cast<uint16_t>(k));
                idx.push_back(static_cast<uint16_t>(k + 1));
            }
            mesh->SetMesh(std::move(v), std::move(idx));
            mesh->SetSortingOrder(3);
        }
        world.Service<RenderSystem>().SetTarget(target.get());
    }
};

// Whole frame on the software renderer at 1280x720: collect, sort, batch, rasterise.
void BM_SoftwareFrame200Sprites(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    auto& rs = scene.world.Service<RenderSystem>();
    rs.RenderFrame();  // warm: uploads and storage
    uint64_t allocs = kestrix::bench::AllocationCount();
    for (auto _ : state) rs.RenderFrame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(kestrix::bench::AllocationCount() - allocs) / static_cast<double>(state.iterations());
    state.counters["batches"] = rs.stats().batches;
    state.counters["items"] = rs.stats().worldItems;
}
BENCHMARK(BM_SoftwareFrame200Sprites)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

// The CPU side: collect, sort, batch and map to the screen into a 16x9
// target, so rasterising is negligible (roughly what a hardware renderer
// leaves on the CPU).
void BM_CpuSideFrame200Sprites(benchmark::State& state) {
    Scene scene(200);
    auto tiny = HeadlessTarget::Create(16, 9);
    auto& rs = scene.world.Service<RenderSystem>();
    rs.SetTarget(tiny.get());
    rs.RenderFrame();
    uint64_t allocs = kestrix::bench::AllocationCount();
    for (auto _ : state) rs.RenderFrame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(kestrix::bench::AllocationCount() - allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CpuSideFrame200Sprites)->Unit(benchmark::kMicrosecond);

// Coloured (not white) art at 1280x720: 200 turned and straight sprites of a
// 64x64 gradient in normal and additive blends, linear filtering.
void BM_SoftwareFrameColouredSprites(benchmark::State& state) {
    World world;
    auto target = HeadlessTarget::Create();
    auto& store = world.Service<TextureStore>();
    TextureHandle art =
        store.Create(procedural::LinearGradient(64, 64, {1, 0.4f, 0.1f, 1}, {0.2f, 0.5f, 1, 0.6f}, false));
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->SetOrthographicSize(130);
    kestrix::bench::AddSpriteField(200, art, [&](int i, SpriteRenderer& sr) {
        sr.SetTexture(art);
        sr.SetSize({30, 30});
        sr.SetColor({1, 1, 1, i % 2 == 0 ? 1.0f : 0.8f});
    });
    auto& rs = world.Service<RenderSystem>();
    rs.SetTarget(target.get());
    rs.RenderFrame();
    uint64_t allocs = kestrix::bench::AllocationCount();
    for (auto _ : state) rs.RenderFrame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(kestrix::bench::AllocationCount() - allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SoftwareFrameColouredSprites)->Unit(benchmark::kMillisecond);

}  // namespace
