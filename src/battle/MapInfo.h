#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "battle/NodeRef.h"

namespace kestrix {

/// The playable area of a battle map and where the fighters appear. The map's
/// object carries the tag "MAP"; the mover, the camera and the AI find it by it.
class MapInfo : public engine::Component {
public:
    float left = -600.0f;  ///< world x of the left edge
    float right = 600.0f;  ///< world x of the right edge
    float sky = 400.0f;    ///< world y of the ceiling
    float ground = 0.0f;   ///< world y of the floor
    NodeRef p2SpawmPoint;
    NodeRef p1SpawmPoint;

    /// The MapInfo of the object tagged "MAP", or null.
    [[nodiscard]] static MapInfo* FindCurrent();
};

}  // namespace kestrix
