/*
 * Passes control between nested routines, records what a suspended one waits for and recycles
 * coroutine frames per thread. A chain of nested routines shares one RoutineEntry, whose leaf is
 * the innermost routine and whose wait is that routine's condition. Awaiting a child moves leaf
 * down to it; finishing moves leaf back to the parent.
 */
#include "engine/core/Routine.h"

#include <cstdlib>
#include <new>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace kestrix::engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    p.done = true;
    if (p.parent) {
        // Hand control straight back to the routine that awaited this one.
        if (p.entry != nullptr) p.entry->leaf = p.parent;
        return p.parent;
    }
    // Without a parent, control returns to whoever resumed the chain; the frame stays suspended
    // until its owner destroys it.
    return std::noop_coroutine();
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCacheFrames = false;  // let the sanitizer see every frame's life
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCacheFrames = false;
#else
constexpr bool kCacheFrames = true;
#endif
#else
constexpr bool kCacheFrames = true;
#endif

// Frames are kept by size class (multiples of 64 bytes, up to 2 KiB) in
// intrusive free lists; bigger ones go straight to the heap.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameClasses = 32;

// The link lives inside the unused frame itself, so the lists need no memory of their own.
struct FreeFrame {
    FreeFrame* next;
};

// Set when the thread's cache is destroyed, so frames freed later during thread exit go to the
// heap.
thread_local bool tFrameCacheGone = false;

struct FrameCache {
    FreeFrame* lists[kFrameClasses] = {};
    ~FrameCache() {
        tFrameCacheGone = true;
        for (FreeFrame*& head : lists) {
            while (head != nullptr) {
                FreeFrame* next = head->next;
                ::operator delete(head);
                head = next;
            }
        }
    }
};

FrameCache& Frames() {
    thread_local FrameCache cache;
    return cache;
}

// Rounds up: 1 to 64 bytes is class 1, 65 is class 2, 2048 is class 32, and 2049 gives 33, which
// is not cached.
std::size_t FrameClass(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t cls = FrameClass(size);
    if (!kCacheFrames || cls == 0 || cls > kFrameClasses || tFrameCacheGone) return ::operator new(size);
    FreeFrame*& head = Frames().lists[cls - 1];
    if (FreeFrame* f = head) {
        head = f->next;
        return f;
    }
    // Allocates the full class size because the block may later serve a larger frame of its class:
    // 100 bytes takes 128.
    return ::operator new(cls* kFrameGrain);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t cls = FrameClass(size);
    if (!kCacheFrames || cls == 0 || cls > kFrameClasses || tFrameCacheGone) {
        ::operator delete(frame);
        return;
    }
    FreeFrame*& head = Frames().lists[cls - 1];
    head = new (frame) FreeFrame{head};
}

void Routine::promise_type::unhandled_exception() {
    // Routines run inside frame callbacks; an escaping exception is a bug.
    Log::Error("exception escaped a routine");
    std::abort();
}

// The child needs the entry before it runs, since its own waits are stored there. Returning its
// handle starts it at once.
std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = handle_.promise();
    child.parent = parent;
    child.entry = parent.promise().entry;
    if (child.entry != nullptr) child.entry->leaf = handle_;
    return handle_;
}

namespace detail {

void SuspendOn(Routine::Handle h, RoutineWait wait) {
    RoutineEntry* e = h.promise().entry;
    if (e == nullptr) return;
    World* w = World::Current();
    // Stamped for every kind of wait, replacing any frame the caller set.
    wait.frame = w != nullptr ? w->time().frameCount : 0;
    e->wait = std::move(wait);
    e->leaf = h;
}

double NowGameSeconds() { return Time::timeAsDouble(); }
double NowRealSeconds() { return Time::realtimeAsDouble(); }
int NowFrame() { return Time::frameCount(); }

}  // namespace detail

bool WaitForRoutine::await_ready() const noexcept {
    World* w = World::Current();
    return w == nullptr || !w->IsRoutineRunning(routine);
}

}  // namespace kestrix::engine
