#include "engine/runtime/MainThreadQueue.h"

#include <utility>

namespace kestrix::engine {

bool MainThreadQueue::Post(Task task) {
    {
        std::lock_guard lock(mutex_);
        if (!closed_) {
            waiting_.push_back(std::move(task));
            return true;
        }
    }
    return false;  // `task` is destroyed here, outside the lock
}

size_t MainThreadQueue::Drain() {
    if (draining_) return 0;  // a task draining again would run over the list being run
    {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) return 0;
        running_.swap(waiting_);
    }
    // Run without the lock, so a task may post again (to the next drain).
    draining_ = true;
    const size_t n = running_.size();
    for (size_t i = 0; i < n; ++i) {
        Task task = std::move(running_[i]);
        task();
    }
    running_.clear();
    draining_ = false;
    return n;
}

void MainThreadQueue::Close() {
    std::vector<Task> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(waiting_);
    }
}

bool MainThreadQueue::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

}  // namespace kestrix::engine
