#pragma once

#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace kestrix::engine {

class TextureStore;

/// A region of a texture drawn as one picture.
struct Sprite {
    TextureHandle texture;
    /// Region in texture pixels (x, y of the top-left corner); w or h of 0 means the whole texture.
    RectF rect;
    /// Normalised pivot, (0, 0) = bottom-left, (0.5, 0.5) = centre.
    Vector2 pivot{0.5f, 0.5f};
    /// Texture pixels per world unit, for a natural size when the renderer sets none.
    float pixelsPerUnit = 100.0f;

    [[nodiscard]] static Sprite Whole(TextureHandle texture, float pixelsPerUnit = 100.0f) {
        Sprite s;
        s.texture = texture;
        s.pixelsPerUnit = pixelsPerUnit;
        return s;
    }

    /// Region size in pixels (the whole texture's when rect is empty).
    [[nodiscard]] Vector2 PixelSize(const TextureStore& store) const;
    [[nodiscard]] UvRect Uv(const TextureStore& store) const;
    /// PixelSize / pixelsPerUnit.
    [[nodiscard]] Vector2 NaturalSize(const TextureStore& store) const;
};

/// Per-renderer drawing options, named after what the game's templates set.
struct Material {
    BlendMode blend = BlendMode::Normal;
    /// Repeats of the texture across the drawn rectangle (the beam's middle sets x to its stretch).
    Vector2 mainTextureScale{1.0f, 1.0f};
    /// Shift of the texture in repeats (scrolling backdrops).
    Vector2 mainTextureOffset{0.0f, 0.0f};
    /// Draws the texture's greyscale copy (disabled interface elements).
    bool greyscale = false;
};

}  // namespace kestrix::engine
