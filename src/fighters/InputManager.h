#pragma once

#include <cstdint>

namespace kestrix {

/// The player's controls as read once per frame (Update of the player's fighter).
class InputManager {
public:
    float moveX = 0.0f;
    float moveY = 0.0f;
    bool attack = false;      ///< ATK pressed this frame
    bool charge = false;      ///< CHARGE held
    bool blockPress = false;  ///< BLOCK pressed this frame
    bool blockHold = false;   ///< BLOCK held
    bool ki = false;          ///< KI pressed this frame
    bool teleport = false;    ///< TELEPORT pressed this frame
    bool screenTab = false;   ///< SCREEN_TAB pressed this frame

    /// Reads the touch controls; the stick direction is normalised (any deflection is full speed).
    /// While time is frozen only the presses clear; held controls keep their last reading.
    void UpdateInput();
    /// Normalises a stick reading as UpdateInput does (too short to normalise: 0, 0).
    static void Normalise(float& x, float& y);

private:
    void ClearPresses();
    int64_t frozenFrame_ = -2;  ///< last frame read while the game was frozen
};

}  // namespace kestrix
