/*
 * Folds SDL controller events into one record per pad and turns those records into a single
 * DeviceInput. Button and axis events store raw values under the pad's instance id, while device
 * events attach or close the SDL handle on the same record. Combined works everything out from the
 * stored values on each call, so a new dead zone or a ReleaseAll shows in the next result. The
 * handle itself matters for closing, rumble and openedCount, not for reading input.
 */
#include "engine/input/Gamepads.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Math.h"

namespace kestrix::engine {
namespace {

// The header spells these counts as plain numbers, and SDL's enum values index the axes array and
// pick button bits. A differing SDL enum stops the build here; 21 buttons also fit the 32-bit
// mask.
static_assert(Gamepads::kButtonCount == SDL_CONTROLLER_BUTTON_MAX);
static_assert(Gamepads::kAxisCount == SDL_CONTROLLER_AXIS_MAX);

constexpr uint32_t PadBit(SDL_GameControllerButton b) { return 1u << static_cast<unsigned>(b); }

// The int16 range is lopsided: -32768 / 32767 is just below -1, so the clamp brings it back.
float Normalize(int16_t raw) { return Mathf::Clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

Gamepads::~Gamepads() { CloseAll(); }

// Pads hold raw handles that nothing else closes, so they must be closed before the records go.
// Records known only from events have none.
void Gamepads::CloseAll() {
    for (auto& p : pads_) {
        if (p.controller != nullptr) SDL_GameControllerClose(p.controller);
    }
    pads_.clear();
}

// SDL reports changes, so a button still held down reads as up until its next press event.
void Gamepads::ReleaseAll() {
    for (auto& p : pads_) {
        p.buttons = 0;
        p.axes.fill(0);
    }
}

// The returned pointer points into the vector: use it before another pad is added or removed.
Gamepads::Pad* Gamepads::FindOrAdd(int32_t instanceId) {
    for (auto& p : pads_) {
        if (p.instanceId == instanceId) return &p;
    }
    pads_.push_back(Pad{instanceId, nullptr, 0, {}});
    return &pads_.back();
}

void Gamepads::OnDeviceAdded(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (c == nullptr) {
        Log::Warning("game controller %d could not be opened: %s", deviceIndex, SDL_GetError());
        return;
    }
    // The device index serves just for opening; later events carry the instance id, so the record
    // is keyed by that. A record made by earlier events is reused with its stored state.
    int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    Pad* p = FindOrAdd(id);
    if (p->controller != nullptr && p->controller != c) SDL_GameControllerClose(p->controller);
    p->controller = c;
    const char* name = SDL_GameControllerName(c);
    Log::Info("game controller connected: %s", name != nullptr ? name : "unnamed");
}

void Gamepads::OnDeviceRemoved(int32_t instanceId) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instanceId == instanceId; });
    if (it == pads_.end()) return;
    if (it->controller != nullptr) SDL_GameControllerClose(it->controller);
    pads_.erase(it);
    Log::Info("game controller disconnected");
}

bool Gamepads::OnButton(int32_t instanceId, int button, bool down) {
    // The index becomes a shift count and a bit of the mask, so it is checked first. Button 3, for
    // example, is bit 8.
    if (button < 0 || button >= kButtonCount) return false;
    Pad* p = FindOrAdd(instanceId);
    uint32_t bit = 1u << static_cast<unsigned>(button);
    p->buttons = down ? (p->buttons | bit) : (p->buttons & ~bit);
    // Releases update the mask but don't count as use.
    return down;
}

bool Gamepads::OnAxis(int32_t instanceId, int axis, int16_t value) {
    if (axis < 0 || axis >= kAxisCount) return false;
    Pad* p = FindOrAdd(instanceId);
    p->axes[static_cast<size_t>(axis)] = value;
    // A trigger is judged alone: raw 16384 gives 0.50002 and counts, 16383 gives 0.49998 and does
    // not. Other axes are judged by the stored left stick, so the right stick moved alone returns
    // false.
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        return Normalize(value) > kTriggerThreshold;
    }
    float x = 0.0f;
    float y = 0.0f;
    StickAxes(p->axes[SDL_CONTROLLER_AXIS_LEFTX], p->axes[SDL_CONTROLLER_AXIS_LEFTY], deadZone_, x, y);
    return x != 0.0f || y != 0.0f;
}

void Gamepads::StickAxes(int16_t rawX, int16_t rawY, float deadZone, float& x, float& y) {
    float fx = Normalize(rawX);
    float fy = -Normalize(rawY);  // SDL's stick y grows downwards
    float len = std::sqrt(fx * fx + fy * fy);
    // The second test matters for a negative dead zone, where a centred stick would otherwise
    // divide by zero below.
    if (len <= deadZone || len <= 0.0f) {
        x = 0.0f;
        y = 0.0f;
        return;
    }
    // Radial dead zone, rescaled so the edge of the zone reads 0 and full throw reads 1.
    float scaled = std::min(1.0f, (len - deadZone) / (1.0f - deadZone));
    // fx / len is the direction and scaled the new length. With a 0.25 zone, a push of 0.5 gives
    // 0.25 / 0.75 = 0.33; a full corner (1, 1) has length 1.41, is capped to 1 and gives 0.71 per
    // axis.
    x = Mathf::Clamp(fx / len * scaled, -1.0f, 1.0f);
    y = Mathf::Clamp(fy / len * scaled, -1.0f, 1.0f);
}

void Gamepads::SetDeadZone(float deadZone) {
    // The 0.95 cap keeps the divisor 1 - deadZone in StickAxes well above zero.
    deadZone_ = std::isfinite(deadZone) ? Mathf::Clamp(deadZone, 0.0f, 0.95f) : kDefaultDeadZone;
}

DeviceInput Gamepads::Combined() const {
    DeviceInput in;
    for (const auto& p : pads_) {
        auto held = [&p](SDL_GameControllerButton b) { return (p.buttons & PadBit(b)) != 0; };
        float x = 0.0f;
        float y = 0.0f;
        StickAxes(p.axes[SDL_CONTROLLER_AXIS_LEFTX], p.axes[SDL_CONTROLLER_AXIS_LEFTY], deadZone_, x, y);
        float dx = (held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ? 1.0f : 0.0f) -
                   (held(SDL_CONTROLLER_BUTTON_DPAD_LEFT) ? 1.0f : 0.0f);
        float dy =
            (held(SDL_CONTROLLER_BUTTON_DPAD_UP) ? 1.0f : 0.0f) - (held(SDL_CONTROLLER_BUTTON_DPAD_DOWN) ? 1.0f : 0.0f);
        // Sums stay unclamped until all pads are added, so opposite pushes cancel: stick and d-pad
        // right (2) plus another pad's left (-1) end at 1.
        in.axes[0] += x + dx;
        in.axes[1] += y + dy;

        bool leftTrigger = Normalize(p.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT]) > kTriggerThreshold;
        bool rightTrigger = Normalize(p.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT]) > kTriggerThreshold;
        if (held(SDL_CONTROLLER_BUTTON_A))
            in.buttons |= ButtonBit(InputButton::ATK) | ButtonBit(InputButton::SCREEN_TAB);
        if (held(SDL_CONTROLLER_BUTTON_B) || held(SDL_CONTROLLER_BUTTON_LEFTSHOULDER) || leftTrigger) {
            in.buttons |= ButtonBit(InputButton::BLOCK);
        }
        if (held(SDL_CONTROLLER_BUTTON_X)) in.buttons |= ButtonBit(InputButton::KI);
        if (held(SDL_CONTROLLER_BUTTON_Y)) in.buttons |= ButtonBit(InputButton::TELEPORT);
        if (held(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) || rightTrigger) in.buttons |= ButtonBit(InputButton::CHARGE);

        // Menu signals are ORed and don't cancel, so two pads can set Up and Down together. The
        // threshold applies after the dead zone: at the default 0.25, a straight push must pass
        // 0.25 + 0.5 * 0.75 = 0.625.
        if (held(SDL_CONTROLLER_BUTTON_DPAD_UP) || y > kMenuStickThreshold) in.menu |= MenuBit(MenuSignal::Up);
        if (held(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || y < -kMenuStickThreshold) in.menu |= MenuBit(MenuSignal::Down);
        if (held(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -kMenuStickThreshold) in.menu |= MenuBit(MenuSignal::Left);
        if (held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > kMenuStickThreshold) in.menu |= MenuBit(MenuSignal::Right);
        if (held(SDL_CONTROLLER_BUTTON_A)) in.menu |= MenuBit(MenuSignal::Confirm);
        if (held(SDL_CONTROLLER_BUTTON_B) || held(SDL_CONTROLLER_BUTTON_BACK)) in.menu |= MenuBit(MenuSignal::Back);
        if (held(SDL_CONTROLLER_BUTTON_START)) in.menu |= MenuBit(MenuSignal::Pause);
    }
    in.axes[0] = Mathf::Clamp(in.axes[0], -1.0f, 1.0f);
    in.axes[1] = Mathf::Clamp(in.axes[1], -1.0f, 1.0f);
    return in;
}

bool Gamepads::Rumble(float strength, uint32_t milliseconds) {
    if (!std::isfinite(strength)) strength = 0.0f;
    // 0.5 becomes 32768 after rounding. Both motors get the same level, and strength 0 stops a
    // running rumble.
    auto level = static_cast<Uint16>(std::lround(Mathf::Clamp01(strength) * 65535.0f));
    bool any = false;
    for (auto& p : pads_) {
        if (p.controller == nullptr) continue;
        if (SDL_GameControllerRumble(p.controller, level, level, milliseconds) == 0) any = true;
    }
    return any;
}

size_t Gamepads::openedCount() const {
    return static_cast<size_t>(
        std::count_if(pads_.begin(), pads_.end(), [](const Pad& p) { return p.controller != nullptr; }));
}

}  // namespace kestrix::engine
