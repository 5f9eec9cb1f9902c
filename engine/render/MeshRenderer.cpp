/*
 * Turns components into draw list entries: one submits its own triangle mesh, the other a repeated
 * sprite rectangle. SetMesh checks the indices once, so Submit can copy them each frame without
 * testing them again. Both Submit methods return early when nothing could be seen.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"

namespace kestrix::engine {

void MeshRenderer::SetMesh(std::vector<Vertex> vertices, std::vector<uint16_t> indices) {
    // 65536 vertices is the most that 16-bit indices 0..65535 can address. Empty arrays pass this
    // test; Submit skips them later. On refusal the previous mesh is dropped too, so stale
    // geometry is not drawn.
    const bool fits = vertices.size() <= 65536 && indices.size() % 3 == 0 &&
                      std::all_of(indices.begin(), indices.end(), [&](uint16_t i) { return i < vertices.size(); });
    if (!fits) {
        Log::Error("mesh on '%s' refused: %zu vertices, %zu indices out of range or not triangles",
                   gameObject() != nullptr ? gameObject()->name().c_str() : "?", vertices.size(), indices.size());
        vertices_.clear();
        indices_.clear();
        return;
    }
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
}

void MeshRenderer::Submit(DrawList& list) {
    if (vertices_.empty() || indices_.empty() || color_.a <= 0.0f) return;
    if (!Textures::Store().IsValid(texture_)) return;
    MeshSpan span = list.BeginMesh(texture_, static_cast<uint32_t>(vertices_.size()),
                                   static_cast<uint32_t>(indices_.size()), blend_, MakeSortKey());
    if (!span.valid()) return;
    const Matrix2D& m = transform()->localToWorldMatrix();
    const Color32 tint = ToColor32(color_);
    // Adding 127 rounds the quotient to nearest and keeps 255 neutral: 200 * 255 + 127 divided by
    // 255 is 200 again.
    auto mul = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const Vertex& v = vertices_[i];
        span.vertices[i] = {m.TransformPoint(v.position),
                            {mul(v.color.r, tint.r), mul(v.color.g, tint.g), mul(v.color.b, tint.b),
                             mul(v.color.a, tint.a)},
                            v.uv};
    }
    std::copy(indices_.begin(), indices_.end(), span.indices);
}

void TiledSprite::Submit(DrawList& list) {
    // Written as !(x > 0) so that a NaN tile size is refused along with zero and negatives, before
    // the division below.
    if (color.a <= 0.0f || !(tileSize.x > 0.0f) || !(tileSize.y > 0.0f)) return;
    TextureStore& store = Textures::Store();
    if (!store.IsValid(sprite.texture)) return;
    const RectF local{-sprite.pivot.x * size.x, -sprite.pivot.y * size.y, size.x, size.y};
    list.AddTiled(sprite.texture, transform()->localToWorldMatrix(), local, sprite.Uv(store),
                  {size.x / tileSize.x, size.y / tileSize.y}, offset, color, blend, MakeSortKey());
}

}  // namespace kestrix::engine
