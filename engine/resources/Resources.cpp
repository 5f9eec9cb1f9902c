#include "engine/resources/Resources.h"

#include "engine/core/Log.h"
#include "engine/platform/OutsideFile.h"
#include "engine/resources/AssetCache.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

// Normally set by the build for every engine target.
#ifndef KESTRIX_CONTENT_DIR
#define KESTRIX_CONTENT_DIR "content"
#endif
// Where `cmake --install` puts the content, relative to the installed executable.
#ifndef KESTRIX_INSTALLED_CONTENT_DIR
#define KESTRIX_INSTALLED_CONTENT_DIR "../share/kestrix/content"
#endif

namespace kestrix::engine {
namespace {

namespace fs = std::filesystem;

// Process-wide by design: content is read-only, and every access holds the lock.
struct ResourceState {
    std::mutex mutex;
    fs::path overrideRoot;
    std::optional<fs::path> resolvedRoot;
    std::unordered_map<std::string, Resources::Json> cache;
    uint64_t generation = 0;  // bumped when the root changes or the cache is cleared
};

ResourceState& State() {
    static ResourceState state;
    return state;
}

fs::path ExecutableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// Resource paths come from content and saved names; keep them inside the root.
bool IsSafeResourcePath(std::string_view path, bool allowEmpty) {
    if (path.empty()) return allowEmpty;
    if (path.find('\0') != std::string_view::npos) return false;
    const fs::path p{std::string(path)};
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    return std::none_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; });
}

fs::path Under(std::string_view path) { return Resources::ContentRoot() / fs::path(std::string(path)); }

fs::path WithExtension(std::string_view path, std::string_view extension) {
    std::string file(path);
    if (!extension.empty() && extension.front() != '.') file += '.';
    file += extension;
    return Under(file);
}

// Content is authored and ships with the game, but it is still a file from outside:
// the biggest (a skeleton set) is under a megabyte.
constexpr OutsideFileKind kContentFile{"asset", 64u << 20};

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

void Resources::SetContentRoot(const fs::path& root) {
    {
        ResourceState& s = State();
        std::lock_guard lock(s.mutex);
        s.overrideRoot = root;
        s.resolvedRoot.reset();
        s.cache.clear();
        ++s.generation;
    }
    AssetCache::Clear();
}

uint64_t Resources::Generation() {
    ResourceState& s = State();
    std::lock_guard lock(s.mutex);
    return s.generation;
}

fs::path Resources::FindContentRoot(std::string_view envValue, const fs::path& compiled, const fs::path& exeDir,
                                    const fs::path& installedRelative) {
    if (!envValue.empty()) return fs::path(std::string(envValue));
    // An installed binary reads the content installed beside it, never the source tree it was built from
    // (which may still be on disk, but edited, moved or of another version); the build tree has neither
    // folder next to its binaries and falls through to the compiled path.
    std::vector<fs::path> candidates;
    if (!exeDir.empty()) {
        if (!installedRelative.empty()) candidates.push_back(exeDir / installedRelative);
        candidates.push_back(exeDir / "content");
    }
    candidates.push_back(compiled);
    for (const fs::path& c : candidates) {
        std::error_code ec;
        if (!c.empty() && fs::is_directory(c, ec)) return c.lexically_normal();
    }
    return compiled;
}

fs::path Resources::ContentRoot() {
    ResourceState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.overrideRoot.empty()) return s.overrideRoot;
    if (!s.resolvedRoot) {
        const char* env = std::getenv("KESTRIX_CONTENT_DIR");
        s.resolvedRoot = FindContentRoot(env != nullptr ? env : "", KESTRIX_CONTENT_DIR, ExecutableDir(),
                                         KESTRIX_INSTALLED_CONTENT_DIR);
    }
    return *s.resolvedRoot;
}

namespace {

// Reads and parses `<path>.json` without touching the cache; null after one log line.
Resources::Json ReadDocument(const std::string& key, const fs::path& file) {
    std::string text;
    std::string error;
    switch (ReadOutsideFile(file, kContentFile, text, error)) {
        case ReadResult::Ok: break;
        case ReadResult::Missing:
            Log::Error("Resources: missing asset '%s' (%s)", key.c_str(), file.c_str());
            return nullptr;
        case ReadResult::TooLarge:
        case ReadResult::Failed:
            Log::Error("Resources: cannot read asset '%s': %s", key.c_str(), error.c_str());
            return nullptr;
    }
    // Skeletons and records recurse over the document: refuse one too deep before it is parsed.
    if (std::string why; !JsonDepthWithin(text, why)) {
        Log::Error("Resources: bad JSON in '%s' (%s): %s", key.c_str(), file.c_str(), why.c_str());
        return nullptr;
    }
    try {
        return std::make_shared<const nlohmann::json>(nlohmann::json::parse(text));
    } catch (const nlohmann::json::parse_error& e) {
        Log::Error("Resources: bad JSON in '%s' (%s): %s", key.c_str(), file.c_str(), ForLog(e.what(), 200).c_str());
        return nullptr;
    }
}

bool RefuseUnsafe(std::string_view path) {
    if (IsSafeResourcePath(path, false)) return false;
    Log::Error("Resources: refusing resource path '%.*s'", static_cast<int>(path.size()), path.data());
    return true;
}

}  // namespace

Resources::Json Resources::LoadJson(std::string_view path) {
    if (RefuseUnsafe(path)) return nullptr;
    ResourceState& s = State();
    const std::string key(path);
    uint64_t generation = 0;
    {
        std::lock_guard lock(s.mutex);
        if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
        generation = s.generation;
    }
    Json doc = ReadDocument(key, WithExtension(path, ".json"));
    if (!doc) return nullptr;

    std::lock_guard lock(s.mutex);
    // Read under an older root or before a clear: hand it out, but do not cache it.
    if (generation != s.generation) return doc;
    // Another thread may have loaded it meanwhile; everyone shares the first copy.
    return s.cache.emplace(key, std::move(doc)).first->second;
}

Resources::Json Resources::LoadJsonUncached(std::string_view path) {
    if (RefuseUnsafe(path)) return nullptr;
    const std::string key(path);
    {
        ResourceState& s = State();
        std::lock_guard lock(s.mutex);
        if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    }
    return ReadDocument(key, WithExtension(path, ".json"));
}

bool Resources::Exists(std::string_view path) {
    return IsSafeResourcePath(path, false) && IsFile(WithExtension(path, ".json"));
}

bool Resources::Exists(std::string_view path, std::initializer_list<std::string_view> extensions) {
    if (!IsSafeResourcePath(path, false)) return false;
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](std::string_view ext) { return IsFile(WithExtension(path, ext)); });
}

std::vector<std::string> Resources::ListDir(std::string_view path) {
    std::vector<std::string> out;
    if (!IsSafeResourcePath(path, true)) {
        Log::Error("Resources: refusing resource path '%.*s'", static_cast<int>(path.size()), path.data());
        return out;
    }
    const fs::path dir = path.empty() ? ContentRoot() : Under(path);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;  // .gitkeep and editor files
        const std::string stem = it->path().stem().string();
        out.push_back(path.empty() ? stem : std::string(path) + "/" + stem);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::optional<fs::path> Resources::ResolveFile(std::string_view path,
                                               std::initializer_list<std::string_view> extensions) {
    if (!IsSafeResourcePath(path, false)) {
        Log::Error("Resources: refusing resource path '%.*s'", static_cast<int>(path.size()), path.data());
        return std::nullopt;
    }
    // Content does not change while the game runs, and a fighter's sounds are
    // looked up per battle: a found file is remembered, a missing one is not.
    std::string key(path);
    key += '\n';
    for (std::string_view ext : extensions) {
        key += ext;
        key += '\n';
    }
    // When none can be used, one that is there but cannot be read is reported as such, not as missing.
    std::string unreadable;
    const auto found = AssetCache::Keep<fs::path>(
        key,
        [&]() -> AssetCache::Ptr<fs::path> {
            for (std::string_view ext : extensions) {
                fs::path file = WithExtension(path, ext);
                std::string error;
                const ReadResult check = CheckOutsideFile(file, kContentFile, error);
                if (check == ReadResult::Ok) return std::make_shared<const fs::path>(std::move(file));
                if (check != ReadResult::Missing && unreadable.empty()) unreadable = error;
            }
            return nullptr;
        },
        false);
    if (found) return *found;
    if (!unreadable.empty()) {
        Log::Error("Resources: cannot read asset '%.*s': %s", static_cast<int>(path.size()), path.data(),
                   unreadable.c_str());
        return std::nullopt;
    }
    std::string tried;
    for (std::string_view ext : extensions) {
        if (!tried.empty()) tried += ", ";
        if (!ext.empty() && ext.front() != '.') tried += '.';
        tried += ext;
    }
    Log::Error("Resources: missing asset '%.*s' (tried %s under %s)", static_cast<int>(path.size()), path.data(),
               tried.c_str(), ContentRoot().c_str());
    return std::nullopt;
}

void Resources::ClearCache() {
    {
        ResourceState& s = State();
        std::lock_guard lock(s.mutex);
        s.cache.clear();
        ++s.generation;
    }
    AssetCache::Clear();
}

}  // namespace kestrix::engine
