#pragma once

#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/input/InputTypes.h"

namespace kestrix::engine {
class GameObject;
class Text;
class UIImage;
}  // namespace kestrix::engine

namespace kestrix {

/// Marks an interface element whose presses stay screen taps for the
/// controls (the clash's push button is a drawn invitation to tap).
class PassToScreenTap : public engine::Component {};

/// The on-screen joystick and the five fighter buttons. The layout is the
/// HUD's content (HudLayout), handed to the touch controls so that what the
/// player sees is what the pointer logic tests: the joystick base follows the
/// thumb and its knob the drag, held buttons light up. Shown while the
/// controls are visible (a touch or the mouse brings them back after keyboard
/// or pad use hid them), and not over the pause overlay, nor once the fight is
/// decided.
///
/// KI, TELEPORT and CHARGE show whether their action is possible now (a ki
/// blast, a teleport, the ultimate): lit when it is, greyed when not; CHARGE
/// tells when holding it transforms or when KI during a charge fires the
/// ultimate, and KI says so while charging. A control a fighter passes beneath
/// fades, so the fight stays visible.
///
/// It also tells the controls which pointers belong to the interface: a
/// press on a HUD button (pause, the overlays) never moves the joystick,
/// presses a fighter button or taps the screen.
class TouchControlsView : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    /// Whether the interface takes a pointer going down at `canvasPos` (draw-list
    /// pixels, y down): it lands on an element that takes presses and is not a screen tap.
    [[nodiscard]] static bool ClaimPointer(engine::Vector2 canvasPos);

    [[nodiscard]] bool drawn() const;
    /// The panel whose children are the controls by name ("DynamicRegion", "Joystick-0", "ATK-Button", ...).
    [[nodiscard]] engine::GameObject* panel() const { return root_.Get(); }
    /// Canvas-space (y down) centre of the drawn knob (tests).
    [[nodiscard]] engine::Vector2 drawnKnob() const;

    /// What a fighter button shows (tests).
    struct ButtonState {
        bool ready = true;      ///< its action is possible now
        std::string caption;    ///< the small hint under its label ("" for none)
        std::string label;      ///< its main word
        bool ultimate = false;  ///< it leads to the ultimate now (drawn in the ultimate's colour)
        float fade = 1.0f;      ///< 1, or lower while a fighter is beneath it
    };
    [[nodiscard]] ButtonState buttonState(engine::InputButton b) const;
    [[nodiscard]] float joystickFade() const { return joystickFade_; }

private:
    struct ButtonView {
        engine::Ref<engine::UIImage> ring;
        engine::Ref<engine::UIImage> face;
        engine::Ref<engine::Text> label;
        engine::Ref<engine::Text> caption;
        ButtonState state;
        std::string shownLabel;
        std::string shownCaption;
    };
    void UpdateHints();
    void UpdateFades();
    void Paint(int button, bool held);
    engine::Ref<engine::GameObject> root_;
    engine::Ref<engine::UIImage> region_;
    engine::Ref<engine::UIImage> base_;
    engine::Ref<engine::UIImage> baseRing_;
    engine::Ref<engine::UIImage> knob_;
    std::array<ButtonView, engine::kOnScreenButtonCount> buttons_{};
    float joystickFade_ = 1.0f;
};

}  // namespace kestrix
