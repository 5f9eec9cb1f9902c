#pragma once

#include <cstdint>
#include <functional>

#include "engine/tween/Ease.h"

namespace kestrix::engine {

class Object;

/// How a looping tween starts each new leg.
enum class LoopType : uint8_t {
    Restart,  // every leg runs from the start value to the end value
    Yoyo,     // legs alternate: there, back, there...
};

/// A small, generation-checked reference to a tween of the current world's
/// TweenManager. Copies are cheap; a handle to a finished or killed tween
/// reads as inactive and every call on it does nothing.
///
/// The setters return the handle so a tween reads as one statement:
/// `Tween::Scale(t, 1.0f, 0.3f).SetEase(Ease::OutBack).OnComplete(done);`
class TweenHandle {
public:
    TweenHandle() = default;
    constexpr TweenHandle(uint32_t index_, uint32_t generation_) : index(index_), generation(generation_) {}

    [[nodiscard]] bool IsNull() const { return index == 0; }
    /// Alive: waiting out its delay or playing.
    [[nodiscard]] bool IsActive() const;

    TweenHandle SetEase(Ease ease) const;
    /// Seconds before the tween starts; its start value is read when the delay ends.
    TweenHandle SetDelay(float seconds) const;
    /// Number of legs (1 = play once, -1 = forever). A yoyo with an even
    /// number of legs ends where it started.
    TweenHandle SetLoops(int loops, LoopType type = LoopType::Restart) const;
    /// Advance on unscaled time, so the tween runs while the game is paused or slowed.
    TweenHandle SetRealtime(bool realtime = true) const;
    /// Called once when the tween reaches its end (not when it is killed, unless asked).
    TweenHandle OnComplete(std::function<void()> callback) const;
    /// The key that Kill(target) matches.
    TweenHandle SetTarget(const void* target) const;
    /// Kills the tween, without completing it, once `owner` is destroyed.
    TweenHandle BindTo(const Object* owner) const;

    /// Stops the tween. With `complete` it first jumps to its end value and
    /// calls the completion callback (unless its target is gone: then it just stops).
    void Kill(bool complete = false) const;

    bool operator==(const TweenHandle&) const = default;

    uint32_t index = 0;
    uint32_t generation = 0;
};

}  // namespace kestrix::engine
