#pragma once

// Numbers that came from content, made into integers and floats without undefined
// behaviour: a float outside an integer's range, or a double outside float's, is
// undefined to convert with a plain cast, and content may hold any number.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace kestrix::engine {

/// `value` truncated toward zero as static_cast<Int> does, but brought into Int's
/// range first (NaN gives 0). Identical to the cast for every value in range.
template <class Int, class Float>
[[nodiscard]] constexpr Int SaturatingCast(Float value) {
    static_assert(std::is_integral_v<Int> && std::is_floating_point_v<Float>);
    constexpr Int kMin = std::numeric_limits<Int>::min();
    constexpr Int kMax = std::numeric_limits<Int>::max();
    const auto v = static_cast<double>(value);
    if (v != v) return 0;
    // min and max + 1 are zero or powers of two, exact as doubles, so both tests are exact.
    if (v < static_cast<double>(kMin)) return kMin;
    if (v >= static_cast<double>(kMax) + 1.0) return kMax;
    return static_cast<Int>(value);
}

/// `a + b` held in int32's range (counters and balances that must not wrap).
[[nodiscard]] constexpr int32_t SaturatingAdd(int32_t a, int64_t b) {
    const int64_t sum = int64_t{a} + b;
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(sum);
}

/// `value` as a float, when it is finite and rounds to a finite float (a larger
/// double would become infinity); false otherwise, `out` untouched. Text written
/// for the largest float ("3.4028235e+38") reads back as it.
[[nodiscard]] inline bool ToFloat(double value, float& out) {
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    // Half a float step above the largest float: anything below rounds down to it.
    constexpr double kRoundsToMax = kMax + kMax * 0x1p-25;
    if (!std::isfinite(value) || std::fabs(value) >= kRoundsToMax) return false;
    out = std::fabs(value) > kMax ? static_cast<float>(std::copysign(kMax, value)) : static_cast<float>(value);
    return true;
}

}  // namespace kestrix::engine
