/*
 * Works out a sprite's size in pixels, its UV range and its size in world units, reading texture
 * dimensions from the store rather than keeping them.
 */
#include "engine/render/Sprite.h"

#include "engine/render/Texture.h"

namespace kestrix::engine {

Vector2 Sprite::PixelSize(const TextureStore& store) const {
    if (rect.w > 0.0f && rect.h > 0.0f) return {rect.w, rect.h};
    return {static_cast<float>(store.Width(texture)), static_cast<float>(store.Height(texture))};
}

UvRect Sprite::Uv(const TextureStore& store) const {
    if (!(rect.w > 0.0f && rect.h > 0.0f)) return {};
    float tw = static_cast<float>(store.Width(texture));
    float th = static_cast<float>(store.Height(texture));
    if (tw <= 0.0f || th <= 0.0f) return {};
    // A 32x32 rect at (64, 0) in a 128x64 texture gives (0.5, 0) to (0.75, 0.5).
    return {rect.x / tw, rect.y / th, (rect.x + rect.w) / tw, (rect.y + rect.h) / th};
}

Vector2 Sprite::NaturalSize(const TextureStore& store) const {
    // Keeps the divisor above zero.
    float ppu = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    return PixelSize(store) / ppu;
}

}  // namespace kestrix::engine
