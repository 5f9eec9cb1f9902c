#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace kestrix::engine {

/// A stretch of text with one look. A span without an explicit colour or size
/// uses the Text's own.
struct TextSpan {
    std::string text;
    Color color{};
    float size = 0.0f;
    bool hasColor = false;
    bool hasSize = false;

    bool operator==(const TextSpan&) const = default;
};

/// The markup of interface texts: `<color=#rrggbb>` or `<color=#rrggbbaa>` ...
/// `</color>` and `<size=N>` ... `</size>`, nested freely. Each closing tag
/// ends the innermost open tag of its own kind. Anything that does not parse
/// as one of these (unknown names, bad values, a closing tag with nothing
/// open, a '<' without '>') stays in the text as typed, so a typo shows up on
/// screen instead of eating words. A tag left open runs to the end.
class RichText {
public:
    /// Replaces `out` with the spans of `markup`; adjacent spans with the same
    /// look are merged and empty ones dropped. Reuses `out`'s storage.
    static void Parse(std::string_view markup, std::vector<TextSpan>& out);
    [[nodiscard]] static std::vector<TextSpan> Parse(std::string_view markup);
    /// The text without its tags (what the player reads).
    [[nodiscard]] static std::string Strip(std::string_view markup);
};

}  // namespace kestrix::engine
