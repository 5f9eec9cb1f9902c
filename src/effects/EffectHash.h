#pragma once

#include <cstdint>

namespace kestrix::fxhash {

// Stateless hashing for drawn patterns: the same inputs give the same picture on
// every run and thread, and nothing is drawn from the game's random source.
[[nodiscard]] inline uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

}  // namespace kestrix::fxhash
