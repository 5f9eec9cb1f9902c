#pragma once

#include <cstdint>

namespace kestrix::engine {

/// Seedable random source (xoshiro128**, seeded through SplitMix64).
/// Every operation is defined bit for bit here, so one seed gives the same
/// sequence on every platform and compiler; standard distributions are not
/// used because their output is implementation-defined.
/// A plain value: copy it to fork a stream, one per world.
class Random {
public:
    explicit Random(uint64_t seed);

    /// Restarts the sequence as if freshly constructed with `seed`.
    void Seed(uint64_t seed);

    /// Next raw 32-bit output.
    [[nodiscard]] uint32_t NextU32();

    /// Uniform integer in [minInclusive, maxExclusive); `minInclusive` when max <= min.
    [[nodiscard]] int Range(int minInclusive, int maxExclusive);

    /// Uniform float between min and max, both ends included (either order).
    [[nodiscard]] float Range(float min, float max);

    /// Uniform float in [0, 1], both ends included.
    [[nodiscard]] float Value();

    /// Combines two 64-bit values into a well-mixed seed (e.g. base seed + match index).
    [[nodiscard]] static uint64_t Mix(uint64_t a, uint64_t b);

private:
    uint32_t state_[4];
};

}  // namespace kestrix::engine
