#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kestrix {

/// Registers one template "Map/<prefab>" per content/Map/*.json, once per process:
/// the map root (tag "MAP", MapInfo with its bounds, the two spawn points) and its
/// backdrop layers as parallax sprites.
void RegisterMapTemplates();

/// Reads a map document (`path` is its resource path, "Map/GaleHarbor") as its template
/// would, logging one line per problem with the file and the field. False when it is
/// not an object at all. For the content check and the fuzzer; registers nothing.
bool CheckMapDocument(const nlohmann::json& doc, const std::string& path);

}  // namespace kestrix
