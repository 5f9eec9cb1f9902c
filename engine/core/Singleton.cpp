/*
 * Hands out process-wide slot numbers to single-instance types and lets the calling thread's
 * current world forget its instances.
 */
#include "engine/core/Singleton.h"

#include <atomic>

namespace kestrix::engine {
namespace {
std::atomic<size_t> gNextSlot{0};
}

namespace detail {
size_t NextSingletonSlot() { return gNextSlot.fetch_add(1, std::memory_order_relaxed); }
}  // namespace detail

void ResetAllSingletons() {
    if (World* w = World::Current()) w->ClearSingleInstances();
}

}  // namespace kestrix::engine
