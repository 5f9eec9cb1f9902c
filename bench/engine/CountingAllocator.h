#pragma once

#include <cstdint>

namespace kestrix::bench {

/// Heap allocations made on this thread since start (global operator new is
/// replaced in the benchmark binary to count them).
uint64_t AllocationCount();

}  // namespace kestrix::bench
