#pragma once

// JSON forms of the engine's math types: {"x","y"}, {"x","y","z"}, {"r","g","b","a"} (0..1).

#include "engine/core/Math.h"
#include "engine/resources/RecordFields.h"

namespace kestrix::engine {
KX_RECORD(Vector2, x, y)
KX_RECORD(Vector3, x, y, z)
KX_RECORD(Color, r, g, b, a)
}  // namespace kestrix::engine
