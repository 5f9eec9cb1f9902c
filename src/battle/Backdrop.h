#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace kestrix {

/// One backdrop layer made into a mesh in its own local space.
struct BackdropLayerDescription {
    std::string name;
    engine::Vector2 cameraFollow{0, 0};  ///< world position = local point + camera position x follow
    engine::Vector2 drift{0, 0};         ///< units per second
    float wrapWidth = 0.0f;              ///< drifting layers repeat every this many units (0: no wrap)
    float wrapHeight = 0.0f;             ///< the same upwards, for particles that rise or fall
    int sortingOrder = 0;
    engine::BlendMode blend = engine::BlendMode::Normal;  ///< additive for glows
    std::vector<engine::Vertex> vertices;
    std::vector<uint16_t> indices;
};

struct BackdropDescription {
    std::vector<BackdropLayerDescription> layers;
};

/// Reads a map's "backdrop" block: sky gradients, heightfields, polygons, rects,
/// sky discs and particle blocks become coloured triangles. Bad parts log one line and are skipped.
[[nodiscard]] BackdropDescription ParseBackdrop(const nlohmann::json& backdrop, const std::string& context);

/// Adds one child per layer under `mapRoot`, each with a mesh and a BackdropParallax.
void BuildBackdrop(engine::GameObject* mapRoot, const std::shared_ptr<const BackdropDescription>& description);

/// Places its layer from the main camera's position each frame (parallax and drift).
class BackdropParallax : public engine::Component {
public:
    engine::Vector2 cameraFollow{0, 0};
    engine::Vector2 drift{0, 0};
    float wrapWidth = 0.0f;
    float wrapHeight = 0.0f;
    void LateUpdate() override;
};

}  // namespace kestrix
