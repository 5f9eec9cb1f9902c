/*
 * Turns a string into measured lines and then into pixels. Layout gets styled spans, cuts them
 * into words, spaces and newlines, and feeds these to a line builder that measures with the real
 * fonts and decides where each line ends. Render draws the resulting runs as coverage masks and
 * blends them in colour onto an image; it needs the same style the layout was made with, or widths
 * and glyphs disagree. Measuring and drawing both happen under the lock from Fonts::Mutex, because
 * the font handles are shared.
 */
#include "engine/ui/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/render/Texture.h"

namespace kestrix::engine {
namespace {

enum class PieceKind : uint8_t { Word, Space, Newline };

// The view points into the span's own string, so the span list must outlive the pieces unchanged.
// The index is valid for the resolved list too, which is built in the same order.
struct Piece {
    std::string_view text;
    int span = 0;
    PieceKind kind = PieceKind::Word;
};

struct ResolvedSpan {
    int size = 0;
    Color color{};
};

// Reads a character's byte count from the high bits of its first byte: 0xC3 >> 5 is 0x6, so 2
// bytes; 0xE2 >> 4 is 0xE, so 3. The bytes that follow are not looked at, so the caller must clamp
// the result to what is left.
size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;  // stray continuation byte: step over it alone
}

// Takes no lock itself, so the font lock must already be held. A font that cannot be opened or a
// failed measurement counts as width 0, and Render later skips runs of that width.
class Measurer {
public:
    explicit Measurer(FontFace face) : face_(face) {}
    TTF_Font* Font(int size) const { return Fonts::GetLocked(face_, size); }
    float Width(std::string_view s, int size) const {
        if (s.empty()) return 0.0f;
        TTF_Font* f = Font(size);
        if (f == nullptr) return 0.0f;
        // SDL_ttf wants a null-terminated string, which a view does not promise.
        buf_.assign(s);
        int w = 0, h = 0;
        if (TTF_SizeUTF8(f, buf_.c_str(), &w, &h) != 0) return 0.0f;
        return static_cast<float>(w);
    }

private:
    FontFace face_;
    mutable std::string buf_;
};

// Builds one line at a time. Widths are measured on whole runs (kerning
// and rounding across a run differ from the sum of its words).
class LineBuilder {
public:
    LineBuilder(const Measurer& m, const std::vector<ResolvedSpan>& spans, const TextStyle& style,
                TextLayoutResult& out)
        : m_(m), spans_(spans), style_(style), out_(out) {}

    [[nodiscard]] bool empty() const { return !hasContent_; }
    [[nodiscard]] float x() const { return x_; }

    /// The line's width if `pieces` were appended.
    float Trial(const std::vector<std::pair<std::string_view, int>>& pieces) {
        // Replays what Append would do without changing the line: start from the closed runs, then
        // extend a copy of the last run, because new text of the same style joins it and must be
        // measured with it.
        float w = committed_;
        trial_.clear();
        int size = 0;
        Color color{};
        bool open = false;
        if (!line_.runs.empty()) {
            trial_ = line_.runs.back().text;
            size = line_.runs.back().size;
            color = line_.runs.back().color;
            open = true;
        }
        for (const auto& [text, span] : pieces) {
            const ResolvedSpan& rs = spans_[static_cast<size_t>(span)];
            // A change of size or colour closes the run. With 50 in closed runs, an open run that
            // has grown to 30 and a differently styled piece of 12, the result is 50 + 30 + 12 =
            // 92.
            if (open && (rs.size != size || !(rs.color == color))) {
                w += m_.Width(trial_, size);
                trial_.clear();
            }
            trial_.append(text);
            size = rs.size;
            color = rs.color;
            open = true;
        }
        if (open) w += m_.Width(trial_, size);
        return w;
    }

    void Append(std::string_view text, int span) {
        if (text.empty()) return;
        const ResolvedSpan& rs = spans_[static_cast<size_t>(span)];
        if (!line_.runs.empty() && line_.runs.back().size == rs.size && line_.runs.back().color == rs.color) {
            line_.runs.back().text.append(text);
        } else {
            // The last run can no longer grow, so its width is final. Adding it earlier would
            // count it twice in x_.
            if (!line_.runs.empty()) committed_ += m_.Width(line_.runs.back().text, line_.runs.back().size);
            TextRun r;
            r.text.assign(text);
            r.size = rs.size;
            r.color = rs.color;
            line_.runs.push_back(std::move(r));
        }
        x_ = committed_ + m_.Width(line_.runs.back().text, line_.runs.back().size);
        hasContent_ = true;
    }

    void Finish() {
        float x = 0.0f;
        float asc = 0.0f, desc = 0.0f, skip = 0.0f;
        auto metrics = [&](int size) {
            if (TTF_Font* f = m_.Font(size)) {
                asc = std::max(asc, static_cast<float>(TTF_FontAscent(f)));
                desc = std::max(desc, static_cast<float>(-TTF_FontDescent(f)));
                skip = std::max(skip, static_cast<float>(TTF_FontLineSkip(f)));
            }
        };
        for (auto& r : line_.runs) {
            r.x = x;
            r.width = m_.Width(r.text, r.size);
            x += r.width;
            metrics(r.size);
        }
        // A blank line has no run to take its height from, so it gets that of the style's base
        // size.
        if (line_.runs.empty()) metrics(style_.size);
        line_.width = x;
        line_.ascent = asc;
        line_.height = asc + desc;
        line_.top = nextTop_;
        // Line distance comes from the font's line skip, not from ascent plus descent: a skip of
        // 30 at spacing 1.5 puts the next top 45 lower. The block height stops at the last line's
        // descent, without spacing after it.
        nextTop_ += skip * style_.lineSpacing;
        out_.width = std::max(out_.width, line_.width);
        out_.height = line_.top + line_.height;
        out_.lines.push_back(std::move(line_));
        line_ = TextLine{};
        x_ = 0.0f;
        committed_ = 0.0f;
        hasContent_ = false;
    }

private:
    const Measurer& m_;
    const std::vector<ResolvedSpan>& spans_;
    const TextStyle& style_;
    TextLayoutResult& out_;
    TextLine line_;
    std::string trial_;
    float x_ = 0.0f;
    float committed_ = 0.0f;  // width of every run but the last
    float nextTop_ = 0.0f;
    bool hasContent_ = false;
};

// Cuts each span into pieces that never cross a span border: "ab  c\n" gives the word ab, one
// space piece of two characters, the word c and a newline. A word split by a tag comes out as
// adjacent word pieces, which Layout treats as one word again.
void Tokenize(const std::vector<TextSpan>& spans, std::vector<Piece>& out) {
    for (size_t si = 0; si < spans.size(); ++si) {
        std::string_view t = spans[si].text;
        size_t i = 0;
        while (i < t.size()) {
            char c = t[i];
            // Dropping carriage returns makes "\r\n" act as one newline.
            if (c == '\r') {
                ++i;
                continue;
            }
            PieceKind kind = c == '\n'                 ? PieceKind::Newline
                             : (c == ' ' || c == '\t') ? PieceKind::Space
                                                       : PieceKind::Word;
            size_t j = i + 1;
            if (kind != PieceKind::Newline) {
                while (j < t.size()) {
                    char d = t[j];
                    PieceKind k2 = d == '\n' || d == '\r'    ? PieceKind::Newline
                                   : (d == ' ' || d == '\t') ? PieceKind::Space
                                                             : PieceKind::Word;
                    if (k2 != kind) break;
                    ++j;
                }
            }
            out.push_back({t.substr(i, j - i), static_cast<int>(si), kind});
            i = j;
        }
    }
}

// Straight-alpha "over" of a coverage mask tinted `c` onto `dst` at (ox, oy).
void Composite(Image& dst, SDL_Surface* src, int ox, int oy, Color c) {
    SDL_Surface* s = src;
    SDL_Surface* converted = nullptr;
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        converted = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
        if (converted == nullptr) return;
        s = converted;
    }
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const float cr = Mathf::Clamp01(c.r), cg = Mathf::Clamp01(c.g), cb = Mathf::Clamp01(c.b), ca = Mathf::Clamp01(c.a);
    for (int y = 0; y < s->h; ++y) {
        int dy = oy + y;
        if (dy < 0 || dy >= dst.height) continue;
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            int dx = ox + x;
            if (dx < 0 || dx >= dst.width) continue;
            uint32_t cov = row[x] >> 24;
            if (cov == 0) continue;
            float sa = static_cast<float>(cov) / 255.0f * ca;
            uint8_t* p = dst.At(dx, dy);
            float da = static_cast<float>(p[3]) / 255.0f;
            // Take white at sa 0.5 over a black pixel of alpha 0.5: oa = 0.5 + 0.5 * 0.5 = 0.75,
            // keep = 0.25, and each channel is 0.5 / 0.75 = 0.67, stored as 170. Dividing by oa
            // keeps the stored colour independent of its alpha.
            float oa = sa + da * (1.0f - sa);
            // Both alphas are 0 when a fully transparent tint meets an empty pixel, and mix would
            // divide by 0.
            if (oa <= 0.0f) continue;
            float keep = da * (1.0f - sa);
            auto mix = [&](float sc, uint8_t dc) {
                float v = (sc * sa + (static_cast<float>(dc) / 255.0f) * keep) / oa;
                return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);
            };
            p[0] = mix(cr, p[0]);
            p[1] = mix(cg, p[1]);
            p[2] = mix(cb, p[2]);
            p[3] = static_cast<uint8_t>(Mathf::Clamp01(oa) * 255.0f + 0.5f);
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (converted != nullptr) SDL_FreeSurface(converted);
}

// The share of a line's free width that goes to its left: a line of 120 in a block of 200 starts
// at 0, 40 or 80.
float AlignFactor(HorizontalAlign a) {
    switch (a) {
        case HorizontalAlign::Left: return 0.0f;
        case HorizontalAlign::Center: return 0.5f;
        case HorizontalAlign::Right: return 1.0f;
    }
    return 0.0f;
}

}  // namespace

bool TextLayout::Layout(std::string_view text, const TextStyle& style, TextLayoutResult& out) {
    out = TextLayoutResult{};
    std::vector<TextSpan> spans;
    if (style.richText) {
        RichText::Parse(text, spans);
    } else if (!text.empty()) {
        spans.push_back(TextSpan{std::string(text), {}, 0.0f, false, false});
    }
    std::vector<ResolvedSpan> resolved;
    resolved.reserve(spans.size());
    for (const auto& s : spans) {
        ResolvedSpan r;
        r.size = s.hasSize ? std::max(1, static_cast<int>(std::lround(s.size))) : style.size;
        r.color = s.hasColor ? s.color : Color{style.color.r, style.color.g, style.color.b, 1.0f};
        resolved.push_back(r);
    }
    std::vector<Piece> pieces;
    Tokenize(spans, pieces);

    std::lock_guard lock(Fonts::Mutex());
    Measurer m(style.font);
    if (m.Font(style.size) == nullptr) return false;
    // Empty text succeeds with no lines at all, whereas a single newline gives two.
    if (pieces.empty()) return true;

    const bool wrap = style.wrapWidth > 0.0f;
    const float limit = style.wrapWidth;

    LineBuilder line(m, resolved, style, out);
    // Spaces wait here until the next word shows whether they stay inside the line or fall at its
    // end.
    std::vector<const Piece*> pendingSpaces;
    std::vector<std::pair<std::string_view, int>> trial;
    bool wrapped = false;  // the current line began at a wrap (its leading spaces are dropped)
    size_t i = 0;
    while (i < pieces.size()) {
        const Piece& p = pieces[i];
        if (p.kind == PieceKind::Newline) {
            // Spaces still pending are not appended, so blanks before a newline do not widen the
            // line or shift its alignment.
            for (size_t k = 0; k < p.text.size(); ++k) line.Finish();
            pendingSpaces.clear();
            wrapped = false;
            ++i;
            continue;
        }
        if (p.kind == PieceKind::Space) {
            pendingSpaces.push_back(&p);
            ++i;
            continue;
        }
        // A word: consecutive word pieces, across spans.
        size_t end = i;
        while (end < pieces.size() && pieces[end].kind == PieceKind::Word) ++end;
        bool keepSpaces = !line.empty() || !wrapped;
        if (wrap && !line.empty()) {
            trial.clear();
            for (const Piece* sp : pendingSpaces) trial.emplace_back(sp->text, sp->span);
            for (size_t k = i; k < end; ++k) trial.emplace_back(pieces[k].text, pieces[k].span);
            // Spaces and the whole word are tried together. With a limit of 100, a line of 70 and
            // 38 for space and word, the trial gives 108, so the line ends before the space.
            // Exactly 100 still fits.
            if (line.Trial(trial) > limit) {
                line.Finish();
                wrapped = true;
                keepSpaces = false;
            }
        }
        if (keepSpaces) {
            for (const Piece* sp : pendingSpaces) line.Append(sp->text, sp->span);
        }
        pendingSpaces.clear();
        bool fits = true;
        if (wrap) {
            trial.clear();
            for (size_t k = i; k < end; ++k) trial.emplace_back(pieces[k].text, pieces[k].span);
            fits = line.Trial(trial) <= limit;
        }
        if (fits) {
            for (size_t k = i; k < end; ++k) line.Append(pieces[k].text, pieces[k].span);
        } else {
            // Wider than a whole line: break between characters.
            for (size_t k = i; k < end; ++k) {
                const Piece& wp = pieces[k];
                size_t c = 0;
                while (c < wp.text.size()) {
                    // Clamped so that a sequence cut short at the end of the piece does not carry
                    // c past it.
                    size_t n = std::min(Utf8Length(static_cast<unsigned char>(wp.text[c])), wp.text.size() - c);
                    std::string_view cp = wp.text.substr(c, n);
                    // An empty line takes its first character unchecked; otherwise a limit
                    // narrower than one glyph would put a blank line ahead of it.
                    if (!line.empty()) {
                        trial.clear();
                        trial.emplace_back(cp, wp.span);
                        if (line.Trial(trial) > limit) {
                            line.Finish();
                            wrapped = true;
                        }
                    }
                    line.Append(cp, wp.span);
                    c += n;
                }
            }
        }
        i = end;
    }
    // Text made only of spaces, or ending in spaces after a newline, keeps them; spaces behind the
    // last word are dropped.
    if (line.empty() && !wrapped) {
        for (const Piece* sp : pendingSpaces) line.Append(sp->text, sp->span);
    }
    // A trailing newline opens one more (empty) line.
    if (!line.empty() || out.lines.empty() || pieces.back().kind == PieceKind::Newline) line.Finish();
    return true;
}

bool TextLayout::Render(const TextLayoutResult& layout, const TextStyle& style, Image& out, int& padding) {
    // Outline and shadow add up because the shadow is cast by the outlined glyphs: outline 2 and
    // shadow (3, -4) give 2 + 4 = 6 on each side.
    padding = std::max(0, style.outlineWidth);
    if (style.hasShadow()) {
        padding +=
            static_cast<int>(std::ceil(std::max(std::fabs(style.shadowOffset.x), std::fabs(style.shadowOffset.y))));
    }
    int w = static_cast<int>(std::ceil(layout.width)) + padding * 2;
    int h = static_cast<int>(std::ceil(layout.height)) + padding * 2;
    if (layout.width <= 0.0f || layout.height <= 0.0f || w <= 0 || h <= 0) {
        out = Image{};
        return false;
    }
    out = Image(w, h);
    std::lock_guard lock(Fonts::Mutex());
    const float align = AlignFactor(style.align);
    const SDL_Color white{255, 255, 255, 255};

    enum class Pass { Shadow, Outline, Fill };
    // Each pass covers the whole block before the next starts, so the outline of one run cannot
    // paint over the fill of its neighbour.
    auto draw = [&](Pass pass) {
        for (const auto& line : layout.lines) {
            float lineX = (layout.width - line.width) * align;
            for (const auto& run : line.runs) {
                if (run.width <= 0.0f) continue;
                TTF_Font* f = Fonts::GetLocked(style.font, run.size);
                if (f == nullptr) continue;
                int ox = padding + static_cast<int>(std::lround(lineX + run.x));
                // Runs of different sizes share the line's baseline: with a line ascent of 40, a
                // run whose font has an ascent of 20 starts 20 below the line's top.
                int oy = padding + static_cast<int>(std::lround(line.top + line.ascent)) - TTF_FontAscent(f);
                int outline = pass == Pass::Fill ? 0 : style.outlineWidth;
                if (outline > 0) TTF_SetFontOutline(f, outline);
                SDL_Surface* s = TTF_RenderUTF8_Blended(f, run.text.c_str(), white);
                // Reset before the null check can leave this iteration, since the shared font
                // would otherwise keep the outline for later measuring and drawing.
                if (outline > 0) TTF_SetFontOutline(f, 0);
                if (s == nullptr) continue;
                // The outlined surface is larger by the outline on each side, so it moves up and
                // left to keep the glyphs in place.
                ox -= outline;
                oy -= outline;
                Color c = run.color;
                if (pass == Pass::Shadow) {
                    ox += static_cast<int>(std::lround(style.shadowOffset.x));
                    oy += static_cast<int>(std::lround(style.shadowOffset.y));
                    c = Color{style.shadowColor.r, style.shadowColor.g, style.shadowColor.b,
                              style.shadowColor.a * run.color.a};
                } else if (pass == Pass::Outline) {
                    c = Color{style.outlineColor.r, style.outlineColor.g, style.outlineColor.b,
                              style.outlineColor.a * run.color.a};
                }
                Composite(out, s, ox, oy, c);
                SDL_FreeSurface(s);
            }
        }
    };
    if (style.hasShadow()) draw(Pass::Shadow);
    if (style.outlineWidth > 0) draw(Pass::Outline);
    draw(Pass::Fill);
    return true;
}

// Tags count as literal characters and nothing wraps. Gives 0 for empty text or a missing font.
float TextLayout::MeasureWidth(std::string_view plain, FontFace font, int size) {
    std::lock_guard lock(Fonts::Mutex());
    Measurer m(font);
    return m.Width(plain, size);
}

float TextLayout::LineHeight(FontFace font, int size) {
    std::lock_guard lock(Fonts::Mutex());
    TTF_Font* f = Fonts::GetLocked(font, size);
    // Without a font the size itself serves as height, so a caret does not collapse to nothing.
    if (f == nullptr) return static_cast<float>(size);
    return static_cast<float>(TTF_FontAscent(f) - TTF_FontDescent(f));
}

}  // namespace kestrix::engine
