/*
 * Splits marked-up text into styled spans in one pass from left to right. Parse looks for
 * bracketed pieces, ParseTag decides whether each is a known tag with a valid value, and a Builder
 * keeps the open styles and collects the spans. Text is flushed before a tag changes the style, so
 * each run gets the look that was in force where it stood. Strip reuses the same pass, so it drops
 * exactly the tags that Parse accepts.
 */
#include "engine/ui/RichText.h"

#include <cctype>
#include <cstdlib>

namespace kestrix::engine {
namespace {

// Inclusive limit: a size of 1000 is accepted, 1000.5 is not.
constexpr float kMaxTagSize = 1000.0f;

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast matters: tolower is undefined for negative char values, which bytes outside
        // ASCII can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string_view Unquote(std::string_view v) {
    // Both ends must carry the same quote mark, and the length check keeps a single quote from
    // counting as both.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

bool ParseColor(std::string_view v, Color& out) {
    v = Unquote(v);
    if (v.empty() || v.front() != '#') return false;  // names are not supported: shown as text
    // Either '#' with six digits or '#' with eight. The longest fits buf with one byte left for
    // the terminating zero.
    if (v.size() != 7 && v.size() != 9) return false;
    char buf[10] = {};
    v.copy(buf, v.size());
    return Color::FromHex(buf, out);
}

// Accepts digits with at most one dot, so signs, exponents and words that strtof would take are
// refused first. A lone "." passes the loop but converts to 0 and fails the range check. `out` is
// written only on success.
bool ParseSize(std::string_view v, float& out) {
    v = Unquote(v);
    // Twelve characters at most, so the copy below fits buf and stays zero-terminated.
    if (v.empty() || v.size() > 12) return false;
    bool dot = false;
    for (char c : v) {
        if (c == '.') {
            if (dot) return false;
            dot = true;
        } else if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    char buf[16] = {};
    v.copy(buf, v.size());
    float s = std::strtof(buf, nullptr);
    if (!(s > 0.0f) || s > kMaxTagSize) return false;
    out = s;
    return true;
}

enum class TagKind { None, OpenColor, CloseColor, OpenSize, CloseSize };

struct Tag {
    TagKind kind = TagKind::None;
    Color color{};
    float size = 0.0f;
};

// `body` is what sits between '<' and '>'.
Tag ParseTag(std::string_view body) {
    // The kind stays None unless a name and its value both check out, and the caller then leaves
    // the piece in the text.
    Tag t;
    if (body.empty()) return t;
    if (body.front() == '/') {
        std::string_view name = body.substr(1);
        if (EqualsNoCase(name, "color")) t.kind = TagKind::CloseColor;
        else if (EqualsNoCase(name, "size")) t.kind = TagKind::CloseSize;
        return t;
    }
    size_t eq = body.find('=');
    if (eq == std::string_view::npos) return t;
    std::string_view name = body.substr(0, eq);
    std::string_view value = body.substr(eq + 1);
    if (EqualsNoCase(name, "color")) {
        if (ParseColor(value, t.color)) t.kind = TagKind::OpenColor;
    } else if (EqualsNoCase(name, "size")) {
        if (ParseSize(value, t.size)) t.kind = TagKind::OpenSize;
    }
    return t;
}

// Holds the style while parsing. Colours and sizes have separate stacks, so their tags may overlap
// without nesting properly: closing a colour leaves a size opened after it in force.
class Builder {
public:
    explicit Builder(std::vector<TextSpan>& out) : out_(out) { out_.clear(); }

    // Adds text in the current style, the top of each stack. It extends the last span when the
    // look is equal, so "a<color=#ff0000></color>b" becomes the single span "ab": the empty run is
    // dropped and "b" matches "a" again.
    void Append(std::string_view text) {
        if (text.empty()) return;
        bool hasColor = !colors_.empty();
        bool hasSize = !sizes_.empty();
        Color c = hasColor ? colors_.back() : Color{};
        float s = hasSize ? sizes_.back() : 0.0f;
        if (!out_.empty()) {
            TextSpan& last = out_.back();
            if (last.hasColor == hasColor && last.hasSize == hasSize && (!hasColor || last.color == c) &&
                (!hasSize || last.size == s)) {
                last.text.append(text);
                return;
            }
        }
        TextSpan span;
        span.text.assign(text);
        span.hasColor = hasColor;
        span.hasSize = hasSize;
        span.color = c;
        span.size = s;
        out_.push_back(std::move(span));
    }

    // Applies a tag; false when it means nothing here (a close with nothing open).
    bool Apply(const Tag& t) {
        switch (t.kind) {
            case TagKind::OpenColor: colors_.push_back(t.color); return true;
            case TagKind::OpenSize: sizes_.push_back(t.size); return true;
            case TagKind::CloseColor:
                if (colors_.empty()) return false;
                colors_.pop_back();
                return true;
            case TagKind::CloseSize:
                if (sizes_.empty()) return false;
                sizes_.pop_back();
                return true;
            case TagKind::None: return false;
        }
        return false;
    }

private:
    std::vector<TextSpan>& out_;
    std::vector<Color> colors_;
    std::vector<float> sizes_;
};

}  // namespace

// `runStart` marks the first character not yet flushed and `i` the one being examined. In
// "a<b<size=20>c" the first '<' meets another '<' before any '>', so it stays text; the second
// opens a size, giving the spans "a<b" and "c" at size 20.
void RichText::Parse(std::string_view markup, std::vector<TextSpan>& out) {
    Builder b(out);
    size_t runStart = 0;
    size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] != '<') {
            ++i;
            continue;
        }
        size_t close = markup.find('>', i + 1);
        size_t nextOpen = markup.find('<', i + 1);
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            ++i;  // a lone '<': plain text
            continue;
        }
        Tag tag = ParseTag(markup.substr(i + 1, close - i - 1));
        if (tag.kind == TagKind::None) {
            // Steps over the '<' only; runStart stays, so the rejected piece remains part of the
            // current run.
            ++i;
            continue;
        }
        // Flush the text before the tag in the old style, then switch style.
        std::string_view before = markup.substr(runStart, i - runStart);
        bool closing = tag.kind == TagKind::CloseColor || tag.kind == TagKind::CloseSize;
        if (closing) {
            // Must come before Apply, because Append reads the style from the stacks.
            b.Append(before);
            // For "a</size>b" the "a" is already flushed; the run restarts at the '<', and
            // "</size>b" later merges into the same span because the style did not change.
            if (!b.Apply(tag)) {
                // Nothing to close: the tag is text. The flushed text keeps its style.
                runStart = i;
                ++i;
                continue;
            }
        } else {
            b.Append(before);
            b.Apply(tag);
        }
        i = close + 1;
        runStart = i;
    }
    // The rest after the last tag, in whatever style is still open. If the markup ends with a tag
    // this is empty and Append ignores it.
    b.Append(markup.substr(runStart));
}

std::vector<TextSpan> RichText::Parse(std::string_view markup) {
    std::vector<TextSpan> out;
    Parse(markup, out);
    return out;
}

std::string RichText::Strip(std::string_view markup) {
    std::vector<TextSpan> spans;
    Parse(markup, spans);
    std::string s;
    for (const auto& sp : spans) s += sp.text;
    return s;
}

}  // namespace kestrix::engine
