#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace kestrix::engine {
class UIImage;
}  // namespace kestrix::engine

namespace kestrix {

/// A shine that sweeps across a button now and then: its child image
/// "UIFlashFX" fades in and out while it crosses from its place to the mirrored
/// one, and the button swells a little. Purely decorative.
class UIFlashFX : public engine::Component {
public:
    float Duration = 0.6f;  ///< seconds of one sweep
    float Interval = 2.5f;  ///< seconds from one sweep's start to the next
    engine::Ref<engine::UIImage> mFlashFX;
    engine::Vector2 mFXInitPos{0, 0};

    void OnEnable() override;

private:
    engine::Routine Loop();
};

}  // namespace kestrix
