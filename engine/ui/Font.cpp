/*
 * Turns a face and pixel size into an open SDL_ttf font, remembering both successes and failures.
 * A request goes through GetLocked, which starts SDL_ttf if needed, looks in the cache, and on a
 * miss has ResolveLocked pick the file through Choose before opening it. All of this shares one
 * FontState, so callers of GetLocked must already hold the mutex, while PathFor takes it itself.
 */
#include "engine/ui/Font.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace kestrix::engine {
namespace {

// Guarded by Fonts::Mutex(); process-wide on purpose: fonts are read-only
// once opened and every TTF call is serialised anyway.
struct FontState {
    FontState() = default;
    FontState(const FontState&) = delete;
    FontState& operator=(const FontState&) = delete;
    // At process exit: close what was opened, so leak checkers see a clean end.
    ~FontState() {
        for (auto& [key, font] : open) {
            // Null entries stand for fonts that failed to open, so they are skipped. Fonts are
            // closed before TTF_Quit because they must not outlive the library.
            if (font != nullptr) TTF_CloseFont(font);
        }
        open.clear();
        if (weInit) TTF_Quit();
    }
    bool initTried = false;
    // True only when GetLocked itself started SDL_ttf; if it was already running, the matching
    // TTF_Quit is left to whoever started it.
    bool weInit = false;
    bool initOk = false;
    std::array<bool, kFontFaceCount> resolved{};
    std::array<std::string, kFontFaceCount> paths{};
    // Keyed by face value and clamped pixel size, so Body at 24 is (1, 24).
    std::map<std::pair<int, int>, TTF_Font*> open;
    std::array<bool, kFontFaceCount> failedLogged{};
};

FontState& State() {
    static FontState s;
    return s;
}

std::vector<std::string> Preferred(FontFace face) {
    const std::string bebas = "/usr/share/fonts/opentype/bebas-neue/";
    const std::string roboto = "/usr/share/fonts/truetype/roboto/unhinted/";
    switch (face) {
        case FontFace::Title: return {bebas + "BebasNeue-Regular.otf", bebas + "BebasNeue-Bold.otf"};
        case FontFace::Body: return {roboto + "RobotoTTF/Roboto-Regular.ttf", roboto + "Roboto-Regular.ttf"};
        case FontFace::BodyBold: return {roboto + "RobotoTTF/Roboto-Bold.ttf", roboto + "Roboto-Bold.ttf"};
        case FontFace::BodyMedium: return {roboto + "RobotoTTF/Roboto-Medium.ttf", roboto + "Roboto-Medium.ttf"};
    }
    return {};
}

std::vector<std::string> Fallback(FontFace face) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    if (face == FontFace::BodyBold || face == FontFace::Title) {
        return {dejavu + "DejaVuSans-Bold.ttf", dejavu + "DejaVuSans.ttf"};
    }
    return {dejavu + "DejaVuSans.ttf"};
}

bool FileExists(const std::string& p) {
    // With an error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

const std::string& ResolveLocked(FontFace face) {
    FontState& s = State();
    int i = static_cast<int>(face);
    if (!s.resolved[i]) {
        // Set before the search so that a face with no file is also settled: its path stays empty
        // and the error is logged once.
        s.resolved[i] = true;
        auto pref = Preferred(face);
        auto fb = Fallback(face);
        bool usedFallback = false;
        s.paths[i] = Fonts::Choose(pref, fb, FileExists, usedFallback);
        if (s.paths[i].empty()) {
            Log::Error("Font %s: no font file found (not even DejaVu); texts in this face are not drawn",
                       Fonts::FaceName(face));
        } else if (usedFallback) {
            Log::Warning("Font %s missing (%s); using %s", Fonts::FaceName(face), pref.front().c_str(),
                         s.paths[i].c_str());
        }
    }
    return s.paths[i];
}

}  // namespace

const char* Fonts::FaceName(FontFace face) {
    switch (face) {
        case FontFace::Title: return "Title";
        case FontFace::Body: return "Body";
        case FontFace::BodyBold: return "BodyBold";
        case FontFace::BodyMedium: return "BodyMedium";
    }
    return "?";
}

std::mutex& Fonts::Mutex() {
    static std::mutex m;
    return m;
}

std::string Fonts::Choose(std::span<const std::string> preferred, std::span<const std::string> fallback,
                          const std::function<bool(const std::string&)>& exists, bool& usedFallback) {
    // Stays false when neither list has a match, so callers must check for an empty result first,
    // as ResolveLocked does.
    usedFallback = false;
    for (const auto& p : preferred) {
        if (exists(p)) return p;
    }
    for (const auto& p : fallback) {
        if (exists(p)) {
            usedFallback = true;
            return p;
        }
    }
    return {};
}

// Must not be called with Mutex() held: the mutex is not recursive. Code already under the lock
// uses ResolveLocked.
std::string Fonts::PathFor(FontFace face) {
    std::lock_guard lock(Mutex());
    return ResolveLocked(face);
}

TTF_Font* Fonts::GetLocked(FontFace face, int pixelSize) {
    FontState& s = State();
    if (!s.initTried) {
        s.initTried = true;
        if (TTF_WasInit() > 0) {
            s.initOk = true;
        } else {
            s.initOk = TTF_Init() == 0;
            s.weInit = s.initOk;
        }
        if (!s.initOk) Log::Error("TTF_Init failed: %s; texts are not drawn", TTF_GetError());
    }
    if (!s.initOk) return nullptr;
    // Clamping comes before the key is built, so sizes 600 and 512 share one cache entry.
    pixelSize = std::clamp(pixelSize, 1, 512);
    auto key = std::make_pair(static_cast<int>(face), pixelSize);
    if (auto it = s.open.find(key); it != s.open.end()) return it->second;
    const std::string& path = ResolveLocked(face);
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize);
    // Each size fails separately but the log is per face: Body failing at 18 and 24 gives two null
    // entries and one line. An empty path was already reported by ResolveLocked.
    if (font == nullptr && !path.empty() && !s.failedLogged[static_cast<size_t>(face)]) {
        s.failedLogged[static_cast<size_t>(face)] = true;
        Log::Error("Font %s: cannot open %s: %s", FaceName(face), path.c_str(), TTF_GetError());
    }
    s.open.emplace(key, font);  // a failure is remembered too, so it is not retried every frame
    return font;
}

}  // namespace kestrix::engine
