/*
 * Builds SDL events by value, so tests can hand them to input code without a device and without
 * going through SDL's queue. Each function sets the event type and the fields of the matching
 * union member; a test that depends on another field, such as the timestamp, has to set it itself.
 */
#pragma once

#include <SDL.h>

#include <cstdint>

// Synthetic SDL events, as the runtime's event loop would hand them over.
namespace kestrix::test {

// Sets the scancode, which names the physical key, and not keysym.sym, which depends on the
// system's layout.
inline SDL_Event KeyEvent(SDL_Scancode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = key;
    return e;
}

inline SDL_Event PadButtonEvent(int32_t pad, SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

inline SDL_Event PadAxisEvent(int32_t pad, SDL_GameControllerAxis axis, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

// SDL uses the joystick instance id here, as in button and axis events, so the same pad number
// ties all three together.
inline SDL_Event PadRemovedEvent(int32_t pad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
}

/// Finger at (nx, ny) in 0..1 of a window that does not exist: the facade
/// then takes the canvas size as the window size.
inline SDL_Event FingerEvent(Uint32 type, int64_t finger, float nx, float ny) {
    SDL_Event e{};
    e.type = type;
    // The touch device is the same for all fingers, so fingerId alone tells them apart.
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    e.tfinger.windowID = 0;
    return e;
}

// A which of SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch; the default 0
// stands for a real mouse.
inline SDL_Event MouseButtonEvent(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event MouseMotionEvent(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event FocusLostEvent() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

}  // namespace kestrix::test
