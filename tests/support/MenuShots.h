#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/World.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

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
