/*
 * Holds callbacks in the order they were added and calls them with the given arguments. Removal
 * marks an entry with token 0, and the entry is erased when no Invoke is running, so indices stay
 * valid during the loop.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace kestrix::engine {

/// A list of listeners with tokens for removal. Removing during Invoke is safe:
/// removed listeners are skipped and swept after the call.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    uint32_t Add(Listener listener) {
        // Incremented before use, so the first token is 1 and 0 stays free as the removed mark.
        uint32_t token = ++nextToken_;
        listeners_.push_back({token, std::move(listener)});
        return token;
    }
    void Remove(uint32_t token) {
        for (auto& l : listeners_) {
            if (l.token == token) l.token = 0;
        }
        if (depth_ == 0) Sweep();
    }
    void Invoke(Args... args) {
        ++depth_;
        size_t n = listeners_.size();
        for (size_t i = 0; i < n; ++i) {
            if (listeners_[i].token != 0) listeners_[i].fn(args...);
        }
        // Invoke can nest: a listener that invokes the same event raises depth_ to 2, and the
        // sweep waits until the outer call brings it back to 0.
        if (--depth_ == 0) Sweep();
    }
    void Clear() {
        for (auto& l : listeners_) l.token = 0;
        if (depth_ == 0) Sweep();
    }
    [[nodiscard]] size_t Count() const {
        size_t n = 0;
        for (const auto& l : listeners_) n += l.token != 0 ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        uint32_t token;
        Listener fn;
    };
    void Sweep() {
        std::erase_if(listeners_, [](const Entry& e) { return e.token == 0; });
    }
    std::vector<Entry> listeners_;
    uint32_t nextToken_ = 0;
    int depth_ = 0;
};

}  // namespace kestrix::engine
