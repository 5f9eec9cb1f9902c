/*
 * Settles on the data folder in one of two ways: a path from the caller is made absolute,
 * normalised and created if needed, and without one SDL supplies a per-user folder. A given path
 * that cannot be used ends in a logged error and no result; it does not fall back to SDL's folder.
 */
#include "engine/platform/DataDir.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <system_error>

namespace kestrix::engine {

std::optional<std::filesystem::path> DataDir::Resolve(const std::optional<std::filesystem::path>& overridePath) {
    namespace fs = std::filesystem;
    if (overridePath.has_value()) {
        if (overridePath->empty()) {
            Log::Error("Data dir: --data-dir was given an empty path");
            return std::nullopt;
        }
        std::error_code ec;
        fs::path dir = fs::absolute(*overridePath, ec);
        if (ec) {
            Log::Error("Data dir: cannot resolve %s: %s", overridePath->c_str(), ec.message().c_str());
            return std::nullopt;
        }
        dir = dir.lexically_normal();
        // A path ending in a separator has an empty filename, so parent_path turns "/tmp/saves/"
        // into "/tmp/saves".
        if (!dir.has_filename()) dir = dir.parent_path();
        fs::create_directories(dir, ec);
        if (ec) {
            Log::Error("Data dir: cannot create %s: %s", dir.c_str(), ec.message().c_str());
            return std::nullopt;
        }
        if (!fs::is_directory(dir, ec)) {
            Log::Error("Data dir: %s exists and is not a folder", dir.c_str());
            return std::nullopt;
        }
        return dir;
    }
    char* pref = SDL_GetPrefPath(kOrganisation, kApplication);
    if (pref == nullptr) {
        Log::Error("Data dir: SDL could not provide a per-user folder: %s", SDL_GetError());
        return std::nullopt;
    }
    fs::path dir(pref);
    // The caller owns SDL's string; it is released once `dir` holds a copy.
    SDL_free(pref);
    if (!dir.has_filename()) dir = dir.parent_path();  // SDL ends the path with a separator
    return dir;
}

}  // namespace kestrix::engine
