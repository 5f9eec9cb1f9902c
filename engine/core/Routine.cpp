#include "engine/core/Routine.h"

#include <cstdlib>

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
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // Routines run inside frame callbacks; an escaping exception is a bug.
    Log::Error("exception escaped a routine");
    std::abort();
}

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
