/*
 * Gives rendering tests a ready scene: a world with one camera that draws into an off-screen
 * target, whose pixels can be read back. A test adds squares, calls Render for an image, and
 * compares pixels with PixelIs at positions found through CanvasOf. The target belongs to the
 * fixture while the world's render system uses it by raw pointer, so setup and teardown order
 * matters.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "support/WorldFixture.h"

namespace kestrix::test {

struct Rgb {
    int r, g, b;
};

inline Rgb PixelAt(const engine::Image& img, int x, int y) {
    const uint8_t* p = img.At(x, y);
    return {p[0], p[1], p[2]};
}

// The tolerance is inclusive and applies to each channel alone: with 6, 51 matches 57 but not 58.
inline bool Near(Rgb a, Rgb b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Returning an AssertionResult lets EXPECT_TRUE print the position and both colours on failure,
// not just "false".
inline ::testing::AssertionResult PixelIs(const engine::Image& img, int x, int y, Rgb want, int tolerance = 6) {
    Rgb got = PixelAt(img, x, y);
    if (Near(got, want, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << got.r << "," << got.g << ","
                                         << got.b << " want " << want.r << "," << want.g << "," << want.b;
}

/// A world with a camera (orthographic size 130 at the origin, grey
/// background) drawing into a 1280x720 software target.
class RenderFixture : public WorldFixture {
protected:
    static constexpr engine::Color kBackground{0.2f, 0.2f, 0.2f, 1.0f};
    // The same grey in bytes: 0.2 * 255 = 51.
    static constexpr Rgb kBackgroundRgb{51, 51, 51};

    void SetUp() override {
        // The base class goes first, because system() below needs its world.
        WorldFixture::SetUp();
        target = engine::HeadlessTarget::Create();
        ASSERT_NE(target, nullptr);
        cameraObject = engine::GameObject::Create("Main Camera");
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->SetOrthographicSize(130.0f);
        camera->SetBackgroundColor(kBackground);
        system().SetTarget(target.get());
    }
    void TearDown() override {
        // The world holds a raw pointer to the target from SetTarget, so it is destroyed before
        // the target.
        world.reset();
        target.reset();
        WorldFixture::TearDown();
    }

    engine::RenderSystem& system() { return world->Service<engine::RenderSystem>(); }
    engine::TextureStore& store() { return world->Service<engine::TextureStore>(); }

    /// A coloured square sprite (white texture tinted) at a world position.
    engine::SpriteRenderer* AddSquare(engine::Vector3 position, float size, engine::Color color, int order = 0) {
        auto* go = engine::GameObject::Create("square");
        go->transform()->SetPosition(position);
        auto* sr = go->AddComponent<engine::SpriteRenderer>();
        sr->SetTexture(engine::kWhiteTexture);
        sr->SetSize({size, size});
        sr->SetColor(color);
        sr->SetSortingOrder(order);
        return sr;
    }

    engine::Image Render() {
        system().RenderFrame();
        engine::Image img;
        EXPECT_TRUE(target->ReadPixels(img));
        return img;
    }

    /// Canvas pixel of a world point for the fixture's camera at the origin.
    static engine::Vector2 CanvasOf(float x, float y) {
        // Orthographic size is half the visible height, so half the width is 130 * 1280 / 720,
        // about 231. World y points up and canvas y down, hence the minus: y = 65 gives 360 - 180
        // = 180.
        float halfW = 130.0f * 1280.0f / 720.0f;
        return {640.0f + x / halfW * 640.0f, 360.0f - y / 130.0f * 360.0f};
    }

    std::unique_ptr<engine::HeadlessTarget> target;
    engine::GameObject* cameraObject = nullptr;
    engine::Camera* camera = nullptr;
};

}  // namespace kestrix::test
