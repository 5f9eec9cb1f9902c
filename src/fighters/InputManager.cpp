#include "fighters/InputManager.h"

#include <cmath>

#include "engine/core/Time.h"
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

void InputManager::Clear() {
    moveX = moveY = 0.0f;
    attack = charge = blockPress = blockHold = ki = teleport = screenTab = false;
}

void InputManager::UpdateInput() {
    using engine::InputAxis;
    using engine::InputButton;
    // A frozen game (the pause) takes no orders, and the press that resumes it
    // (a confirm on the pad is also ATK) must not strike in the first frame back.
    int64_t frame = engine::Time::frameCount();
    if (engine::Time::timeScale() == 0.0f) {
        frozenFrame_ = frame;
        Clear();
        return;
    }
    bool justResumed = frame == frozenFrame_ + 1;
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
    if (justResumed) attack = blockPress = ki = teleport = screenTab = false;
}

}  // namespace kestrix
