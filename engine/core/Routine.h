#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace kestrix::engine {

class Component;
struct RoutineEntry;

/// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind : uint8_t { None, NextFrame, GameSeconds, RealSeconds, Until, Routine };
    Kind kind = Kind::None;
    double until = 0.0;      // GameSeconds / RealSeconds: absolute time to reach
    int frame = 0;           // NextFrame: frame the wait began in
    uint32_t routineId = 0;  // Routine: id of the routine to wait for
    std::function<bool()> predicate;
};

/// A resumable timed routine (C++20 coroutine). Functions returning Routine are
/// started with Component::StartCoroutine or awaited from another routine.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        // g++ 12 miscompiles aggregate promise types: keep a user-declared constructor.
        promise_type() {}
        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from a per-thread cache, so a routine started every frame
        // allocates nothing once the cache has warmed up.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        RoutineEntry* entry = nullptr;
        std::coroutine_handle<promise_type> parent{};
        bool done = false;
    };
    static_assert(!std::is_aggregate_v<promise_type>);
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    [[nodiscard]] bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a Routine runs it nested: it starts at once and the caller
    // resumes when it finishes.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

/// Identifies a running routine; returned by StartCoroutine.
struct Coroutine {
    uint32_t id = 0;
    [[nodiscard]] bool IsNull() const { return id == 0; }
    constexpr bool operator==(const Coroutine&) const = default;
};

namespace detail {
// Shared by the wait awaitables: stores the wait in the routine's entry.
void SuspendOn(Routine::Handle h, RoutineWait wait);
double NowGameSeconds();
double NowRealSeconds();
int NowFrame();
}  // namespace detail

/// Waits `seconds` of game time: frozen while the time scale is 0.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        RoutineWait w;
        w.kind = RoutineWait::Kind::GameSeconds;
        w.until = detail::NowGameSeconds() + seconds;
        detail::SuspendOn(h, std::move(w));
    }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of real time, whatever the time scale.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        RoutineWait w;
        w.kind = RoutineWait::Kind::RealSeconds;
        w.until = detail::NowRealSeconds() + seconds;
        detail::SuspendOn(h, std::move(w));
    }
    void await_resume() const noexcept {}
};

/// Waits until the predicate holds (checked once a frame, from the next frame on).
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        RoutineWait w;
        w.kind = RoutineWait::Kind::Until;
        w.predicate = predicate;
        detail::SuspendOn(h, std::move(w));
    }
    void await_resume() const noexcept {}
};

/// Resumes in the next frame's routine step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        RoutineWait w;
        w.kind = RoutineWait::Kind::NextFrame;
        w.frame = detail::NowFrame();
        detail::SuspendOn(h, std::move(w));
    }
    void await_resume() const noexcept {}
};

/// Waits for a routine started elsewhere (StartCoroutine's result) to finish.
struct WaitForRoutine {
    Coroutine routine;
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) const {
        RoutineWait w;
        w.kind = RoutineWait::Kind::Routine;
        w.routineId = routine.id;
        detail::SuspendOn(h, std::move(w));
    }
    void await_resume() const noexcept {}
};

}  // namespace kestrix::engine
