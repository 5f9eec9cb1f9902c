#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrix::engine {

/// The two axes the game reads, each -1..1 ("Vertical" positive is up).
enum class InputAxis : uint8_t { Horizontal, Vertical };
inline constexpr int kInputAxisCount = 2;

/// The six buttons the game reads. The first five have an on-screen button;
/// SCREEN_TAB is a tap anywhere else on the battle view.
enum class InputButton : uint8_t { ATK, CHARGE, BLOCK, KI, TELEPORT, SCREEN_TAB };
inline constexpr int kInputButtonCount = 6;
inline constexpr int kOnScreenButtonCount = 5;

/// Menu navigation and the pause request: separate from the battle buttons so
/// a menu never sees a fighter's attack and the other way round.
enum class MenuSignal : uint8_t { Up, Down, Left, Right, Confirm, Back, Pause };
inline constexpr int kMenuSignalCount = 7;

enum class PointerPhase : uint8_t { Down, Move, Up, Cancel };

using ButtonMask = uint8_t;
using MenuMask = uint8_t;

[[nodiscard]] constexpr ButtonMask ButtonBit(InputButton b) {
    return static_cast<ButtonMask>(1u << static_cast<unsigned>(b));
}
[[nodiscard]] constexpr MenuMask MenuBit(MenuSignal s) { return static_cast<MenuMask>(1u << static_cast<unsigned>(s)); }

inline constexpr const char* kInputAxisNames[kInputAxisCount] = {"Horizontal", "Vertical"};
inline constexpr const char* kInputButtonNames[kInputButtonCount] = {"ATK", "CHARGE",   "BLOCK",
                                                                     "KI",  "TELEPORT", "SCREEN_TAB"};
inline constexpr const char* kMenuSignalNames[kMenuSignalCount] = {"MENU_UP",    "MENU_DOWN",    "MENU_LEFT",
                                                                   "MENU_RIGHT", "MENU_CONFIRM", "MENU_BACK",
                                                                   "PAUSE"};

[[nodiscard]] constexpr const char* AxisName(InputAxis a) { return kInputAxisNames[static_cast<int>(a)]; }
[[nodiscard]] constexpr const char* ButtonName(InputButton b) { return kInputButtonNames[static_cast<int>(b)]; }
[[nodiscard]] constexpr const char* MenuSignalName(MenuSignal s) { return kMenuSignalNames[static_cast<int>(s)]; }

// Name lookups walk a fixed table of a handful of entries: no allocation, cheap
// enough to call every frame, though callers that can should keep the id.
[[nodiscard]] inline std::optional<InputAxis> AxisFromName(std::string_view name) {
    for (int i = 0; i < kInputAxisCount; ++i) {
        if (name == kInputAxisNames[i]) return static_cast<InputAxis>(i);
    }
    return std::nullopt;
}
[[nodiscard]] inline std::optional<InputButton> ButtonFromName(std::string_view name) {
    for (int i = 0; i < kInputButtonCount; ++i) {
        if (name == kInputButtonNames[i]) return static_cast<InputButton>(i);
    }
    return std::nullopt;
}
[[nodiscard]] inline std::optional<MenuSignal> MenuSignalFromName(std::string_view name) {
    for (int i = 0; i < kMenuSignalCount; ++i) {
        if (name == kMenuSignalNames[i]) return static_cast<MenuSignal>(i);
    }
    return std::nullopt;
}

/// What one device contributes to a frame.
struct DeviceInput {
    ButtonMask buttons = 0;
    MenuMask menu = 0;
    float axes[kInputAxisCount] = {0.0f, 0.0f};
};

}  // namespace kestrix::engine
