/*
 * Draws a sprite into its object's rectangle, as one quad or as nine. Draw settles colour and
 * texture first, then either takes a single rectangle and its texture coordinates from
 * SimpleGeometry, which fits the aspect and cuts the fill, or stretches a sliced sprite between
 * fixed borders. The plain white texture has no borders worth keeping, so it goes the single-quad
 * way even when sliced.
 */
#include "engine/ui/UIImage.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace kestrix::engine {

// Cuts the texture coordinates by the same share as the rectangle, so the picture is cropped and
// not squeezed. At 0.25 from the right, a rectangle at x 0 of width 200 moves to x 150 with width
// 50, and a full 0 to 1 range becomes 0.75 to 1.
void UIImage::CutFill(float amount, FillOrigin origin, RectF& rect, UvRect& uv) {
    amount = Mathf::Clamp01(amount);
    float du = uv.u1 - uv.u0;
    float keptW = rect.w * amount;
    if (origin == FillOrigin::Left) {
        rect.w = keptW;
        uv.u1 = uv.u0 + du * amount;
    } else {
        rect.x = rect.x + rect.w - keptW;
        rect.w = keptW;
        uv.u0 = uv.u1 - du * amount;
    }
}

void UIImage::SetNativeSize() {
    if (rect_ == nullptr || World::Current() == nullptr) return;
    const TextureStore& store = World::Current()->Service<TextureStore>();
    Vector2 px = sprite.PixelSize(store);
    rect_->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, px.x);
    rect_->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, px.y);
}

void UIImage::SetRoundedPanel(float radius) {
    World* w = World::Current();
    if (w == nullptr) return;
    TextureStore& store = w->Service<TextureStore>();
    // Whole pixels let near radii share one texture by name: 12.3 becomes 12, with a texture of 28
    // and borders of 13, which leaves 2 middle pixels.
    int r = std::clamp(static_cast<int>(std::lround(radius)), 1, 128);
    std::string name = "UI/RoundedPanel/" + std::to_string(r);
    TextureHandle tex;
    if (!store.Find(name, tex)) {
        int size = r * 2 + 4;  // a few plain middle pixels to stretch
        tex = store.Create(procedural::RoundedRect(size, size, static_cast<float>(r), 0.0f, Color::White(),
                                                   Color::White()),
                           name);
        store.Register(name, tex);
    }
    sprite = Sprite::Whole(tex);
    type = ImageType::Sliced;
    auto b = static_cast<float>(r + 1);
    sliceBorder = {b, b, b, b};
}

bool UIImage::SimpleGeometry(const TextureStore& store, RectF& rect, UvRect& uv) const {
    if (rect_ == nullptr) return false;
    rect = rect_->rect();
    uv = sprite.texture.IsWhite() ? UvRect{} : sprite.Uv(store);
    if (preserveAspect && !sprite.texture.IsWhite()) {
        Vector2 px = sprite.PixelSize(store);
        if (px.x > 0.0f && px.y > 0.0f && rect.w > 0.0f && rect.h > 0.0f) {
            float spriteRatio = px.x / px.y;
            float rectRatio = rect.w / rect.h;
            Vector2 pv = rect_->pivot();
            // A square sprite in a 200 by 100 rectangle is drawn 100 by 100; a pivot of 0.5 moves
            // x by 50, a pivot of 0 not at all.
            if (rectRatio > spriteRatio) {
                float w = rect.h * spriteRatio;
                rect.x += (rect.w - w) * pv.x;
                rect.w = w;
            } else {
                float h = rect.w / spriteRatio;
                rect.y += (rect.h - h) * pv.y;
                rect.h = h;
            }
        }
    }
    // Cut last, so the amount refers to the fitted picture and not to the empty margin beside it.
    if (type == ImageType::Filled) CutFill(fillAmount, fillOrigin, rect, uv);
    return rect.w > 0.0f && rect.h > 0.0f;
}

void UIImage::Draw(UIDrawContext& ctx) {
    if (rect_ == nullptr) return;
    Color c = drawColor();
    if (c.a * ctx.alpha <= 0.0f) return;
    TextureHandle tex = sprite.texture;
    if (!ctx.textures.IsValid(tex)) tex = kWhiteTexture;
    if ((greyscale || stateGreyscale()) && !tex.IsWhite()) tex = ctx.textures.Greyscale(tex);
    const Matrix2D& world = rect_->transform()->localToWorldMatrix();

    if (type != ImageType::Sliced || sprite.texture.IsWhite()) {
        RectF r;
        UvRect uv;
        if (!SimpleGeometry(ctx.textures, r, uv)) return;
        ctx.Quad(tex, world, r, uv, c);
        return;
    }

    // Nine-slice. Borders shrink together when the rectangle is smaller than they are.
    RectF r = rect_->rect();
    if (r.w <= 0.0f || r.h <= 0.0f) return;
    UvRect uv = sprite.Uv(ctx.textures);
    Vector2 px = sprite.PixelSize(ctx.textures);
    if (px.x <= 0.0f || px.y <= 0.0f) return;
    float ppu = pixelsPerUnitMultiplier > 0.0f ? pixelsPerUnitMultiplier : 1.0f;
    float l = sliceBorder.left / ppu, rt = sliceBorder.right / ppu;
    float b = sliceBorder.bottom / ppu, t = sliceBorder.top / ppu;
    // Borders of 20 and 20 in a width of 30 scale by 0.75 to 15 each; the middle column is then 0
    // wide and skipped below.
    if (l + rt > r.w && l + rt > 0.0f) {
        float k = r.w / (l + rt);
        l *= k;
        rt *= k;
    }
    if (b + t > r.h && b + t > 0.0f) {
        float k = r.h / (b + t);
        b *= k;
        t *= k;
    }
    float du = uv.u1 - uv.u0, dv = uv.v1 - uv.v0;
    // x edges left to right; y edges bottom to top; v runs top (v0) to bottom (v1).
    float xs[4] = {r.x, r.x + l, r.x + r.w - rt, r.x + r.w};
    // Uses the unscaled borders, since these are sprite pixels; the shrunk ones would show only
    // part of each corner.
    float us[4] = {uv.u0, uv.u0 + du * sliceBorder.left / px.x, uv.u1 - du * sliceBorder.right / px.x, uv.u1};
    float ys[4] = {r.y, r.y + b, r.y + r.h - t, r.y + r.h};
    float vs[4] = {uv.v1, uv.v1 - dv * sliceBorder.bottom / px.y, uv.v0 + dv * sliceBorder.top / px.y, uv.v0};
    for (int iy = 0; iy < 3; ++iy) {
        for (int ix = 0; ix < 3; ++ix) {
            float w = xs[ix + 1] - xs[ix];
            float h = ys[iy + 1] - ys[iy];
            if (w <= 0.0f || h <= 0.0f) continue;
            ctx.Quad(tex, world, {xs[ix], ys[iy], w, h}, {us[ix], vs[iy + 1], us[ix + 1], vs[iy]}, c);
        }
    }
}

}  // namespace kestrix::engine
