#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/pool/SpawnPool.h"

namespace kestrix::engine {

class GameObject;

/// The world's named pools. Runs the pools' timed give-backs once a frame,
/// in FramePhase::Tweens (right after routines, as a routine wait would).
class PoolManager : public WorldSystem {
public:
    PoolManager() = default;
    ~PoolManager() override;
    PoolManager(const PoolManager&) = delete;
    PoolManager& operator=(const PoolManager&) = delete;

    /// The pool `name` of the current world, made on first use with its own
    /// root object "<name>Pool" in the active scene. Needs a current world.
    static SpawnPool& Pools(std::string_view name);

    /// The pool `name`, made on first use.
    SpawnPool& Get(std::string_view name);
    /// Makes pool `name` on an existing object (a scene's "InGameEffectPool").
    /// A pool of that name whose root is still alive is returned unchanged
    /// (one log line when `root` differs); one whose root is gone starts over on `root`.
    SpawnPool& Create(std::string_view name, GameObject* root);
    [[nodiscard]] SpawnPool* Find(std::string_view name) const;

    void OnPhase(FramePhase phase) override;

private:
    std::vector<std::unique_ptr<SpawnPool>> pools_;
};

}  // namespace kestrix::engine
