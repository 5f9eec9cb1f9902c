#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace kestrix::engine {

/// A textured triangle mesh in its object's local space, drawn through the
/// transform. Vertex colours are multiplied by `color`.
class MeshRenderer : public Renderer {
public:
    void Submit(DrawList& list) override;

    /// Replaces the mesh (positions local, uv normalised). Indices refer to
    /// `vertices`; a mesh has at most 65535 vertices.
    void SetMesh(std::vector<Vertex> vertices, std::vector<uint16_t> indices);
    [[nodiscard]] const std::vector<Vertex>& vertices() const { return vertices_; }
    [[nodiscard]] const std::vector<uint16_t>& indices() const { return indices_; }

    [[nodiscard]] TextureHandle texture() const { return texture_; }
    void SetTexture(TextureHandle t) { texture_ = t; }
    [[nodiscard]] Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    [[nodiscard]] BlendMode blend() const { return blend_; }
    void SetBlend(BlendMode b) { blend_ = b; }

private:
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    TextureHandle texture_;
    Color color_ = Color::White();
    BlendMode blend_ = BlendMode::Normal;
};

/// A texture repeated over a rectangle: `size` local units, one repeat every
/// `tileSize` units, shifted by `offset` repeats. Backdrop strips and any
/// length that must grow without stretching its picture.
class TiledSprite : public Renderer {
public:
    void Submit(DrawList& list) override;

    Sprite sprite;
    Vector2 size{1.0f, 1.0f};
    Vector2 tileSize{1.0f, 1.0f};
    Vector2 offset{0.0f, 0.0f};
    Color color = Color::White();
    BlendMode blend = BlendMode::Normal;
};

}  // namespace kestrix::engine
