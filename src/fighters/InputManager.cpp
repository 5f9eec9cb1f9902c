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

void InputManager::ClearPresses() { attack = blockPress = ki = teleport = screenTab = false; }

void InputManager::UpdateInput() {
    using engine::InputAxis;
    using engine::InputButton;
    // A frozen game (the pause) takes no orders: presses are dropped, and held
    // controls keep what they were, so a block or a charge held through the
    // pause goes on after it rather than being let go and taken up again.
    // The press that resumes (a confirm on the pad is also ATK) must not strike
    // in the first frame back either.
    int64_t frame = engine::Time::frameCount();
    if (engine::Time::timeScale() == 0.0f) {
        frozenFrame_ = frame;
        ClearPresses();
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
    if (justResumed) ClearPresses();
}

}  // namespace kestrix
