/*
 * Replaces the global operator new and delete with versions over malloc and free that bump a
 * per-thread counter, so a benchmark can read the count before and after its loop and take the
 * difference.
 */
#include "CountingAllocator.h"

#include <cstdlib>
#include <new>

namespace {
thread_local uint64_t tAllocations = 0;
}

namespace kestrix::bench {
uint64_t AllocationCount() { return tAllocations; }
}  // namespace kestrix::bench

// Every allocation in the binary that links this goes through here.
void* operator new(std::size_t size) {
    ++tAllocations;
    // malloc(0) may return null, which would read as a failure here, so a zero size asks for one
    // byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Forwards to the scalar form, which does the counting, so an array allocation counts once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++tAllocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
