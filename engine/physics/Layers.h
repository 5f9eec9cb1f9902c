#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace kestrix::engine {

/// Collision layers of scene objects (GameObject::layer(), 0..31) and masks
/// over them. Each fighter's body box lies on its side's body layer; both
/// sides' projectiles share the Skill layer, so blasts of opposite sides meet.
/// A fighter's opMask is the other side's body layer. Attack boxes stay on
/// Default, which no fighter mask selects.
namespace Layers {
inline constexpr int Default = 0;
inline constexpr int UI = 5;
inline constexpr int P1Body = 8;
inline constexpr int P2Body = 9;
inline constexpr int Skill = 10;

inline constexpr uint32_t kNone = 0u;
inline constexpr uint32_t kAll = 0xFFFFFFFFu;

/// The mask bit of one layer; 0 for a layer outside 0..31.
[[nodiscard]] constexpr uint32_t Bit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
[[nodiscard]] constexpr bool InMask(int layer, uint32_t mask) { return (Bit(layer) & mask) != 0u; }

/// The named layers above by name ("Default", "UI", "P1Body", "P2Body",
/// "Skill"), for authored templates; -1 for an unknown name.
[[nodiscard]] int NameToLayer(std::string_view name);
/// The name of a named layer, "" for any other.
[[nodiscard]] std::string_view LayerToName(int layer);
}  // namespace Layers

/// A mask selecting the given layers: LayerMask(Layers::P2Body, Layers::Skill).
template <class... L>
requires(std::is_integral_v<L>&&...) [[nodiscard]] constexpr uint32_t LayerMask(L... layers) {
    return (0u | ... | Layers::Bit(static_cast<int>(layers)));
}

}  // namespace kestrix::engine
