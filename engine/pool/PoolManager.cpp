/*
 * Owns the world's SpawnPools and finds them by a linear search on the name; asking for an unknown
 * one through Get or Create adds it. Each pool sits behind its own unique_ptr, so references
 * handed out stay valid when the vector grows.
 */
#include "engine/pool/PoolManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace kestrix::engine {

PoolManager::~PoolManager() = default;

SpawnPool& PoolManager::Pools(std::string_view name) { return World::Current()->Service<PoolManager>().Get(name); }

SpawnPool* PoolManager::Find(std::string_view name) const {
    for (const auto& p : pools_) {
        if (p->name() == name) return p.get();
    }
    return nullptr;
}

SpawnPool& PoolManager::Get(std::string_view name) {
    if (SpawnPool* p = Find(name)) return *p;
    pools_.push_back(std::make_unique<SpawnPool>(std::string(name), nullptr));
    return *pools_.back();
}

SpawnPool& PoolManager::Create(std::string_view name, GameObject* root) {
    for (auto& p : pools_) {
        if (p->name() != name) continue;
        // With no root to adopt the pool is returned as it is, even if its own root is gone.
        if (root == nullptr) return *p;
        if (p->HasLiveRoot()) {
            if (p->root() != root) Log::Warning("Pool %s exists already; its root stays", p->name().c_str());
            return *p;
        }
        p->Adopt(root);
        return *p;
    }
    pools_.push_back(std::make_unique<SpawnPool>(std::string(name), root));
    return *pools_.back();
}

void PoolManager::OnPhase(FramePhase phase) {
    if (phase != FramePhase::Tweens) return;
    // Read once, so all pools judge their timers by the same moment.
    const double now = Time::timeAsDouble();
    // Index loop: a give-back may create another pool.
    for (size_t i = 0; i < pools_.size(); ++i) pools_[i]->Update(now);
}

}  // namespace kestrix::engine
