#pragma once

#include <cstdint>
#include <string_view>

namespace kestrix::engine {

/// Easing curves for tweens. Every curve maps 0 to 0 and 1 to 1; back and
/// elastic overshoot in between.
enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Count,
};

/// Eased progress for linear progress `t`; `t` is clamped to [0, 1].
[[nodiscard]] float EaseValue(Ease ease, float t);
/// "OutBack", "InOutSine"... (test output and logs).
[[nodiscard]] std::string_view EaseName(Ease ease);

}  // namespace kestrix::engine
