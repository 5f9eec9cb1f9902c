/*
 * Shares rendered texts between users by key and counts how many hold each one. Acquire renders on
 * a miss and resets the entry's age, Release only lowers the count, and Sweep ages the unused
 * entries and destroys textures. A pointer from Acquire stays valid while its reference is held,
 * unless Clear runs, because Sweep erases only entries without references.
 */
#include "engine/ui/TextTextureCache.h"

#include <algorithm>

#include "engine/render/Texture.h"

namespace kestrix::engine {

const TextTextureCache::Entry* TextTextureCache::Acquire(const std::string& key, const Maker& make) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        Entry e;
        ++renders_;
        if (!make(e)) return nullptr;
        it = entries_.emplace(key, e).first;
        // The sweep's list grows here, with the entries, and not in a later idle frame.
        if (scratch_.capacity() < entries_.size()) scratch_.reserve(entries_.size() * 2);
    }
    ++it->second.refs;
    it->second.idleFrames = 0;
    return &it->second;
}

void TextTextureCache::Release(const std::string& key) {
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.refs > 0) --it->second.refs;
}

void TextTextureCache::Sweep(TextureStore& store) {
    size_t idle = 0;
    for (auto& [key, e] : entries_) {
        if (e.refs == 0) {
            ++e.idleFrames;
            ++idle;
        }
    }
    if (idle == 0) return;
    scratch_.clear();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        const Entry& e = it->second;
        // Too old or too many: with 70 idle entries, none past 120 sweeps, the first 6 met in map
        // order go and 64 stay.
        if (e.refs == 0 && (e.idleFrames > kIdleFramesBeforeFree || idle > kMaxIdleEntries)) {
            scratch_.push_back(it);
            if (idle > 0) --idle;
        }
    }
    // Erasing one element leaves the other iterators valid.
    for (auto it : scratch_) {
        if (!it->second.texture.IsWhite()) store.Destroy(it->second.texture);
        entries_.erase(it);
    }
    scratch_.clear();
}

void TextTextureCache::Clear(TextureStore* store) {
    if (store != nullptr) {
        for (auto& [key, e] : entries_) {
            if (!e.texture.IsWhite()) store->Destroy(e.texture);
        }
    }
    entries_.clear();
}

}  // namespace kestrix::engine
