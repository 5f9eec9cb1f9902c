#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/pool/PrefabPool.h"

namespace kestrix::engine {

class GameObject;
class IPoolable;
class Transform;

/// A named pool of template instances ("InGameEffect"), one PrefabPool per
/// template resource path. Instances wait inactive under the pool's root
/// object; spawned ones without a parent stay under the root too, so they go
/// with the root's scene.
///
/// Instances are held by handle: ones destroyed by others (a scene unload)
/// are skipped and never touched. If the root itself is destroyed, the pool
/// forgets everything and starts over with a new root on its next use.
///
/// A pool lives as long as its world, so references to it stay valid.
/// Spawn and Despawn in steady state (enough instances made) allocate nothing:
/// templates are looked up by string_view, instances by handle index.
class SpawnPool {
public:
    /// Made by PoolManager. A null `root` makes the pool create its own, named `name` + "Pool".
    SpawnPool(std::string name, GameObject* root);
    ~SpawnPool();
    SpawnPool(const SpawnPool&) = delete;
    SpawnPool& operator=(const SpawnPool&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    /// The object the waiting instances sit under (made again if it was destroyed).
    GameObject* root();
    [[nodiscard]] bool HasLiveRoot() const { return RootAlive(); }
    /// Starts over under `root`: every template and instance is forgotten.
    /// PoolManager::Create uses it when the old root went with its scene.
    void Adopt(GameObject* root);

    /// Registers template `path` and makes `preloadAmount` instances now. A
    /// template registered already is left as it is (its first count stands).
    /// A path with no template logs one line and registers nothing.
    bool AddPrefabPool(std::string_view path, int preloadAmount);
    [[nodiscard]] bool HasPrefabPool(std::string_view path) const;
    /// Makes instances until every registered template has at least `minimum`
    /// (a loading step, so a fight that needs that many never grows a pool).
    void Prewarm(int minimum);
    [[nodiscard]] const PrefabPool* FindPrefabPool(std::string_view path) const;

    /// Hands out a waiting instance of `path`, or a new one when none waits
    /// (kept for reuse afterwards), at world `position` and world z rotation
    /// `eulerZ`, under `parent` (or the pool's root). An unregistered template
    /// is registered on this first request. Calls OnSpawned on the instance's
    /// IPoolable components. Null (and one log line) when `path` has no template.
    GameObject* Spawn(std::string_view path, Vector3 position, float eulerZ, Transform* parent = nullptr);
    /// At the world origin with no rotation; the caller places it.
    GameObject* Spawn(std::string_view path) { return Spawn(path, Vector3{}, 0.0f); }

    /// Gives an instance back: OnDespawned, deactivate, back under the root.
    /// An object that is not from this pool, or is back already, is refused
    /// with one log line and nothing changes.
    bool Despawn(GameObject* instance);
    /// Gives it back after `delaySeconds` of game time, if it is still out
    /// then and has not been given back and handed out again in between.
    bool Despawn(GameObject* instance, float delaySeconds);
    /// Gives back every instance that is out.
    void DespawnAll();

    [[nodiscard]] bool IsSpawned(const GameObject* instance) const;
    /// Live instances of `path` that are out.
    [[nodiscard]] int CountSpawned(std::string_view path) const;
    /// Live instances of `path`, out or waiting.
    [[nodiscard]] int CountTotal(std::string_view path) const;

    /// Runs the timed give-backs that are due (PoolManager calls it once a frame).
    void Update(double now);

private:
    struct Instance {
        Handle handle{};
        uint32_t prefab = 0;  // index into prefabs_
        uint32_t life = 0;    // times handed out; a timed give-back belongs to one life
        bool spawned = false;
    };
    struct TimedDespawn {
        Handle handle;
        uint32_t life;
        double at;
    };

    [[nodiscard]] bool RootAlive() const;
    /// Forgets templates and instances once the root has gone.
    void ResetIfRootGone();
    void Reset();
    /// The root, made again if it is gone (without resetting anything).
    Transform* RootTransform();
    PrefabPool* Register(std::string_view path, int preloadAmount);
    PrefabPool* FindPool(std::string_view path);
    /// A new inactive instance under the root, not yet in the free list.
    GameObject* MakeInstance(uint32_t prefab);
    GameObject* TakeWaiting(PrefabPool& pool);
    [[nodiscard]] const Instance* FindInstance(const GameObject* go) const;
    [[nodiscard]] Instance* FindInstance(const GameObject* go);
    /// Checks `go` for a give-back: logs one line and returns null when refused.
    Instance* CheckGiveBack(GameObject* go, const char* what);
    void Notify(GameObject* go, bool spawned);

    std::string name_;
    Ref<GameObject> root_;
    std::vector<std::unique_ptr<PrefabPool>> prefabs_;
    std::map<std::string, uint32_t, std::less<>> byPath_;
    std::unordered_map<uint32_t, Instance> instances_;  // by handle index; the handle tells reuse apart
    std::vector<TimedDespawn> timed_;
    std::vector<TimedDespawn> due_;
    std::vector<IPoolable*> listeners_;  // scratch for Notify; nested calls stack on it
};

}  // namespace kestrix::engine
