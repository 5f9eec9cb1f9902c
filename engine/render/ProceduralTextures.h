#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace kestrix::engine::procedural {

// Images for effects and interface drawn at load time. Shapes are white (or
// the colours given) with anti-aliased alpha so that a sprite's colour tints them.

/// White disc whose alpha falls from 1 at the centre to 0 at the rim as (1 - r)^falloff.
[[nodiscard]] Image RadialGlow(int size, float falloff = 2.0f);
/// Colour `from` at the left (or top when `vertical`) to `to` at the other side.
[[nodiscard]] Image LinearGradient(int width, int height, Color from, Color to, bool vertical);
/// Top-to-bottom gradient, the sky of a backdrop.
[[nodiscard]] inline Image VerticalGradient(int width, int height, Color top, Color bottom) {
    return LinearGradient(width, height, top, bottom, true);
}
/// Filled rounded rectangle with an optional border of `border` pixels.
[[nodiscard]] Image RoundedRect(int width, int height, float radius, float border, Color fill, Color borderColor);
/// White ring: outer edge at the image border, `thickness` pixels wide, soft edges of `softness` pixels.
[[nodiscard]] Image Ring(int size, float thickness, float softness = 1.0f);
/// White disc, fully opaque inside `hardness` (0..1) of the radius, fading to the rim.
[[nodiscard]] Image SoftCircle(int size, float hardness = 0.5f);
/// Tileable value noise (white with noise in alpha when `inAlpha`, else grey with full alpha).
[[nodiscard]] Image Noise(int width, int height, uint32_t seed, int cells = 8, bool inAlpha = false);

/// Registers a standard set under "Procedural/<Name>" in `store` (RadialGlow,
/// SoftCircle, Ring, Noise, Panel, WhiteSquare) and returns how many it made.
int RegisterDefaults(TextureStore& store);

}  // namespace kestrix::engine::procedural
