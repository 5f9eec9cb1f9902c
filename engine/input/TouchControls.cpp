/*
 * Merges keyboard, gamepads, on-screen controls, script, bot and monkey into one input state that
 * stays fixed for a frame. Device handlers update their own source and call Recombine, which joins
 * the sources and latches new presses. At the start of a frame the due script events are applied,
 * then Snapshot publishes the held state, hands over the latched presses and sums the axes.
 * Name-based queries read that snapshot. The same handlers decide when the on-screen controls are
 * hidden or brought back.
 */
#include "engine/input/TouchControls.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

namespace kestrix::engine {
namespace {

constexpr float kLightPulseStrength = 0.35f;
constexpr int kLightPulseMs = 60;

// Clamping alone does not deal with NaN, and a single one would spoil the summed axis in Snapshot,
// so non-finite values count as centred.
float CleanAxis(float v) { return std::isfinite(v) ? Mathf::Clamp(v, -1.0f, 1.0f) : 0.0f; }

}  // namespace

TouchControls& TouchControls::Get() { return World::Current()->Service<TouchControls>(); }

void TouchControls::OnPhase(FramePhase phase) {
    // The script goes before the snapshot so that an event for frame 30 is visible in frame 30 and
    // not one frame later.
    if (phase != FramePhase::BeginFrame) return;
    if (World* w = World::Current()) ApplyScript(w->time().frameCount);
    Snapshot();
}

void TouchControls::Snapshot() {
    // This picks up source changes that were not followed by a Recombine of their own.
    Recombine();
    held_ = live_;
    // Moving and clearing the latch makes a press show in exactly one snapshot. A button pressed
    // and released between two frames appears in pressed_ but not in held_.
    pressed_ = pressLatch_;
    pressLatch_ = 0;
    menuHeld_ = menuLive_;
    menuPressed_ = menuLatch_;
    menuLatch_ = 0;
    const DeviceInput pads = pads_.Combined();
    const Vector2 stick = virtual_.axis();
    const float pointer[kInputAxisCount] = {stick.x, stick.y};
    for (int a = 0; a < kInputAxisCount; ++a) {
        // Sources add up before clamping: keyboard 1.0 with pad -0.4 gives 0.6, and two sources at
        // 1.0 give 1.0.
        float sum =
            keyboard_.axes[a] + pads.axes[a] + pointer[a] + scriptInput_.axes[a] + bot_.axes[a] + monkey_.axes[a];
        axes_[static_cast<size_t>(a)] = Mathf::Clamp(sum, -1.0f, 1.0f);
    }
}

void TouchControls::Recombine() {
    const DeviceInput pads = pads_.Combined();
    ButtonMask b =
        keyboard_.buttons | pads.buttons | virtual_.buttons() | scriptInput_.buttons | bot_.buttons | monkey_.buttons;
    MenuMask m = keyboard_.menu | pads.menu | scriptInput_.menu | bot_.menu | monkey_.menu;
    // Only bits that were off before count as presses. With live_ at 0001 and a new state of 0101,
    // bit 2 is latched. A second device pressing a button that is already held adds no press. The
    // latch is only added to here, so a quick release cannot erase it.
    pressLatch_ |= static_cast<ButtonMask>(b & ~live_);
    live_ = b;
    menuLatch_ |= static_cast<MenuMask>(m & ~menuLive_);
    menuLive_ = m;
}

// Returns the source's current state, not the frame's snapshot, so it can change between two calls
// in the same frame.
DeviceInput TouchControls::DeviceState(Device device) const {
    switch (device) {
        case Device::Keyboard: return keyboard_;
        case Device::Gamepad: return pads_.Combined();
        case Device::Pointer: {
            DeviceInput in;
            in.buttons = virtual_.buttons();
            Vector2 v = virtual_.axis();
            in.axes[0] = v.x;
            in.axes[1] = v.y;
            return in;
        }
        case Device::Script: return scriptInput_;
        case Device::Bot: return bot_;
        case Device::Monkey: return monkey_;
    }
    return {};
}

// ---- names -----------------------------------------------------------------

void TouchControls::ReportUnknownName(const char* kind, const char* name) const {
    // A null name gets printable text, since both the comparison and the log format need a real
    // string.
    const char* shown = name != nullptr ? name : "(null)";
    // Each name is logged once, because game code may ask for the same wrong name every frame.
    for (const auto& n : reportedNames_) {
        if (n == shown) return;
    }
    reportedNames_.emplace_back(shown);
    Log::Warning("touch controls: no %s named \"%s\"", kind, shown);
}

float TouchControls::GetAxis(const char* name) const {
    if (name != nullptr) {
        for (int i = 0; i < kInputAxisCount; ++i) {
            if (std::strcmp(name, kInputAxisNames[i]) == 0) return axes_[static_cast<size_t>(i)];
        }
    }
    ReportUnknownName("axis", name);
    return 0.0f;
}

bool TouchControls::GetButtonDown(const char* name) const {
    if (name != nullptr) {
        for (int i = 0; i < kInputButtonCount; ++i) {
            if (std::strcmp(name, kInputButtonNames[i]) == 0) return GetButtonDown(static_cast<InputButton>(i));
        }
    }
    ReportUnknownName("button", name);
    return false;
}

bool TouchControls::GetButton(const char* name) const {
    if (name != nullptr) {
        for (int i = 0; i < kInputButtonCount; ++i) {
            if (std::strcmp(name, kInputButtonNames[i]) == 0) return GetButton(static_cast<InputButton>(i));
        }
    }
    ReportUnknownName("button", name);
    return false;
}

// ---- on-screen controls ------------------------------------------------------

void TouchControls::UpdateVisibility() {
    // Interactivity follows shown_ alone and not the idle hiding, so the touch that wakes idle
    // controls can also act on them.
    virtual_.SetInteractive(shown_);
    bool visible = controlsVisible();
    if (visible == lastVisible_) return;
    // The new state is stored before listeners run, so one that calls back in compares against the
    // current value.
    lastVisible_ = visible;
    controlsVisibilityChanged.Invoke(visible);
}

void TouchControls::ShowControls() {
    shown_ = true;
    UpdateVisibility();
}

void TouchControls::HideControls() {
    shown_ = false;
    UpdateVisibility();
    Recombine();  // buttons held on screen are let go
}

void TouchControls::WakeControls() {
    idleHidden_ = false;
    UpdateVisibility();
}

void TouchControls::DeviceActivity() {
    // Key and pad events arrive in bulk; once the controls are idle-hidden, further ones have
    // nothing to change.
    if (idleHidden_) return;
    idleHidden_ = true;
    UpdateVisibility();
}

void TouchControls::SetVirtualLayout(const VirtualControlsLayout& layout) {
    virtual_.SetLayout(layout);
    // If the mouse button is held across the change, its later moves and release are ignored until
    // it is pressed again.
    mouseDown_ = false;
    Recombine();
}

// ---- devices -----------------------------------------------------------------

void TouchControls::OnPointer(int64_t pointerId, PointerPhase phase, Vector2 canvasPos) {
    if (phase == PointerPhase::Down) {
        // A touch brings the on-screen controls back before it is tested against them.
        idleHidden_ = false;
        UpdateVisibility();
        // The claim is asked only on a press, so a drag that began on the controls stays with them
        // even when it crosses a claimed area.
        if (pointerClaim_ && pointerClaim_(canvasPos)) {
            // Not tracked, so its moves and its up find nothing; what the id held before (a lost up) goes.
            virtual_.OnPointer(pointerId, PointerPhase::Cancel, canvasPos);
            Recombine();
            return;
        }
    }
    virtual_.OnPointer(pointerId, phase, canvasPos);
    Recombine();
}

void TouchControls::RecountKeys() {
    // Counting afresh from the keys that are down keeps the result right when the layout changes
    // under held keys. With J and Z both held, ATK counts 2; letting J go leaves 1, so ATK stays
    // on.
    bindingCounts_.fill(0);
    for (int k = 0; k < KeyboardLayout::kKeyCount; ++k) {
        if (!keysDown_[static_cast<size_t>(k)]) continue;
        uint32_t bits = layout_.Bindings(k);
        for (int b = 0; b < kKeyBindingCount; ++b) {
            if (bits & (1u << b)) ++bindingCounts_[static_cast<size_t>(b)];
        }
    }
    auto on = [this](KeyBinding b) { return bindingCounts_[static_cast<size_t>(b)] > 0; };
    keyboard_ = DeviceInput{};
    for (int b = 0; b < kInputButtonCount; ++b) {
        if (on(static_cast<KeyBinding>(b))) keyboard_.buttons |= ButtonBit(static_cast<InputButton>(b));
    }
    // Menu bindings follow MenuSignal order from MenuUp on, so Confirm (4) is read from binding
    // 14. The button loop above likewise relies on the first six bindings matching InputButton.
    constexpr int kFirstMenu = static_cast<int>(KeyBinding::MenuUp);
    for (int s = 0; s < kMenuSignalCount; ++s) {
        if (on(static_cast<KeyBinding>(kFirstMenu + s))) keyboard_.menu |= MenuBit(static_cast<MenuSignal>(s));
    }
    // Opposite keys held together cancel out: 1 - 1 = 0.
    keyboard_.axes[0] = (on(KeyBinding::HorizontalPos) ? 1.0f : 0.0f) - (on(KeyBinding::HorizontalNeg) ? 1.0f : 0.0f);
    keyboard_.axes[1] = (on(KeyBinding::VerticalPos) ? 1.0f : 0.0f) - (on(KeyBinding::VerticalNeg) ? 1.0f : 0.0f);
}

void TouchControls::OnKey(int scancode, bool down) {
    if (scancode <= 0 || scancode >= KeyboardLayout::kKeyCount) return;
    auto& slot = keysDown_[static_cast<size_t>(scancode)];
    // A repeated state is dropped, such as the late release of a key that ReleaseAll has already
    // cleared.
    if (slot == down) return;
    slot = down;
    RecountKeys();
    // Only the press of a bound key hides the on-screen controls; releases and unbound keys do
    // not.
    if (down && layout_.Bindings(scancode) != 0) DeviceActivity();
    Recombine();
}

void TouchControls::SetKeyboardLayout(const KeyboardLayout& layout) {
    layout_ = layout;
    // Held keys are kept, so they drive their new controls at once, and a control that turns on
    // this way counts as a press.
    RecountKeys();
    Recombine();
}

void TouchControls::ReleaseAll() {
    keysDown_.fill(false);
    RecountKeys();
    virtual_.ReleaseAll();
    mouseDown_ = false;
    pads_.ReleaseAll();
    // Held controls are let go, but presses already latched stay and still reach the next
    // snapshot. Script, bot and monkey input is untouched.
    Recombine();
}

void TouchControls::SetStickDeadZone(float deadZone) {
    pads_.SetDeadZone(deadZone);
    Recombine();
}

bool TouchControls::Vibrate(float strength, int milliseconds) {
    // Negative durations become 0 before the cast; otherwise -1 would turn into 4294967295
    // milliseconds.
    return pads_.Rumble(strength, static_cast<uint32_t>(std::max(0, milliseconds)));
}

bool TouchControls::VibrateLight() { return Vibrate(kLightPulseStrength, kLightPulseMs); }

void TouchControls::CancelVibration() { pads_.Rumble(0.0f, 0); }

// ---- script ------------------------------------------------------------------

bool TouchControls::LoadInputScript(const std::filesystem::path& file) {
    auto script = InputScript::Load(file);
    // A failed load returns before anything is replaced, so a script already running carries on.
    if (!script) return false;
    SetInputScript(std::move(*script));
    return true;
}

void TouchControls::SetInputScript(InputScript script) {
    script_ = std::move(script);
    scriptCursor_ = 0;
    // Whatever the previous script still held is dropped, or a button it never released would stay
    // down under the new one.
    scriptInput_ = DeviceInput{};
    Recombine();
}

void TouchControls::ClearInputScript() {
    script_.reset();
    scriptCursor_ = 0;
    scriptInput_ = DeviceInput{};
    Recombine();
}

// True as well when there is no script. After the last event its held buttons and axis values stay
// in force until the script is replaced or cleared.
bool TouchControls::scriptFinished() const { return !script_ || scriptCursor_ >= script_->events().size(); }

void TouchControls::ApplyScript(int64_t frame) {
    if (!script_) return;
    const auto& events = script_->events();
    // Events from frames that were passed over are caught up in order. This depends on the list
    // being sorted by frame, since the loop stops at the first event that is still ahead.
    while (scriptCursor_ < events.size() && events[scriptCursor_].frame <= frame) {
        const InputScriptEvent& e = events[scriptCursor_++];
        switch (e.kind) {
            case InputScriptEvent::Kind::Button: {
                ButtonMask bit = ButtonBit(static_cast<InputButton>(e.index));
                scriptInput_.buttons = e.down ? (scriptInput_.buttons | bit) : (scriptInput_.buttons & ~bit);
                break;
            }
            case InputScriptEvent::Kind::Menu: {
                MenuMask bit = MenuBit(static_cast<MenuSignal>(e.index));
                scriptInput_.menu = e.down ? (scriptInput_.menu | bit) : (scriptInput_.menu & ~bit);
                break;
            }
            case InputScriptEvent::Kind::Axis: scriptInput_.axes[e.index] = e.value; break;
        }
        // A down and up of one button in the same frame is still a press.
        Recombine();
    }
}

// ---- bot ---------------------------------------------------------------------

void TouchControls::SetBotAxis(InputAxis axis, float value) { bot_.axes[static_cast<int>(axis)] = CleanAxis(value); }

void TouchControls::PressBotButton(InputButton b) {
    // Buttons are recombined at once so that a press and release between two frames is still
    // latched. Axes have no latch, so SetBotAxis can leave its value for the next snapshot.
    bot_.buttons |= ButtonBit(b);
    Recombine();
}

void TouchControls::ReleaseBotButton(InputButton b) {
    bot_.buttons &= static_cast<ButtonMask>(~ButtonBit(b));
    Recombine();
}

void TouchControls::ReleaseBot() {
    bot_ = DeviceInput{};
    Recombine();
}

void TouchControls::SetMonkeyInput(const DeviceInput& input) {
    // The whole state is replaced, so controls absent from the new input are let go. A button set
    // in both the old and the new input stays held and does not count as a second press.
    monkey_ = input;
    for (float& a : monkey_.axes) a = CleanAxis(a);
    Recombine();
}

// ---- SDL events ----------------------------------------------------------------

Vector2 TouchControls::MapWindow(Vector2 windowPixels) const {
    return windowToCanvas_ ? windowToCanvas_(windowPixels) : windowPixels;
}

bool TouchControls::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat events are swallowed: they are reported as handled but change nothing.
            if (event.key.repeat == 0) OnKey(static_cast<int>(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
            return true;
        case SDL_CONTROLLERDEVICEADDED:
            // On this event SDL passes a device index, while the other controller events, removal
            // included, carry an instance id.
            pads_.OnDeviceAdded(event.cdevice.which);
            Recombine();
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            pads_.OnDeviceRemoved(event.cdevice.which);
            Recombine();
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // The result decides only whether the on-screen controls hide; the pad state is
            // recombined either way.
            if (pads_.OnButton(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN)) {
                DeviceActivity();
            }
            Recombine();
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (pads_.OnAxis(event.caxis.which, event.caxis.axis, event.caxis.value)) DeviceActivity();
            Recombine();
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches also arrive as mouse events; the finger events already cover them.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // A release without a tracked press, for example after focus was lost, is consumed
            // without reaching the controls.
            if (!down && !mouseDown_) return true;
            mouseDown_ = down;
            Vector2 pos = MapWindow({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            OnPointer(kMousePointerId, down ? PointerPhase::Down : PointerPhase::Up, pos);
            return true;
        }
        case SDL_MOUSEMOTION:
            // Plain hovering is reported as unhandled, so only drags that began with a tracked
            // press are consumed here.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
            OnPointer(kMousePointerId, PointerPhase::Move,
                      MapWindow({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are 0..1 of the window.
            float w = VirtualControlsLayout::kCanvasWidth;
            float h = VirtualControlsLayout::kCanvasHeight;
            // If the window is unknown or has no size, the canvas size set above serves as the
            // scale. In a window 1000 pixels wide, a finger at x 0.25 lands on pixel 250 before
            // mapping.
            if (SDL_Window* window = SDL_GetWindowFromID(event.tfinger.windowID)) {
                int iw = 0;
                int ih = 0;
                SDL_GetWindowSize(window, &iw, &ih);
                if (iw > 0 && ih > 0) {
                    w = static_cast<float>(iw);
                    h = static_cast<float>(ih);
                }
            }
            Vector2 pos = MapWindow({event.tfinger.x * w, event.tfinger.y * h});
            PointerPhase phase = event.type == SDL_FINGERDOWN ? PointerPhase::Down
                                 : event.type == SDL_FINGERUP ? PointerPhase::Up
                                                              : PointerPhase::Move;
            // Each finger keeps its own id, so several touches can be followed at once.
            OnPointer(static_cast<int64_t>(event.tfinger.fingerId), phase, pos);
            return true;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Releases that happen while another window has the focus may never arrive, which
                // would leave keys and buttons stuck down.
                ReleaseAll();
                return true;
            }
            return false;
        default: return false;
    }
}

}  // namespace kestrix::engine
