#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "engine/input/VirtualControls.h"

namespace kestrix::engine {
class Camera;
}

namespace kestrix {

/// Where the battle interface sits over the fight, read from "UI/HudLayout":
/// the on-screen controls and the top panels, in canvas pixels (1280x720,
/// origin top-left, y down). The views draw from it and the framing figure
/// measures against it, so what is measured is what is drawn.
struct HudLayout {
    engine::VirtualControlsLayout controls = engine::VirtualControlsLayout::Default();
    /// The player's gauge panel; the opponent's mirrors it on the right.
    engine::CanvasRect leftGauge{18, 16, 560, 116};
    engine::CanvasRect pauseButton{596, 18, 88, 88};
    /// Opacity factor of a control while a fighter is beneath it.
    float coveredAlpha = 0.35f;

    [[nodiscard]] engine::CanvasRect rightGauge() const;

    /// The process's layout: the content file read once, defaults where it has none.
    [[nodiscard]] static const HudLayout& Get();
    /// Reads a layout document; bad members log one line naming `context` and keep their defaults.
    [[nodiscard]] static HudLayout Parse(const nlohmann::json& doc, std::string_view context);
};

/// What a fighter is under on screen.
enum class HudCover : uint8_t { Clear, Control, TopPanel };

/// Whether `canvas` is inside a drawn control: the joystick's base where it
/// rests, or one of the fighter buttons (all round).
[[nodiscard]] bool UnderControl(const HudLayout& layout, engine::Vector2 canvas);
/// Whether `canvas` is under a top panel (the gauges, the pause button) or
/// above one, off the top of the screen.
[[nodiscard]] bool UnderTopPanel(const HudLayout& layout, engine::Vector2 canvas);

/// A fighter whose body centre (`centre`, world) sits under a control, or
/// whose head (`headY`, world) sits under a top panel, as `camera` shows them.
[[nodiscard]] HudCover CoverOf(const HudLayout& layout, const engine::Camera& camera, engine::Vector2 centre,
                               float headY);

}  // namespace kestrix
