#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace kestrix::engine {

/// Size of the reference canvas every frame is laid out in (landscape 16:9).
inline constexpr int kCanvasWidth = 1280;
inline constexpr int kCanvasHeight = 720;

/// 8-bit RGBA colour, the form vertices carry.
struct Color32 {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    constexpr bool operator==(const Color32&) const = default;
};

/// Clamps each channel to [0, 1] and rounds to 8 bits.
[[nodiscard]] inline Color32 ToColor32(Color c) {
    auto q = [](float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

/// One corner of a triangle. Laid out exactly like SDL_Vertex so a batch is
/// handed to SDL without a copy. Position is in world units for world lists
/// and in canvas pixels (1280x720, y down) for the screen list; uv is
/// normalised texture space (0..1; values outside are clamped by SDL, so
/// repeat a texture with several quads, see DrawList::AddTiled).
struct Vertex {
    Vector2 position;
    Color32 color;
    Vector2 uv;
};

enum class BlendMode : uint8_t {
    Normal,    // alpha blending (straight alpha)
    Additive,  // dst + src * srcAlpha: glows, sparks, beams
    Multiply,  // dst * src: shadows, tints
};

/// Sorting layers, drawn in enumerator order; inside a layer, lower `order`
/// first, then greater depth (farther away) first, then submission order.
enum class SortingLayer : uint8_t {
    Background = 0,
    Default = 1,
    Fighters = 2,
    Effects = 3,
    Foreground = 4,
    UI = 5,
};
inline constexpr int kSortingLayerCount = 6;

/// Where an item sits in the draw order.
struct SortKey {
    SortingLayer layer = SortingLayer::Default;
    int order = 0;
    /// World z: larger is farther from the camera and drawn earlier among equals.
    float depth = 0.0f;
};

/// Small id of a texture in a TextureStore. 0 is the built-in 1x1 white
/// texture, so an untextured shape is just a coloured mesh with handle 0.
struct TextureHandle {
    uint32_t id = 0;
    constexpr bool operator==(const TextureHandle&) const = default;
    [[nodiscard]] constexpr bool IsWhite() const { return id == 0; }
};
inline constexpr TextureHandle kWhiteTexture{0};

/// Axis-aligned rectangle: x, y of the minimum corner, then size.
struct RectF {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    constexpr bool operator==(const RectF&) const = default;
    [[nodiscard]] constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h;
    }
};

/// Normalised uv rectangle of a texture (u0,v0 = top-left texel corner).
struct UvRect {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
    constexpr bool operator==(const UvRect&) const = default;
};

}  // namespace kestrix::engine
