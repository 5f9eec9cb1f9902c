#pragma once

#include <cstdint>

namespace kestrix {

/// The menu layers, drawn back to front; each is a stack of menus.
enum class eUILayer : int32_t {
    Background = 0,
    Menu = 1,
    Popup = 2,
    AlwaysOnTop = 3,
};
inline constexpr int kUILayerCount = 4;

/// Sorting orders of the persistent interface's canvases: menus, then dialogs, then the loading
/// overlays (the battle HUD and its pause overlay sit below 50).
inline constexpr int kMenuCanvasOrder = 50;
inline constexpr int kDialogCanvasOrder = 60;
inline constexpr int kOverlayCanvasOrder = 90;

}  // namespace kestrix
