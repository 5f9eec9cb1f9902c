/*
 * Holds the process-wide table behind AssetCache's templates, one entry per kind and path, with a
 * single mutex around each access. A caller tries Lookup, makes the value unlocked on a miss, then
 * passes it to Store, which checks again before keeping it. Stale entries are not swept out; they
 * fail the validity check and are replaced when next stored.
 */
#include "engine/resources/AssetCache.h"

#include <map>
#include <mutex>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace kestrix::engine {
namespace {

struct Entry {
    // Held so its address cannot be reused by another document while the entry lives.
    Resources::Json doc;
    uint64_t generation = 0;
    bool byDocument = false;
    std::shared_ptr<const void> value;
};

struct Key {
    const void* kind;
    std::string path;
};

// The transparent comparison lets Lookup search with a KeyView, without building a std::string.
struct KeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        // std::less gives unrelated pointers a total order, which the built-in < does not promise.
        if (a.kind != b.kind) return std::less<const void*>{}(a.kind, b.kind);
        return std::string_view(a.path) < std::string_view(b.path);
    }
};

struct KeyView {
    const void* kind;
    std::string_view path;
};

struct CacheState {
    std::mutex mutex;
    std::map<Key, Entry, KeyLess> entries;
    // Values handed out as plain pointers: never freed.
    std::unordered_set<std::shared_ptr<const void>> pinned;
};

CacheState& State() {
    static CacheState state;
    return state;
}

// An entry made from a document never answers a request by generation, nor the reverse, even for
// the same kind and path.
bool Valid(const Entry& e, const void* doc, uint64_t generation) {
    return doc != nullptr ? (e.byDocument && e.doc.get() == doc) : (!e.byDocument && e.generation == generation);
}

}  // namespace

bool AssetCache::Lookup(KindId kind, std::string_view path, const void* doc, uint64_t generation,
                        std::shared_ptr<const void>& out) {
    CacheState& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.entries.find(KeyView{kind, path});
    if (it == s.entries.end() || !Valid(it->second, doc, generation)) return false;
    out = it->second.value;
    return true;
}

std::shared_ptr<const void> AssetCache::Store(KindId kind, std::string_view path, Resources::Json doc,
                                              uint64_t generation, std::shared_ptr<const void> value, bool pin) {
    const bool byDocument = doc != nullptr;
    // If making began at generation 4 and Resources has since moved to 5, the value goes back to
    // its caller without being stored.
    const bool current = byDocument || generation == Resources::Generation();
    CacheState& s = State();
    std::lock_guard lock(s.mutex);
    // Made under an older root or before a clear: handed out, not kept.
    if (!current) {
        if (pin && value) s.pinned.insert(value);
        return value;
    }
    auto it = s.entries.find(KeyView{kind, path});
    if (it != s.entries.end() && Valid(it->second, byDocument ? doc.get() : nullptr, generation))
        return it->second.value;  // another thread made it meanwhile: everyone shares the first
    if (pin && value) s.pinned.insert(value);
    Entry entry{std::move(doc), generation, byDocument, value};
    // A stale entry is overwritten in place; holders of its old value keep it through their own
    // shared_ptr.
    if (it != s.entries.end()) {
        it->second = std::move(entry);
    } else {
        s.entries.emplace(Key{kind, std::string(path)}, std::move(entry));
    }
    return value;
}

void AssetCache::Clear() {
    CacheState& s = State();
    std::lock_guard lock(s.mutex);
    // The pinned set is left alone, so plain pointers already handed out stay valid.
    s.entries.clear();
}

size_t AssetCache::Size() {
    CacheState& s = State();
    std::lock_guard lock(s.mutex);
    // Includes remembered null results and stale entries.
    return s.entries.size();
}

}  // namespace kestrix::engine
