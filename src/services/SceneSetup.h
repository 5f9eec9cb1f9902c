#pragma once

namespace kestrix::engine {
class World;
}

namespace kestrix {

/// The four scenes by build index.
struct SceneIndex {
    static constexpr int BootScene = 0;
    static constexpr int EmptyScene = 1;
    static constexpr int MainScene = 2;
    static constexpr int Battle = 3;
};

/// Registers the builders of the four scenes with the world's scene manager.
void RegisterScenes(engine::World& world);

}  // namespace kestrix
