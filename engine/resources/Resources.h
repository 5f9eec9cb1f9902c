#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix::engine {

/// Authored content, addressed by resource path: the file path under the
/// content root without extension ("CharacterInfo/hero_1" ->
/// <root>/CharacterInfo/hero_1.json).
///
/// Content root, first that applies: SetContentRoot; $KESTRIX_CONTENT_DIR;
/// the installed layout, <exe dir>/../share/kestrix/content (the path from the
/// install's bin dir to its data dir); <exe dir>/content; the source tree's
/// content/ compiled in (the build tree).
///
/// Parsed JSON is cached process-wide behind a mutex and never changed once
/// cached, so worlds on several threads may share it.
/// Resource paths are relative and may not climb out of the root ("..").
class Resources {
public:
    using Json = std::shared_ptr<const nlohmann::json>;

    /// Uses `root` as the content root from now on and empties the cache;
    /// an empty path goes back to the automatic choice.
    static void SetContentRoot(const std::filesystem::path& root);
    [[nodiscard]] static std::filesystem::path ContentRoot();

    /// The automatic choice, spelt out for tests: `envValue` when non-empty,
    /// else the first of `exeDir`/`installedRelative`, `exeDir`/content,
    /// `compiled` that is a folder, else `compiled`.
    [[nodiscard]] static std::filesystem::path FindContentRoot(
        std::string_view envValue, const std::filesystem::path& compiled, const std::filesystem::path& exeDir,
        const std::filesystem::path& installedRelative = "../share/kestrix/content");

    /// The parsed `<path>.json`, or null after logging one line (missing file
    /// naming the path; bad JSON with the path and the parser's line/column).
    [[nodiscard]] static Json LoadJson(std::string_view path);
    /// The same document, read without keeping it (a cached copy is still used): for
    /// large documents whose reader keeps its own parsed form (skeletons).
    [[nodiscard]] static Json LoadJsonUncached(std::string_view path);

    /// Whether `<path>.json` exists (no log).
    [[nodiscard]] static bool Exists(std::string_view path);
    /// Whether `<path>` with one of `extensions` exists (no log).
    [[nodiscard]] static bool Exists(std::string_view path, std::initializer_list<std::string_view> extensions);

    /// Resource paths of the files directly in folder `path` (extension
    /// dropped, sorted, each once). Empty when the folder is missing.
    [[nodiscard]] static std::vector<std::string> ListDir(std::string_view path);

    /// The file for a non-JSON asset: `<path>` plus the first of `extensions`
    /// (".ogg" or "ogg") that exists. Logs one line when none does. A file found
    /// is remembered (content is fixed while the game runs) until the root
    /// changes or ClearCache.
    [[nodiscard]] static std::optional<std::filesystem::path> ResolveFile(
        std::string_view path, std::initializer_list<std::string_view> extensions);

    /// Drops every cached document and found file (next loads read the files again),
    /// and every value made from them (AssetCache).
    static void ClearCache();

    /// Changes whenever the content root changes or the cache is cleared: a
    /// value made from content under one generation is stale under another.
    [[nodiscard]] static uint64_t Generation();
};

}  // namespace kestrix::engine
