#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace kestrix::engine {

/// The instances of one template inside a SpawnPool. No cap on live
/// instances and no culling: every instance made is kept for reuse.
class PrefabPool {
public:
    PrefabPool(std::string path, int preloadAmount) : path_(std::move(path)), preloadAmount_(preloadAmount) {}

    [[nodiscard]] const std::string& path() const { return path_; }
    /// The count of the first registration (later registrations change nothing).
    [[nodiscard]] int preloadAmount() const { return preloadAmount_; }
    /// Local scale of the template's root as its builder made it.
    [[nodiscard]] Vector3 templateScale() const { return templateScale_; }

private:
    friend class SpawnPool;

    std::string path_;
    int preloadAmount_ = 0;
    uint32_t id_ = 0;  // index in the owning SpawnPool
    Vector3 templateScale_{1, 1, 1};
    std::vector<Handle> all_;   // every instance made; entries go stale when others destroy them
    std::vector<Handle> free_;  // given back, inactive, newest last
};

}  // namespace kestrix::engine
