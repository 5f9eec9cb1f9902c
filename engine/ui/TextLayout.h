#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Font.h"
#include "engine/ui/RichText.h"

namespace kestrix::engine {

struct Image;

enum class HorizontalAlign : uint8_t { Left, Center, Right };
enum class VerticalAlign : uint8_t { Top, Middle, Bottom };

/// Everything that decides how a text looks once rendered.
struct TextStyle {
    FontFace font = FontFace::Body;
    int size = 24;                 // pixels (canvas units)
    Color color = Color::White();  // default colour of untagged text
    float wrapWidth = 0.0f;        // <= 0: lines break only at '\n'
    HorizontalAlign align = HorizontalAlign::Left;
    float lineSpacing = 1.0f;  // multiple of the font's line height
    bool richText = true;
    int outlineWidth = 0;  // pixels; 0 = none
    Color outlineColor = Color::Black();
    Vector2 shadowOffset{};  // pixels, x right, y down; (0,0) = none
    Color shadowColor{0, 0, 0, 0.5f};

    [[nodiscard]] bool hasShadow() const { return shadowOffset.x != 0.0f || shadowOffset.y != 0.0f; }
    bool operator==(const TextStyle&) const = default;
};

struct TextRun {
    std::string text;
    int size = 0;
    Color color{};
    float x = 0.0f;  // from the line's left edge
    float width = 0.0f;
};

struct TextLine {
    std::vector<TextRun> runs;
    float width = 0.0f;
    float top = 0.0f;  // from the block's top, y down
    float ascent = 0.0f;
    float height = 0.0f;  // ascent + descent
};

/// A text broken into lines and measured with the real fonts.
struct TextLayoutResult {
    std::vector<TextLine> lines;
    float width = 0.0f;   // widest line
    float height = 0.0f;  // top of the block to the bottom of the last line
    [[nodiscard]] int lineCount() const { return static_cast<int>(lines.size()); }
};

/// Line breaking, measuring and rasterising of interface texts on SDL2_ttf
/// (all calls take the process-wide TTF lock).
///
/// Words wrap at spaces when a wrap width is set; a word wider than the whole
/// line is broken between characters. Spaces where a line wraps are dropped.
class TextLayout {
public:
    /// False when no font could be opened (the result is then empty).
    static bool Layout(std::string_view text, const TextStyle& style, TextLayoutResult& out);
    /// Pixels of the laid out text: `padding` pixels on every side leave room
    /// for outline and shadow. Straight alpha; untagged text in `style.color`
    /// with full alpha (the Text's alpha is applied when drawing).
    static bool Render(const TextLayoutResult& layout, const TextStyle& style, Image& out, int& padding);
    /// Width of a plain single-line string (the input field's caret).
    [[nodiscard]] static float MeasureWidth(std::string_view plain, FontFace font, int size);
    /// Ascent + descent of a face at a size (the caret's height on an empty field).
    [[nodiscard]] static float LineHeight(FontFace font, int size);
};

}  // namespace kestrix::engine
