#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace kestrix::engine {

enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// A text in its rectangle, drawn with SDL2_ttf. Rich text tags (`<color>`,
/// `<size>`) are honoured when `richText` is on. The rendered texture is cached
/// by everything that changes its pixels and re-made only when one of those
/// changes: fading (colour alpha, group alpha) and scaling (the Transform) are
/// free. Lines wrap at the rectangle's width when `wrap` is on; a text taller
/// than its rectangle overflows it.
class Text : public Graphic {
public:
    Text() = default;

    [[nodiscard]] const std::string& text() const { return text_; }
    void SetText(std::string_view value);

    [[nodiscard]] FontFace font() const { return style_.font; }
    void SetFont(FontFace face);
    [[nodiscard]] int fontSize() const { return style_.size; }
    void SetFontSize(int pixels);
    [[nodiscard]] TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor anchor);
    [[nodiscard]] bool wrap() const { return wrap_; }
    void SetWrap(bool on);
    [[nodiscard]] float lineSpacing() const { return style_.lineSpacing; }
    void SetLineSpacing(float multiple);
    [[nodiscard]] bool richText() const { return style_.richText; }
    void SetRichText(bool on);
    /// Outline of `width` pixels around every glyph (0 = none).
    void SetOutline(int width, Color outlineColor = Color::Black());
    /// Drop shadow at `offset` pixels (x right, y down; (0,0) = none).
    void SetShadow(Vector2 offset, Color shadowColor = Color{0, 0, 0, 0.5f});
    [[nodiscard]] const TextStyle& style() const { return style_; }

    /// Lines of the text as wrapped to the current rectangle (measures with the real font).
    [[nodiscard]] int LineCount() const;
    /// Size the text needs unwrapped (width) and wrapped to the rectangle (height).
    [[nodiscard]] Vector2 PreferredSize() const;
    /// Canvas-local rectangle (y up, around the pivot) that a block of `content` size takes in the rectangle.
    [[nodiscard]] RectF ContentRect(Vector2 content) const;

    void Draw(UIDrawContext& ctx) override;
    void OnDestroy() override;

    /// The cache entry drawn last (tests).
    [[nodiscard]] TextureHandle texture() const { return texture_; }
    [[nodiscard]] Vector2 renderedContentSize() const { return content_; }

private:
    [[nodiscard]] TextStyle CurrentStyle() const;
    void BuildKey(const TextStyle& s, std::string& out) const;
    void ReleaseEntry();

    std::string text_;
    TextStyle style_;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool wrap_ = true;

    // What was drawn last.
    std::string key_;
    TextStyle drawnStyle_;
    bool textDirty_ = true;
    TextureHandle texture_{};
    Vector2 content_{};
    int padding_ = 0;
    bool hasEntry_ = false;
};

}  // namespace kestrix::engine
