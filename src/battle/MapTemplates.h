#pragma once

namespace kestrix {

/// Registers one template "Map/<prefab>" per content/Map/*.json, once per process:
/// the map root (tag "MAP", MapInfo with its bounds, the two spawn points) and its
/// backdrop layers as parallax sprites.
void RegisterMapTemplates();

}  // namespace kestrix
