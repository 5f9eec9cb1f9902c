#pragma once

#include <string>

namespace kestrix::engine {
class World;
}

namespace kestrix::app {

struct ViewerOptions {
    std::string skeleton;   // name ("standard"), resource path or set index; empty = the first set
    std::string animation;  // play only this one, looping; empty = every animation in turn
    std::string skin;       // start with this skin; empty = the set's first fighter skin
};

/// Registers the viewer as scene 0 of `world`: a skeleton playing its
/// animations, with buttons to change skeleton set, skin and animation.
void RegisterViewerScene(engine::World& world, const ViewerOptions& options);

}  // namespace kestrix::app
