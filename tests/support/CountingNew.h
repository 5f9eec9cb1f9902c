#pragma once

// The benchmarks' counting allocator, linked into a test binary only when it
// reads the count (operator new is replaced in that binary).
#include "bench/engine/CountingAllocator.h"

namespace kestrix::test {
using bench::AllocationCount;
}  // namespace kestrix::test
