#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace kestrix::engine {

class GameObject;
class Transform;

/// Builds one instance of a template ("prefab") in the current world and returns its root.
using TemplateBuilder = std::function<GameObject*()>;

/// Templates registered under their resource path ("Characters/PLAYER").
/// Process-wide: builders are code, registered at start-up, and build into
/// whichever world is current on the calling thread.
class Templates {
public:
    static void Register(std::string path, TemplateBuilder builder);
    [[nodiscard]] static bool Has(std::string_view path);
    [[nodiscard]] static std::vector<std::string> Paths();
    /// Removes every registration (tests).
    static void ClearForTests();
};

/// Runs the builder registered under `path`. Logs one line and returns null
/// when nothing is registered there.
GameObject* Instantiate(std::string_view path);
GameObject* Instantiate(std::string_view path, Vector3 position, float eulerZ, Transform* parent = nullptr);

}  // namespace kestrix::engine
