#pragma once

#include <cstdint>

namespace kestrix::test {
/// Heap allocations made by this thread so far (operator new is replaced in the binary that calls this).
uint64_t AllocationCount();
}  // namespace kestrix::test
