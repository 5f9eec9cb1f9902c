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
    for (auto& [key, e] : entries_) {
        if (e.refs == 0 && (e.idleFrames > kIdleFramesBeforeFree || idle > kMaxIdleEntries)) {
            scratch_.push_back(key);
            if (idle > 0) --idle;
        }
    }
    for (const auto& k : scratch_) {
        auto it = entries_.find(k);
        if (it == entries_.end()) continue;
        if (!it->second.texture.IsWhite()) store.Destroy(it->second.texture);
        entries_.erase(it);
    }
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
