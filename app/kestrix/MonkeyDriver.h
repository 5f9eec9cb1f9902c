#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/input/InputTypes.h"
#include "engine/input/Monkey.h"

namespace kestrix::app {

/// `--monkey`: shows the monkey the current world before each frame and feeds what it does to
/// the world's input, as a person's hands would: signals and fight controls through its own
/// device of the controls, taps as a touch on the interface.
class MonkeyDriver {
public:
    explicit MonkeyDriver(uint64_t seed) : monkey_(seed) {}

    /// Before frame `frame` (1-based, consecutive) of the current world.
    void BeforeFrame(int64_t frame);

    /// What the monkey sees now.
    [[nodiscard]] static engine::MonkeyView Look();
    [[nodiscard]] const engine::Monkey& monkey() const { return monkey_; }

private:
    engine::Monkey monkey_;
    engine::DeviceInput held_;
    int64_t releaseButtonsAt_ = -1;
    bool tapDown_ = false;
    engine::Vector2 tapAt_{};
};

}  // namespace kestrix::app
