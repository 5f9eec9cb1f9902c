#pragma once

#include "engine/core/Object.h"
#include "engine/render/Renderer.h"

namespace kestrix {

class CameraFxHandle;

/// The dark backdrop of an ultimate close-up: covers the whole view (a dark
/// gradient with darker corners) above the map and below the fighters, at the
/// rig's `cutsceneBgAlpha`. Draws nothing while that is zero.
class CutsceneBackdrop : public engine::Renderer {
public:
    CutsceneBackdrop();
    engine::Ref<CameraFxHandle> rig;
    void Submit(engine::DrawList& list) override;
};

/// The close-up's decoration (the rig's CutsceneFX): speed lines rushing in
/// at the fighter and a pulsing ring, in the fighter's ki colour.
class CutsceneDecoration : public engine::Renderer {
public:
    CutsceneDecoration();
    engine::Ref<CameraFxHandle> rig;
    void OnEnable() override;
    void Submit(engine::DrawList& list) override;

private:
    double shownAt_ = 0.0;
};

}  // namespace kestrix
