#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

struct _TTF_Font;

namespace kestrix::engine {

/// The interface's type faces: Bebas Neue for titles and big numbers,
/// Roboto for body text. A missing font file falls back to DejaVu Sans (one
/// log line per face and process).
enum class FontFace : uint8_t { Title, Body, BodyBold, BodyMedium };
inline constexpr int kFontFaceCount = 4;

/// Process-wide font files opened through SDL2_ttf. SDL_ttf is not thread-safe,
/// so every TTF call in the engine runs under Fonts::Mutex(); TTF_Init runs once,
/// the first time a font is needed. Opened fonts are kept until the process ends
/// (a handful of faces and sizes).
class Fonts {
public:
    [[nodiscard]] static const char* FaceName(FontFace face);

    /// The file used for `face` (resolved once; empty when no candidate exists).
    [[nodiscard]] static std::string PathFor(FontFace face);

    /// The first of `preferred` that `exists`, else the first of `fallback`, else
    /// empty; `usedFallback` tells which list answered.
    [[nodiscard]] static std::string Choose(std::span<const std::string> preferred,
                                            std::span<const std::string> fallback,
                                            const std::function<bool(const std::string&)>& exists, bool& usedFallback);

    /// Serialises all TTF calls of the process.
    [[nodiscard]] static std::mutex& Mutex();

    /// With Mutex() held: the face at `pixelSize` (1..512), opened on first use.
    /// nullptr (and one log line) when SDL_ttf or the font cannot be opened.
    [[nodiscard]] static _TTF_Font* GetLocked(FontFace face, int pixelSize);
};

}  // namespace kestrix::engine
