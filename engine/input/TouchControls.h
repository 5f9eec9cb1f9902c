#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/input/Gamepads.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputTypes.h"
#include "engine/input/KeyboardLayout.h"
#include "engine/input/VirtualControls.h"

union SDL_Event;  // only the runtime, which owns the event loop, includes SDL

namespace kestrix::engine {

/// The touch-controls facade: two axes ("Horizontal", "Vertical", -1..1) and
/// six buttons ("ATK", "CHARGE", "BLOCK", "KI", "TELEPORT", "SCREEN_TAB"),
/// each read as pressed this frame or held, plus menu signals and the pause
/// request. Every device feeds it at once: the on-screen joystick and buttons
/// (mouse and touch), the keyboard, any game controller, a scripted input
/// file and a bot. A button is held while any device holds it, and pressed in
/// the frame where the combined state went down (a second device joining in
/// is not a second press; a tap shorter than a frame still is a press).
/// Axes of all devices add up, then clamp to -1..1.
///
/// Device changes arrive between frames; the snapshot every read sees is
/// built in FramePhase::BeginFrame, so a press is seen for exactly one frame.
class TouchControls : public WorldSystem {
public:
    static constexpr int64_t kMousePointerId = -1;

    enum class Device : uint8_t { Keyboard, Gamepad, Pointer, Script, Bot, Monkey };
    static constexpr int kDeviceCount = 6;

    TouchControls() = default;
    ~TouchControls() override = default;

    /// The current world's controls (made on first use). Needs a current world.
    static TouchControls& Get();

    void OnPhase(FramePhase phase) override;

    // ---- reading: this frame's snapshot ----------------------------------
    [[nodiscard]] float GetAxis(InputAxis axis) const { return axes_[static_cast<int>(axis)]; }
    /// Went down this frame.
    [[nodiscard]] bool GetButtonDown(InputButton b) const { return (pressed_ & ButtonBit(b)) != 0; }
    /// Down now.
    [[nodiscard]] bool GetButton(InputButton b) const { return (held_ & ButtonBit(b)) != 0; }
    /// By name, against a fixed table; an unknown name reads 0/false and logs once.
    [[nodiscard]] float GetAxis(const char* name) const;
    [[nodiscard]] bool GetButtonDown(const char* name) const;
    [[nodiscard]] bool GetButton(const char* name) const;
    [[nodiscard]] bool GetMenuDown(MenuSignal s) const { return (menuPressed_ & MenuBit(s)) != 0; }
    [[nodiscard]] bool GetMenu(MenuSignal s) const { return (menuHeld_ & MenuBit(s)) != 0; }

    // ---- on-screen controls ---------------------------------------------
    /// Puts the on-screen controls up (the default) / takes them down. Hidden
    /// controls take no touches: every touch is then a screen tap.
    void ShowControls();
    void HideControls();
    /// Makes shown controls visible again after keyboard or pad use hid them.
    void WakeControls();
    [[nodiscard]] bool controlsShown() const { return shown_; }
    /// Shown, and not hidden by keyboard or pad use since the last touch or wake.
    [[nodiscard]] bool controlsVisible() const { return shown_ && !idleHidden_; }
    /// Raised with the new value whenever controlsVisible() changes.
    Event<bool> controlsVisibilityChanged;

    [[nodiscard]] const VirtualControls& virtualControls() const { return virtual_; }
    void SetVirtualLayout(const VirtualControlsLayout& layout);

    // ---- feeding ---------------------------------------------------------
    /// Takes keyboard, controller, mouse, touch and focus events; returns
    /// whether the event was input. Mouse and touch reach the on-screen
    /// controls through the window-to-canvas mapping (identity until set).
    bool HandleEvent(const SDL_Event& event);
    /// A pointer (mouse: kMousePointerId, touch: its finger id) in canvas coordinates.
    void OnPointer(int64_t pointerId, PointerPhase phase, Vector2 canvasPos);
    /// Maps window pixels to canvas coordinates (the renderer's letterbox).
    using WindowToCanvas = std::function<Vector2(Vector2 windowPixels)>;
    void SetWindowToCanvas(WindowToCanvas mapping) { windowToCanvas_ = std::move(mapping); }
    /// Asked for every pointer going down, with its canvas position: true
    /// leaves that pointer to the interface drawn over the battle (a HUD
    /// button), so the on-screen controls never see it, not even as a screen
    /// tap. Unset, every pointer is theirs.
    using PointerClaim = std::function<bool(Vector2 canvasPos)>;
    void SetPointerClaim(PointerClaim claim) { pointerClaim_ = std::move(claim); }
    /// An SDL scancode going down or up (key repeats are not presses).
    void OnKey(int scancode, bool down);
    /// Lets go of keys, pointers and pad buttons (focus lost: their up events may never come).
    void ReleaseAll();

    void SetKeyboardLayout(const KeyboardLayout& layout);
    [[nodiscard]] const KeyboardLayout& keyboardLayout() const { return layout_; }
    /// KeyboardLayout::Load of "controls.json" (the runtime passes the data dir's).
    void LoadControlsFile(const std::filesystem::path& file) { SetKeyboardLayout(KeyboardLayout::Load(file)); }

    [[nodiscard]] Gamepads& gamepads() { return pads_; }
    void SetStickDeadZone(float deadZone);
    /// Rumble on every connected pad; false (and nothing happens) without one.
    bool Vibrate(float strength, int milliseconds);
    bool VibrateLight();
    void CancelVibration();

    /// Loads a script (InputScript); a bad file is refused whole, the
    /// running script (if any) stays, and one line is logged.
    bool LoadInputScript(const std::filesystem::path& file);
    /// Replaces the running script; what the old one held is let go.
    void SetInputScript(InputScript script);
    void ClearInputScript();
    [[nodiscard]] bool hasScript() const { return script_.has_value(); }
    /// True once every event of the script has been applied.
    [[nodiscard]] bool scriptFinished() const;

    // The bot (autoplayer) drives the controls like one more device.
    void SetBotAxis(InputAxis axis, float value);
    void PressBotButton(InputButton b);
    void ReleaseBotButton(InputButton b);
    void ReleaseBot();

    /// The monkey (`--monkey`): what it holds now, replacing what it held before.
    void SetMonkeyInput(const DeviceInput& input);

    /// What one device holds right now (not the snapshot).
    [[nodiscard]] DeviceInput DeviceState(Device device) const;

private:
    void Snapshot();
    void Recombine();
    void ApplyScript(int64_t frame);
    void RecountKeys();
    void DeviceActivity();
    void UpdateVisibility();
    void ReportUnknownName(const char* kind, const char* name) const;
    Vector2 MapWindow(Vector2 windowPixels) const;

    // Snapshot read by the game.
    ButtonMask held_ = 0;
    ButtonMask pressed_ = 0;
    MenuMask menuHeld_ = 0;
    MenuMask menuPressed_ = 0;
    std::array<float, kInputAxisCount> axes_{};

    // Live combined state and the rising edges since the last snapshot.
    ButtonMask live_ = 0;
    ButtonMask pressLatch_ = 0;
    MenuMask menuLive_ = 0;
    MenuMask menuLatch_ = 0;

    // Devices.
    KeyboardLayout layout_ = KeyboardLayout::Default();
    std::array<bool, KeyboardLayout::kKeyCount> keysDown_{};
    std::array<uint8_t, kKeyBindingCount> bindingCounts_{};
    DeviceInput keyboard_;
    Gamepads pads_;
    VirtualControls virtual_;
    bool mouseDown_ = false;
    WindowToCanvas windowToCanvas_;
    PointerClaim pointerClaim_;
    std::optional<InputScript> script_;
    size_t scriptCursor_ = 0;
    DeviceInput scriptInput_;
    DeviceInput bot_;
    DeviceInput monkey_;

    bool shown_ = true;
    bool idleHidden_ = false;
    bool lastVisible_ = true;
    mutable std::vector<std::string> reportedNames_;
};

}  // namespace kestrix::engine
