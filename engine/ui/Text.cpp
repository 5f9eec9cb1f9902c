/*
 * Draws a string as one textured quad, using textures shared through the UI system's text cache.
 * Setters only store values; Draw compares the resulting style with the one drawn last, builds a
 * key when something differs, and swaps its cache entry if the key changed. Each entry held is
 * given back under the same key, on a change or on destruction. Layout and rasterising work in
 * output pixels, while placement works in canvas units, with the text pixel scale converting
 * between them.
 */
#include "engine/ui/Text.h"

#include <cmath>
#include <cstdio>

#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextTextureCache.h"
#include "engine/ui/UISystem.h"

namespace kestrix::engine {
namespace {

HorizontalAlign HAlign(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft: return HorizontalAlign::Left;
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter: return HorizontalAlign::Center;
        default: return HorizontalAlign::Right;
    }
}

VerticalAlign VAlign(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::UpperCenter:
        case TextAnchor::UpperRight: return VerticalAlign::Top;
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight: return VerticalAlign::Middle;
        default: return VerticalAlign::Bottom;
    }
}

// Rounds to the nearest of 256 levels, so 0.5 becomes 128 (0x80). Alpha is left out, which keeps
// fades from changing the cache key.
uint32_t Rgb8(Color c) {
    auto q = [](float v) { return static_cast<uint32_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    return (q(c.r) << 16) | (q(c.g) << 8) | q(c.b);
}

}  // namespace

void Text::SetText(std::string_view value) {
    if (value == text_) return;
    text_.assign(value);
    // Only the string needs a flag; style changes are found by Draw comparing against drawnStyle_.
    textDirty_ = true;
}

void Text::SetFont(FontFace face) { style_.font = face; }
void Text::SetFontSize(int pixels) { style_.size = std::max(1, pixels); }
// Only the horizontal part goes into the style and so the key. Going from UpperLeft to LowerLeft
// just moves the quad and keeps the texture.
void Text::SetAlignment(TextAnchor anchor) {
    alignment_ = anchor;
    style_.align = HAlign(anchor);
}
void Text::SetWrap(bool on) { wrap_ = on; }
void Text::SetLineSpacing(float multiple) { style_.lineSpacing = multiple > 0.0f ? multiple : 1.0f; }
void Text::SetRichText(bool on) { style_.richText = on; }
void Text::SetOutline(int width, Color outlineColor) {
    style_.outlineWidth = std::max(0, width);
    style_.outlineColor = outlineColor;
}
void Text::SetShadow(Vector2 offset, Color shadowColor) {
    style_.shadowOffset = offset;
    style_.shadowColor = shadowColor;
}

TextStyle Text::CurrentStyle() const {
    TextStyle s = style_;
    Color c = drawColor();
    // Alpha is applied per vertex, so fading never re-renders.
    s.color = Color{c.r, c.g, c.b, 1.0f};
    float w = rect_ != nullptr ? rect_->rect().w : 0.0f;
    // Zero stands for no wrapping, so a wrapped text in an empty rectangle gets a width of 1
    // instead. Rounding keeps sub-pixel width changes from producing new styles.
    s.wrapWidth = wrap_ ? std::max(1.0f, std::round(w)) : 0.0f;
    return s;
}

int Text::LineCount() const {
    TextLayoutResult r;
    if (!TextLayout::Layout(text_, CurrentStyle(), r)) return 0;
    return text_.empty() ? 0 : r.lineCount();
}

// Lays the text out twice, because the width must come from unwrapped lines and the height from
// wrapped ones.
Vector2 Text::PreferredSize() const {
    TextStyle s = CurrentStyle();
    TextLayoutResult wrapped;
    (void)TextLayout::Layout(text_, s, wrapped);
    s.wrapWidth = 0.0f;
    TextLayoutResult free;
    (void)TextLayout::Layout(text_, s, free);
    return {free.width, wrapped.height};
}

RectF Text::ContentRect(Vector2 content) const {
    RectF r = rect_ != nullptr ? rect_->rect() : RectF{};
    float x = r.x;
    switch (style_.align) {
        case HorizontalAlign::Left: break;
        case HorizontalAlign::Center: x = r.x + (r.w - content.x) * 0.5f; break;
        case HorizontalAlign::Right: x = r.x + r.w - content.x; break;
    }
    // y points up, so the block is placed by its top edge. With r.y = -50, r.h = 100 and content
    // 20 high, Middle gives top 10 and a rectangle from -10 to 10; Bottom gives top -30 and starts
    // at -50. Content taller than the rectangle spills below it for Top and above it for Bottom.
    float top = r.y + r.h;
    switch (VAlign(alignment_)) {
        case VerticalAlign::Top: break;
        case VerticalAlign::Middle: top = r.y + (r.h + content.y) * 0.5f; break;
        case VerticalAlign::Bottom: top = r.y + content.y; break;
    }
    return {x, top - content.y, content.x, content.y};
}

// Everything that changes the pixels must be in here, or two different looks would share a
// texture. The text comes last, so a '|' inside it cannot be mistaken for a field separator.
// Without a shadow its colour is written as 0, so an unused colour does not split entries.
void Text::BuildKey(const TextStyle& s, std::string& out) const {
    char head[160];
    std::snprintf(head, sizeof head, "%d|%d|%06x|%.1f|%d|%.3f|%d|%d|%08x|%.1f,%.1f|%08x|", static_cast<int>(s.font),
                  s.size, Rgb8(s.color), static_cast<double>(s.wrapWidth), static_cast<int>(s.align),
                  static_cast<double>(s.lineSpacing), s.richText ? 1 : 0, s.outlineWidth, s.outlineColor.ToRGBA8(),
                  static_cast<double>(s.shadowOffset.x), static_cast<double>(s.shadowOffset.y),
                  s.hasShadow() ? s.shadowColor.ToRGBA8() : 0u);
    out.assign(head);
    out.append(text_);
}

// key_ has to be intact when Release is called, so it is cleared afterwards. Repeated calls do
// nothing, and with no world or UI system left only the local state is dropped.
void Text::ReleaseEntry() {
    if (!hasEntry_) return;
    hasEntry_ = false;
    if (World* w = World::Current()) {
        if (UISystem* ui = w->FindService<UISystem>()) ui->textCache().Release(key_);
    }
    key_.clear();
    texture_ = {};
}

void Text::OnDestroy() {
    ReleaseEntry();
    Graphic::OnDestroy();
}

void Text::Draw(UIDrawContext& ctx) {
    if (rect_ == nullptr) return;
    const float k = ctx.ui.textPixelScale();
    // Laid out and rasterised in output pixels; placed in canvas units.
    TextStyle s = CurrentStyle();
    if (k != 1.0f) {
        s.size = std::max(1, static_cast<int>(std::lround(static_cast<float>(s.size) * k)));
        // Zero has to stay zero, since it means no wrapping.
        s.wrapWidth = s.wrapWidth > 0.0f ? std::round(s.wrapWidth * k) : 0.0f;
        s.outlineWidth = static_cast<int>(std::lround(static_cast<float>(s.outlineWidth) * k));
        s.shadowOffset = s.shadowOffset * k;
    }
    if (textDirty_ || !(s == drawnStyle_) || !hasEntry_) {
        textDirty_ = false;
        drawnStyle_ = s;
        std::string key;
        BuildKey(s, key);
        // A style can differ and still print the same key, as the key rounds its floats; the
        // current entry is then kept.
        if (!hasEntry_ || key != key_) {
            ReleaseEntry();
            if (text_.empty()) return;
            TextureStore& store = ctx.textures;
            const std::string& body = text_;
            // The callback lays out and rasterises the text in output pixels; it returns false if
            // either step fails, before a texture is created.
            const TextTextureCache::Entry* e = ctx.ui.textCache().Acquire(key, [&](TextTextureCache::Entry& out) {
                TextLayoutResult layout;
                if (!TextLayout::Layout(body, s, layout)) return false;
                Image pixels;
                int pad = 0;
                if (!TextLayout::Render(layout, s, pixels, pad)) return false;
                out.texture = store.Create(std::move(pixels));
                out.contentSize = {layout.width, layout.height};
                out.padding = pad;
                out.lineCount = layout.lineCount();
                return true;
            });
            if (e == nullptr) return;  // nothing to draw (spaces only, no font): tried again on the next change
            hasEntry_ = true;
            // Must be the very key given to Acquire, as ReleaseEntry hands it back to the cache.
            key_ = std::move(key);
            texture_ = e->texture;
            // Back to canvas units: at k = 2 a layout 100 pixels wide takes 50 units. padding_
            // stays in pixels and is divided where it is used.
            content_ = e->contentSize / k;
            padding_ = e->padding;
        }
    }
    if (!hasEntry_) return;
    RectF c = ContentRect(content_);
    float pad = static_cast<float>(padding_) / k;
    // The texture has a margin around the text for what reaches past it, so the quad grows by that
    // margin on every side while the text itself stays aligned.
    RectF quad{c.x - pad, c.y - pad, c.w + 2 * pad, c.h + 2 * pad};
    // Size the quad to the texture exactly (texture pixels / k = canvas units).
    int tw = ctx.textures.Width(texture_), th = ctx.textures.Height(texture_);
    if (tw > 0 && th > 0) {
        // The top edge is held while the height changes, so a size difference shows at the bottom
        // and the first line does not shift.
        float top = quad.y + quad.h;
        quad.w = static_cast<float>(tw) / k;
        quad.h = static_cast<float>(th) / k;
        quad.y = top - quad.h;
    }
    // Whole pixels keep glyphs sharp when the element is not scaled or turned.
    Matrix2D world = rect_->transform()->localToWorldMatrix();
    // Snapping is done only when one canvas unit is one output pixel. The top-left corner is moved
    // to the nearest whole position: at sx = 10.3 the quad shifts by -0.3.
    if (k == 1.0f && world.a == 1.0f && world.d == 1.0f && world.b == 0.0f && world.c == 0.0f) {
        float sx = world.tx + quad.x, sy = world.ty + quad.y + quad.h;
        quad.x += std::round(sx) - sx;
        quad.y += std::round(sy) - sy;
    }
    Color dc = drawColor();
    // The text colour is already in the texture, so the vertex colour is white and carries only
    // alpha; passing the colour here would apply it twice.
    ctx.Quad(texture_, world, quad, UvRect{}, Color{1, 1, 1, dc.a});
}

}  // namespace kestrix::engine
