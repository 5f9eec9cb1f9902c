/*
 * Translates between layer names and numbers by a linear search of one small table, so a new named
 * layer needs a row there before either direction finds it.
 */
#include "engine/physics/Layers.h"

#include <array>
#include <utility>

namespace kestrix::engine::Layers {
namespace {
constexpr std::array<std::pair<std::string_view, int>, 5> kNamed{{
    {"Default", Default},
    {"UI", UI},
    {"P1Body", P1Body},
    {"P2Body", P2Body},
    {"Skill", Skill},
}};
}  // namespace

int NameToLayer(std::string_view name) {
    for (const auto& [n, layer] : kNamed) {
        if (n == name) return layer;
    }
    return -1;
}

std::string_view LayerToName(int layer) {
    for (const auto& [n, l] : kNamed) {
        if (l == layer) return n;
    }
    return {};
}

}  // namespace kestrix::engine::Layers
