#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputTypes.h"

namespace kestrix::engine {

/// Everything a key can drive. The names are the keys of "controls.json".
enum class KeyBinding : uint8_t {
    ATK,
    CHARGE,
    BLOCK,
    KI,
    TELEPORT,
    SCREEN_TAB,  // same order as InputButton
    HorizontalNeg,
    HorizontalPos,
    VerticalNeg,
    VerticalPos,
    MenuUp,
    MenuDown,
    MenuLeft,
    MenuRight,
    MenuConfirm,
    MenuBack,
    Pause,  // same order as MenuSignal
};
inline constexpr int kKeyBindingCount = 17;

inline constexpr const char* kKeyBindingNames[kKeyBindingCount] = {
    "ATK",         "CHARGE",      "BLOCK",        "KI",        "TELEPORT", "SCREEN_TAB",
    "Horizontal-", "Horizontal+", "Vertical-",    "Vertical+", "MENU_UP",  "MENU_DOWN",
    "MENU_LEFT",   "MENU_RIGHT",  "MENU_CONFIRM", "MENU_BACK", "PAUSE",
};

[[nodiscard]] std::optional<KeyBinding> KeyBindingFromName(std::string_view name);
[[nodiscard]] constexpr const char* KeyBindingName(KeyBinding b) { return kKeyBindingNames[static_cast<int>(b)]; }

/// Which controls each key drives. Keys are SDL scancodes (the key's place
/// on the board, so WASD stays WASD on any layout); files name them with SDL
/// key names ("J", "Left Shift", "Return").
class KeyboardLayout {
public:
    static constexpr const char* kFileName = "controls.json";
    static constexpr int kKeyCount = 512;  // SDL_NUM_SCANCODES

    /// The layout in engine/input/README.md.
    [[nodiscard]] static KeyboardLayout Default();

    /// The defaults with the entries of `file` applied: a JSON object of
    /// control name -> list of SDL key names. A missing file gives the
    /// defaults silently. An entry that is not a list of known key names, or
    /// names no control, logs one line and leaves the defaults of that control.
    /// A key given to a control by the file stops driving the other controls
    /// of its group (battle, menu, pause) that keep their defaults.
    [[nodiscard]] static KeyboardLayout Load(const std::filesystem::path& file);
    /// The same from text; `fileName` only names the source in log lines.
    [[nodiscard]] static KeyboardLayout FromJsonText(std::string_view text, std::string_view fileName);

    /// Bits of KeyBinding driven by `scancode` (0 for keys outside the table).
    [[nodiscard]] uint32_t Bindings(int scancode) const {
        return scancode >= 0 && scancode < kKeyCount ? keys_[static_cast<size_t>(scancode)] : 0u;
    }
    /// The keys bound to `binding`, in scancode order.
    [[nodiscard]] std::vector<int> KeysFor(KeyBinding binding) const;
    /// Replaces the keys of `binding` (does not touch other bindings).
    void SetKeys(KeyBinding binding, const std::vector<int>& scancodes);

    /// SDL scancode for an SDL key or scancode name, case-insensitive.
    [[nodiscard]] static std::optional<int> ScancodeFromName(std::string_view name);
    [[nodiscard]] static std::string KeyName(int scancode);

private:
    std::array<uint32_t, kKeyCount> keys_{};
};

}  // namespace kestrix::engine
