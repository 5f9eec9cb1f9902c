#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputTypes.h"
#include "engine/platform/Random.h"

namespace kestrix::engine {

/// What the monkey is shown before it acts: where it may tap and what the screen is.
struct MonkeyView {
    /// A fight is running with nothing over it: the fight controls are the game.
    bool fighting = false;
    /// Pointer positions (draw list pixels, y down) of the centres of the selectables it could tap.
    std::vector<Vector2> targets;
    /// Identity of the screen shown (the top menu and dialog, the scene); the monkey backs out
    /// of one it has stayed on too long.
    uint64_t screen = 0;
};

/// One decision of the monkey.
struct MonkeyAction {
    enum class Kind : uint8_t { None, Signal, Tap, Fight };
    Kind kind = Kind::None;
    MenuSignal signal = MenuSignal::Confirm;  ///< Signal: held for one frame
    Vector2 position{};                       ///< Tap: down this frame, up the next
    DeviceInput fight;                        ///< Fight: held until the next decision
};

/// A seeded random player for soak runs (`--monkey`): every few frames it presses a navigation
/// direction, confirm or back, or taps one of the targets; in a fight it holds random fight
/// controls. It leans forward (taps and confirms far more than backs) and backs out of a screen
/// it has been on for a long time, so it wanders instead of sticking. The same seed and the same
/// views give the same actions.
class Monkey {
public:
    /// Frames on one screen after which it starts backing out (about 25 s at 30 frames a second).
    static constexpr int kStaleFrames = 750;

    explicit Monkey(uint64_t seed) : random_(seed) {}

    /// The action for `frame` (consecutive frame numbers) given what is shown.
    [[nodiscard]] MonkeyAction Next(int64_t frame, const MonkeyView& view);

    /// Counts of decisions taken so far (tests, the run's summary).
    [[nodiscard]] int taps() const { return taps_; }
    [[nodiscard]] int signals() const { return signals_; }
    [[nodiscard]] int backs() const { return backs_; }

private:
    MonkeyAction Menu(const MonkeyView& view, bool stale);
    MonkeyAction Fight(const MonkeyView& view);

    Random random_;
    int64_t nextAt_ = 0;
    uint64_t screen_ = 0;
    int64_t screenSince_ = 0;
    int taps_ = 0;
    int signals_ = 0;
    int backs_ = 0;
};

}  // namespace kestrix::engine
