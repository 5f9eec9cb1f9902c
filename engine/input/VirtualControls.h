#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/input/InputTypes.h"

namespace kestrix::engine {

/// A rectangle in canvas coordinates (1280x720 reference, origin top-left, y down).
struct CanvasRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    [[nodiscard]] constexpr Vector2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    [[nodiscard]] constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
    }
    /// Inside the ellipse inscribed in the rect: round buttons are hit-tested round.
    [[nodiscard]] bool EllipseContains(Vector2 p) const;
};

/// Where the on-screen controls sit. The battle HUD draws them from the same
/// rects, so what the player sees is what the pointer logic tests.
struct VirtualControlsLayout {
    static constexpr float kCanvasWidth = 1280.0f;
    static constexpr float kCanvasHeight = 720.0f;

    /// "DynamicRegion": a finger landing here takes the joystick, whose base
    /// moves under the finger.
    CanvasRect joystickRegion;
    /// "Joystick-0": the joystick base at rest; half its width is the throw radius.
    CanvasRect joystick;
    /// Indexed by InputButton (ATK, CHARGE, BLOCK, KI, TELEPORT); hit-tested as ellipses.
    std::array<CanvasRect, kOnScreenButtonCount> buttons{};
    /// Fraction of the throw radius that still reads as centred.
    float deadZone = 0.1f;

    /// Phone-like: joystick bottom-left, a cluster of buttons bottom-right with
    /// the large ATK button under the thumb.
    [[nodiscard]] static VirtualControlsLayout Default();
    [[nodiscard]] float ThrowRadius() const { return joystick.w * 0.5f; }
};

/// The on-screen joystick and buttons as a pointer model: mouse and every
/// touch finger are pointers with ids. A pointer that goes down on a button
/// holds it until it goes up (sliding off does not let go: a thumb resting on
/// BLOCK drifts); one that lands in the joystick region drives the joystick
/// while it lasts; any other pointer down is a screen tap, held until up.
class VirtualControls {
public:
    static constexpr int kMaxPointers = 10;

    enum class Target : uint8_t { None, Joystick, Button, ScreenTab };

    explicit VirtualControls(const VirtualControlsLayout& layout = VirtualControlsLayout::Default());

    /// Replaces the layout and lets go of everything held.
    void SetLayout(const VirtualControlsLayout& layout);
    [[nodiscard]] const VirtualControlsLayout& layout() const { return layout_; }

    /// Feeds one pointer change; returns what the pointer holds afterwards
    /// (on Up/Cancel, what it held). A pointer beyond kMaxPointers is ignored.
    Target OnPointer(int64_t pointerId, PointerPhase phase, Vector2 canvasPos);

    /// Hidden controls take no touches: every new pointer is a screen tap, and
    /// buttons and joystick held now are let go (their pointers then do nothing).
    void SetInteractive(bool interactive);
    [[nodiscard]] bool interactive() const { return interactive_; }

    /// Lets go of every pointer (focus lost, scene change).
    void ReleaseAll();

    /// The buttons held now, SCREEN_TAB included.
    [[nodiscard]] ButtonMask buttons() const;
    [[nodiscard]] bool IsHeld(InputButton b) const { return (buttons() & ButtonBit(b)) != 0; }
    /// The joystick direction, each component -1..1, length at most 1, y up.
    [[nodiscard]] Vector2 axis() const;

    // For drawing.
    [[nodiscard]] bool joystickActive() const { return joystickPointer_ >= 0; }
    /// Centre of the joystick base (at rest: the centre of `layout().joystick`).
    [[nodiscard]] Vector2 joystickCenter() const;
    /// Centre of the knob, kept within the throw radius.
    [[nodiscard]] Vector2 knobPosition() const;
    [[nodiscard]] int activePointers() const;

private:
    struct Pointer {
        int64_t id = 0;
        bool used = false;
        Target target = Target::None;
        uint8_t button = 0;  // InputButton when target == Button
    };

    int Find(int64_t id) const;
    int Allocate(int64_t id);
    Target Down(Pointer& p, int slot, Vector2 pos);
    void UpdateKnob(Vector2 pos);

    VirtualControlsLayout layout_;
    std::array<Pointer, kMaxPointers> pointers_{};
    bool interactive_ = true;
    int joystickPointer_ = -1;  // slot index
    Vector2 joystickBase_{};
    Vector2 knobOffset_{};  // clamped to the throw radius
};

}  // namespace kestrix::engine
