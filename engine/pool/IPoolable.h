#pragma once

namespace kestrix::engine {

class SpawnPool;

/// Implemented by components that want to hear when their object is handed
/// out by a pool or given back to it. Both calls reach every active component
/// of the instance and of its children, in depth-first order.
class IPoolable {
public:
    virtual ~IPoolable() = default;
    /// After the instance was placed and activated.
    virtual void OnSpawned(SpawnPool& /*pool*/) {}
    /// Before the instance is deactivated and put back under the pool's root.
    virtual void OnDespawned(SpawnPool& /*pool*/) {}
};

}  // namespace kestrix::engine
