#pragma once

#include "engine/core/Component.h"

namespace kestrix::engine {

/// The ear of the world. Position does not matter in 2D; it carries the
/// master volume. One is expected; with several, the last one enabled or
/// changed sets the volume (a warning is logged once). Sources play without
/// any listener too.
class AudioListener : public Component {
public:
    /// 0..1, applied to every source of the world.
    void SetVolume(float volume);
    [[nodiscard]] float volume() const { return volume_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    float volume_ = 1.0f;
};

}  // namespace kestrix::engine
