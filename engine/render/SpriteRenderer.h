#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace kestrix::engine {

/// Draws a sprite on its object's transform (position, rotation, scale,
/// mirroring by negative scale). The drawn rectangle is `size` world units
/// (or the sprite's natural size when size is zero) around the sprite's pivot.
class SpriteRenderer : public Renderer {
public:
    void Submit(DrawList& list) override;

    [[nodiscard]] const Sprite& sprite() const { return sprite_; }
    void SetSprite(const Sprite& sprite) { sprite_ = sprite; }
    /// Whole texture as the sprite, keeping the current pivot.
    void SetTexture(TextureHandle texture);

    /// Size in local units before the transform's scale; (0, 0) = natural size.
    [[nodiscard]] Vector2 size() const { return size_; }
    void SetSize(Vector2 size) { size_ = size; }
    /// The size actually drawn.
    [[nodiscard]] Vector2 DrawnSize() const;

    [[nodiscard]] Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    [[nodiscard]] bool flipX() const { return flipX_; }
    void SetFlipX(bool v) { flipX_ = v; }
    [[nodiscard]] bool flipY() const { return flipY_; }
    void SetFlipY(bool v) { flipY_ = v; }

    /// Blend, texture tiling/offset and greyscale. The tiling repeats the
    /// texture instead of stretching it (extra quads, no shader).
    [[nodiscard]] Material& material() { return material_; }
    [[nodiscard]] const Material& material() const { return material_; }
    void SetBlend(BlendMode blend) { material_.blend = blend; }

private:
    Sprite sprite_;
    Vector2 size_{0.0f, 0.0f};
    Color color_ = Color::White();
    bool flipX_ = false;
    bool flipY_ = false;
    Material material_;
};

}  // namespace kestrix::engine
