#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace kestrix::test {

// The world's frame as drawn at 1280x720; KESTRIX_MENU_SHOTS=DIR keeps it as DIR/name to look at.
inline engine::Image MenuShot(engine::World& world, const std::string& name) {
    engine::Image img;
    auto target = engine::HeadlessTarget::Create();
    EXPECT_NE(target, nullptr);
    if (target == nullptr) return img;
    world.Service<engine::RenderSystem>().RenderTo(*target);
    EXPECT_TRUE(target->ReadPixels(img));
    if (const char* dir = std::getenv("KESTRIX_MENU_SHOTS")) (void)target->SavePNG(std::string(dir) + "/" + name);
    return img;
}

// The world's frame at 1280x720 and at 1024x768 (16:9 and 4:3); KESTRIX_MENU_SHOTS=DIR keeps both as
// DIR/name-WIDTH.png. Returns the 1280x720 picture.
inline engine::Image ScreenShots(engine::World& world, const std::string& name) {
    engine::Image img;
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
        auto target = engine::HeadlessTarget::Create(w, h);
        EXPECT_NE(target, nullptr);
        if (target == nullptr) return img;
        world.Service<engine::RenderSystem>().RenderTo(*target);
        if (const char* dir = std::getenv("KESTRIX_MENU_SHOTS"))
            (void)target->SavePNG(std::string(dir) + "/" + name + "-" + std::to_string(w) + ".png");
        if (w == 1280) {
            EXPECT_TRUE(target->ReadPixels(img));
        }
    }
    return img;
}

// The colour just inside a node's rectangle, `inset` units in from the middle of its left edge
// (canvas y up), in a 720-high picture.
inline const uint8_t* PixelInside(const engine::Image& img, engine::GameObject* node, float inset) {
    const engine::RectF r = node->GetComponent<engine::RectTransform>()->worldRect();
    return img.At(static_cast<int>(r.x + inset), static_cast<int>(720 - r.y - r.h / 2));
}

// Mean brightness (0..255) of a canvas rectangle (y up) of a 720-high picture.
inline float MeanBrightness(const engine::Image& img, engine::RectF r) {
    double sum = 0;
    int n = 0;
    for (int y = static_cast<int>(720 - r.y - r.h); y < static_cast<int>(720 - r.y); ++y) {
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
            const uint8_t* p = img.At(x, y);
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++n;
        }
    }
    return n > 0 ? static_cast<float>(sum / n) : 0.0f;
}

}  // namespace kestrix::test
