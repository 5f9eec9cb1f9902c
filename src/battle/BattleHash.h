#pragma once

#include <cstdint>

namespace kestrix {

/// A hash of the fight's state: both fighters' position, HP, ki, state and power
/// level, and the live projectiles. Equal for equal runs (same seed and input).
[[nodiscard]] uint64_t BattleStateHash();

}  // namespace kestrix
