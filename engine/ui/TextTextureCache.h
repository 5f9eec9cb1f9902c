#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace kestrix::engine {

class TextureStore;

/// Rendered texts of a world, keyed by everything that changes their pixels
/// (string, font, size, colour, wrap width, alignment, effects). Texts with
/// the same key share one texture; an entry nobody uses is kept for a while
/// (a counter flicking between values reuses it) and then freed.
class TextTextureCache {
public:
    struct Entry {
        TextureHandle texture;
        Vector2 contentSize;  // laid out text, without padding
        int padding = 0;      // pixels around the content (outline, shadow)
        int lineCount = 0;
        int refs = 0;
        int idleFrames = 0;
    };
    using Maker = std::function<bool(Entry&)>;

    static constexpr int kMaxIdleEntries = 64;
    static constexpr int kIdleFramesBeforeFree = 120;

    TextTextureCache() = default;
    TextTextureCache(const TextTextureCache&) = delete;
    TextTextureCache& operator=(const TextTextureCache&) = delete;

    /// The entry for `key`, made with `make` when missing (a failed make is not
    /// kept). Counts a reference; pair with Release.
    const Entry* Acquire(const std::string& key, const Maker& make);
    void Release(const std::string& key);
    /// Ages unused entries and frees the old ones' textures (once a frame).
    void Sweep(TextureStore& store);
    /// Frees every texture (world shutdown).
    void Clear(TextureStore* store);

    [[nodiscard]] size_t size() const { return entries_.size(); }
    /// How many times a text has been rasterised (tests: nothing re-renders per frame).
    [[nodiscard]] uint64_t renders() const { return renders_; }

private:
    std::unordered_map<std::string, Entry> entries_;
    // Iterators, not key copies: a sweep allocates nothing once the vector has grown.
    std::vector<std::unordered_map<std::string, Entry>::iterator> scratch_;
    uint64_t renders_ = 0;
};

}  // namespace kestrix::engine
