#pragma once

#include <cstdint>

namespace kestrix::bench {

/// Heap allocations made on this thread since start (global operator new is
/// replaced in the benchmark binary, and in a test binary that reads this).
uint64_t AllocationCount();

}  // namespace kestrix::bench
