#include "engine/core/Singleton.h"

namespace kestrix::engine {
namespace {
thread_local std::vector<void (*)()> tResets;
}

namespace detail {
void RegisterSingletonReset(void (*reset)()) { tResets.push_back(reset); }
}  // namespace detail

void ResetAllSingletons() {
    for (auto* reset : tResets) reset();
}

}  // namespace kestrix::engine
