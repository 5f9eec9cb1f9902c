#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/World.h"

namespace kestrix::engine {

/// Work that other threads hand to a world's main thread. Any thread may post;
/// the world runs what was posted once per frame, in its EndFrame phase, in the
/// order it was posted. When the world ends the queue closes: later posts are
/// refused and waiting work is dropped unrun. A refused task is destroyed on the
/// posting thread, so what a task captures must be safe to drop there.
class MainThreadQueue {
public:
    using Task = std::function<void()>;

    /// False (and `task` dropped) once the queue is closed.
    bool Post(Task task);
    /// Main thread: runs everything posted before the call and returns how many ran.
    /// Work posted while it runs (by a task or another thread) waits for the next drain.
    size_t Drain();
    /// Refuses further posts and drops what waits.
    void Close();
    [[nodiscard]] bool closed() const;
    [[nodiscard]] size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<Task> waiting_;
    std::vector<Task> running_;  // main thread only; kept to reuse its storage
    bool draining_ = false;      // main thread only
    bool closed_ = false;
};

/// Drains the world's queue at the end of each frame and closes it with the world.
class MainThreadDispatch : public WorldSystem {
public:
    MainThreadDispatch() : queue_(std::make_shared<MainThreadQueue>()) {}
    ~MainThreadDispatch() override { queue_->Close(); }
    void OnPhase(FramePhase phase) override {
        if (phase == FramePhase::EndFrame) queue_->Drain();
    }
    void OnWorldShutdown() override { queue_->Close(); }

    /// Shared with workers, which may outlive the world: they post into a closed queue.
    [[nodiscard]] const std::shared_ptr<MainThreadQueue>& queue() const { return queue_; }

private:
    std::shared_ptr<MainThreadQueue> queue_;
};

}  // namespace kestrix::engine
