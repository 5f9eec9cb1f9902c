/*
 * Turns the sprite, size, colour and material into at most one draw-list call per Submit, with the
 * pivot placed at the local origin and the transform's matrix passed alongside.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/Texture.h"

namespace kestrix::engine {

void SpriteRenderer::SetTexture(TextureHandle texture) {
    // Sprite::Whole starts from a default pivot, so the current one is carried across by hand.
    Vector2 pivot = sprite_.pivot;
    float ppu = sprite_.pixelsPerUnit;
    sprite_ = Sprite::Whole(texture, ppu);
    sprite_.pivot = pivot;
}

Vector2 SpriteRenderer::DrawnSize() const {
    // One non-zero component is enough to count as set, so (2, 0) is returned as is and Submit
    // then draws nothing.
    if (size_.x != 0.0f || size_.y != 0.0f) return size_;
    return sprite_.NaturalSize(Textures::Store());
}

void SpriteRenderer::Submit(DrawList& list) {
    if (color_.a <= 0.0f) return;
    TextureStore& store = Textures::Store();
    if (!store.IsValid(sprite_.texture)) return;
    const Vector2 size = DrawnSize();
    if (size.x == 0.0f || size.y == 0.0f) return;
    TextureHandle texture = material_.greyscale ? store.Greyscale(sprite_.texture) : sprite_.texture;
    // Size (2, 4) with a centred pivot starts at (-1, -2).
    const RectF local{-sprite_.pivot.x * size.x, -sprite_.pivot.y * size.y, size.x, size.y};
    const Matrix2D& m = transform()->localToWorldMatrix();
    const UvRect uv = sprite_.Uv(store);
    const Vector2 tiling = material_.mainTextureScale;
    const Vector2 offset = material_.mainTextureOffset;
    if (tiling == Vector2{1.0f, 1.0f} && offset == Vector2{0.0f, 0.0f}) {
        list.AddQuad(texture, m, local, uv, color_, material_.blend, MakeSortKey(), flipX_, flipY_);
    } else {
        list.AddTiled(texture, m, local, uv, tiling, offset, color_, material_.blend, MakeSortKey(), flipX_, flipY_);
    }
}

}  // namespace kestrix::engine
