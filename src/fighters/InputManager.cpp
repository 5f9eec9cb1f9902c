#include "fighters/InputManager.h"

#include <cmath>

#include "engine/input/TouchControls.h"

namespace kestrix {

void InputManager::Normalise(float& x, float& y) {
    float len = std::sqrt(x * x + y * y);
    if (len > 1e-5f) {
        x /= len;
        y /= len;
    } else {
        x = 0.0f;
        y = 0.0f;
    }
}

void InputManager::UpdateInput() {
    using engine::InputAxis;
    using engine::InputButton;
    const engine::TouchControls& tc = engine::TouchControls::Get();
    moveX = tc.GetAxis(InputAxis::Horizontal);
    moveY = tc.GetAxis(InputAxis::Vertical);
    Normalise(moveX, moveY);
    attack = tc.GetButtonDown(InputButton::ATK);
    charge = tc.GetButton(InputButton::CHARGE);
    blockPress = tc.GetButtonDown(InputButton::BLOCK);
    blockHold = tc.GetButton(InputButton::BLOCK);
    ki = tc.GetButtonDown(InputButton::KI);
    teleport = tc.GetButtonDown(InputButton::TELEPORT);
    screenTab = tc.GetButtonDown(InputButton::SCREEN_TAB);
}

}  // namespace kestrix
