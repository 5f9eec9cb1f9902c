#pragma once

#include <cstdint>

namespace kestrix {

enum class MenuId : int32_t;

/// How a battle ended, kept by the world's battle context, so it outlives the battle scene.
/// Whoever started the battle reads it (and the events) and applies it to the game's records.
struct BattleResult {
    bool ended = false;  ///< the final knock-out happened (once per battle)
    bool playerWon = false;
    int endFrame = -1;     ///< frame of the final knock-out
    bool perfect = false;  ///< the player won without losing HP
    /// Both fighters' HP at the final knock-out (frozen from then on).
    int32_t p1HP = 0, p1MaxHP = 0, p2HP = 0, p2MaxHP = 0;
    bool finished = false;  ///< the end sequence handed over
    MenuId resultMenu{-1};  ///< the result menu the end sequence opened (None when it left the scene)
    bool resultParamWin = false;
    bool sceneChange = false;  ///< the end sequence went back to the menu scene
};

}  // namespace kestrix
