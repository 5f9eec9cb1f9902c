#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "RenderTestSupport.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/SoftwareRasterizer.h"

using namespace kestrix::engine;

namespace {

// Whole scenes drawn by our rasteriser and by SDL's software renderer (the
// path screenshots used before). They differ only where the two make
// different rounding choices: which pixel an edge through a pixel centre
// belongs to, colour rounding by one, and filtering of turned textures (SDL
// samples triangles nearest whatever the filter asks).
class SdlComparison : public kestrix::test::RenderFixture {
protected:
    struct Difference {
        int max = 0;
        int maxShifted = 0;  // allowing each pixel to match a neighbour (an edge one pixel over)
        double overTwo = 0;  // fraction of pixels off by more than 2 in a channel
        double overSixteen = 0;
    };

    Difference Compare() {
        auto ours = HeadlessTarget::Create(1280, 720, HeadlessBackend::Rasterizer);
        auto sdl = HeadlessTarget::Create(1280, 720, HeadlessBackend::SdlSoftware);
        EXPECT_NE(ours->rasterizer(), nullptr);
        EXPECT_EQ(sdl->rasterizer(), nullptr);
        Image a, b;
        system().RenderTo(*ours);
        EXPECT_TRUE(ours->ReadPixels(a));
        system().RenderTo(*sdl);
        EXPECT_TRUE(sdl->ReadPixels(b));
        if (const char* keep = std::getenv("KESTRIX_COMPARE_SHOTS")) {
            (void)ours->SavePNG(std::string(keep) + "-ours.png");
            (void)sdl->SavePNG(std::string(keep) + "-sdl.png");
        }
        Difference d;
        size_t over2 = 0, over16 = 0;
        auto diff = [&](int x, int y, int ox, int oy) {
            const uint8_t* p = a.At(std::clamp(x + ox, 0, a.width - 1), std::clamp(y + oy, 0, a.height - 1));
            const uint8_t* q = b.At(x, y);
            int m = 0;
            for (int k = 0; k < 3; ++k) m = std::max(m, std::abs(p[k] - q[k]));
            return m;
        };
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                const int m = diff(x, y, 0, 0);
                d.max = std::max(d.max, m);
                over2 += m > 2 ? 1 : 0;
                over16 += m > 16 ? 1 : 0;
                int shifted = m;
                for (int oy = -1; oy <= 1 && shifted > 0; ++oy)
                    for (int ox = -1; ox <= 1; ++ox) shifted = std::min(shifted, diff(x, y, ox, oy));
                d.maxShifted = std::max(d.maxShifted, shifted);
            }
        }
        const double n = static_cast<double>(a.rgba.size() / 4);
        d.overTwo = static_cast<double>(over2) / n;
        d.overSixteen = static_cast<double>(over16) / n;
        std::printf("  max %d (%d allowing a one-pixel shift), %.4f%% of pixels off by > 2, %.4f%% by > 16\n", d.max,
                    d.maxShifted, d.overTwo * 100, d.overSixteen * 100);
        return d;
    }

    TextureHandle Find(const char* name) {
        TextureHandle t;
        EXPECT_TRUE(store().Find(name, t)) << name;
        return t;
    }
};

TEST_F(SdlComparison, FlatShapesAndBlendsMatchSdl) {
    // Unrotated squares in all three blends, half-transparent ones, a fan mesh.
    for (int i = 0; i < 40; ++i) {
        SpriteRenderer* s =
            AddSquare({static_cast<float>((i * 37) % 400 - 200), static_cast<float>((i * 53) % 220 - 110), 0},
                      8.0f + static_cast<float>(i % 5) * 6.0f,
                      {0.2f + (i % 4) * 0.2f, 0.5f, 1.0f - (i % 3) * 0.3f, i % 2 == 0 ? 1.0f : 0.6f}, i % 7);
        s->SetBlend(i % 5 == 0 ? BlendMode::Additive : i % 7 == 0 ? BlendMode::Multiply : BlendMode::Normal);
    }
    auto* mesh = GameObject::Create("fan")->AddComponent<MeshRenderer>();
    std::vector<Vertex> v{{{0, 0}, {250, 200, 120, 255}, {0, 0}}};
    std::vector<uint16_t> idx;
    for (int k = 0; k <= 48; ++k) {
        const float a = static_cast<float>(k) * 6.2831853f / 48;
        v.push_back({{std::cos(a) * 40, std::sin(a) * 55}, {250, 200, 120, 255}, {0, 0}});
        if (k > 0) idx.insert(idx.end(), {0, static_cast<uint16_t>(k), static_cast<uint16_t>(k + 1)});
    }
    mesh->SetMesh(std::move(v), std::move(idx));
    mesh->SetSortingOrder(3);
    const Difference d = Compare();
    EXPECT_LE(d.maxShifted, 4);  // every larger difference is an edge drawn one pixel over
    EXPECT_LE(d.overSixteen, 0.01);
}

TEST_F(SdlComparison, TexturedSpritesMatchSdl) {
    // Unrotated linear-filtered glows (SDL copies those as stretched
    // rectangles) and turned nearest-filtered rings (SDL triangles), one kind per scene.
    procedural::RegisterDefaults(store());
    TextureHandle glow = Find("Procedural/RadialGlow");
    TextureHandle ring = Find("Procedural/Ring");
    store().SetFilter(ring, TextureFilter::Nearest);
    for (bool turned : {false, true}) {
        std::vector<GameObject*> made;
        for (int i = 0; i < 30; ++i) {
            auto* go = GameObject::Create("s");
            made.push_back(go);
            go->transform()->SetPosition(
                {static_cast<float>((i * 41) % 420 - 210), static_cast<float>((i * 29) % 220 - 110), 0});
            if (turned) go->transform()->SetLocalEulerZ(static_cast<float>(10 + i * 11));
            auto* sr = go->AddComponent<SpriteRenderer>();
            sr->SetTexture(turned ? ring : glow);
            sr->SetSize({24, 24});
            sr->SetColor({1.0f, 0.7f, 0.4f, 0.9f});
            sr->SetBlend(i % 2 == 0 ? BlendMode::Additive : BlendMode::Normal);
        }
        std::printf("%s\n", turned ? "turned rings, nearest" : "glows, linear");
        const Difference d = Compare();
        if (!turned) {
            EXPECT_LE(d.maxShifted, 8);  // filter rounding
        }
        // Turned nearest texels: a different sampling phase moves hard texel edges.
        EXPECT_LE(d.overSixteen, turned ? 0.02 : 0.001);
        for (GameObject* go : made) DestroyImmediate(go);
    }
}

}  // namespace
