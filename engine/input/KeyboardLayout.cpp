/*
 * Builds the table that maps each scancode to a bit set of controls, starting from built-in
 * bindings and optionally changed by a JSON file. Text from the file passes a depth check, is
 * parsed, and has its entries collected before any of them touches the table. Trouble with the
 * file as a whole gives the default layout, while a bad entry costs only that entry. Name lookups
 * in both directions go through SDL, with results kept inside the table's range.
 */
#include "engine/input/KeyboardLayout.h"

#include <SDL.h>

#include <initializer_list>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/OutsideFile.h"

namespace kestrix::engine {
namespace {

// A remapping of every control is a few kilobytes.
constexpr OutsideFileKind kControlsFile{"controls", 1u << 20};

// The bindings use bits 0 to 16, so a mask of them needs more than 16 bits. MenuUp has value 10
// and gives 1024.
constexpr uint32_t Bit(KeyBinding b) { return 1u << static_cast<unsigned>(b); }

// Keys given to a control by the file leave the defaults of the other
// controls in the same group; menu keys and battle keys may overlap freely.
int GroupOf(KeyBinding b) {
    // This relies on the enum order: values 0 to 9 are the six buttons and four axis halves, 10 to
    // 15 are menu navigation, and 16 is Pause. A control inserted elsewhere in the enum would land
    // in the wrong group.
    int i = static_cast<int>(b);
    if (i <= static_cast<int>(KeyBinding::VerticalPos)) return 0;
    if (b == KeyBinding::Pause) return 2;
    return 1;
}

}  // namespace

// The match is exact, including case, and the index found becomes the enum value, so the name
// table must stay in enum order.
std::optional<KeyBinding> KeyBindingFromName(std::string_view name) {
    for (int i = 0; i < kKeyBindingCount; ++i) {
        if (name == kKeyBindingNames[i]) return static_cast<KeyBinding>(i);
    }
    return std::nullopt;
}

KeyboardLayout KeyboardLayout::Default() {
    // Every key starts with no bits, and bind adds bits instead of assigning them, so one key can
    // drive several controls. The up arrow ends with VerticalPos (512) and MenuUp (1024), together
    // 1536.
    KeyboardLayout l;
    auto bind = [&l](KeyBinding b, std::initializer_list<SDL_Scancode> keys) {
        for (SDL_Scancode k : keys) l.keys_[static_cast<size_t>(k)] |= Bit(b);
    };
    // Two ways to hold the board: WASD + J K L I U, or the arrows + Z X C V Shift.
    bind(KeyBinding::ATK, {SDL_SCANCODE_J, SDL_SCANCODE_Z});
    bind(KeyBinding::KI, {SDL_SCANCODE_K, SDL_SCANCODE_X});
    bind(KeyBinding::TELEPORT, {SDL_SCANCODE_L, SDL_SCANCODE_C});
    bind(KeyBinding::BLOCK, {SDL_SCANCODE_I, SDL_SCANCODE_V});
    bind(KeyBinding::CHARGE, {SDL_SCANCODE_U, SDL_SCANCODE_LSHIFT});
    bind(KeyBinding::SCREEN_TAB, {SDL_SCANCODE_SPACE, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER});
    bind(KeyBinding::HorizontalNeg, {SDL_SCANCODE_LEFT, SDL_SCANCODE_A});
    bind(KeyBinding::HorizontalPos, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_D});
    bind(KeyBinding::VerticalNeg, {SDL_SCANCODE_DOWN, SDL_SCANCODE_S});
    bind(KeyBinding::VerticalPos, {SDL_SCANCODE_UP, SDL_SCANCODE_W});
    bind(KeyBinding::MenuUp, {SDL_SCANCODE_UP, SDL_SCANCODE_W});
    bind(KeyBinding::MenuDown, {SDL_SCANCODE_DOWN, SDL_SCANCODE_S});
    bind(KeyBinding::MenuLeft, {SDL_SCANCODE_LEFT, SDL_SCANCODE_A});
    bind(KeyBinding::MenuRight, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_D});
    bind(KeyBinding::MenuConfirm, {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_SPACE});
    // Android's back key arrives as AC Back and means what Escape means.
    bind(KeyBinding::MenuBack, {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_AC_BACK});
    // Escape and AC Back also carry MenuBack. Pause has its own group, so a file that moves one of
    // the two controls leaves the other on these keys.
    bind(KeyBinding::Pause, {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_P, SDL_SCANCODE_AC_BACK});
    return l;
}

std::vector<int> KeyboardLayout::KeysFor(KeyBinding binding) const {
    std::vector<int> out;
    for (int k = 0; k < kKeyCount; ++k) {
        if (keys_[static_cast<size_t>(k)] & Bit(binding)) out.push_back(k);
    }
    return out;
}

void KeyboardLayout::SetKeys(KeyBinding binding, const std::vector<int>& scancodes) {
    // The binding is first cleared from the whole table, so the new list replaces the old one and
    // an empty list leaves the control without a key.
    for (auto& k : keys_) k &= ~Bit(binding);
    for (int s : scancodes) {
        // Zero is SDL's unknown scancode. It and codes outside the table are skipped silently, and
        // a duplicate just sets the same bit again.
        if (s > 0 && s < kKeyCount) keys_[static_cast<size_t>(s)] |= Bit(binding);
    }
}

std::optional<int> KeyboardLayout::ScancodeFromName(std::string_view name) {
    if (name.empty() || name.size() > 64) return std::nullopt;
    // SDL expects a terminated C string, which a string_view does not promise.
    std::string z(name);
    SDL_Scancode s = SDL_GetScancodeFromName(z.c_str());
    // Scancode names are tried first. A name known only as a key name is resolved through the
    // current keyboard layout to the physical key that produces it.
    if (s == SDL_SCANCODE_UNKNOWN) {
        SDL_Keycode key = SDL_GetKeyFromName(z.c_str());
        if (key != SDLK_UNKNOWN) s = SDL_GetScancodeFromKey(key);
    }
    if (s <= SDL_SCANCODE_UNKNOWN || s >= SDL_NUM_SCANCODES) return std::nullopt;
    return static_cast<int>(s);
}

std::string KeyboardLayout::KeyName(int scancode) {
    if (scancode <= 0 || scancode >= kKeyCount) return {};
    return SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
}

KeyboardLayout KeyboardLayout::Load(const std::filesystem::path& file) {
    std::string text;
    std::string error;
    switch (ReadOutsideFile(file, kControlsFile, text, error)) {
        case ReadResult::Ok: break;
        case ReadResult::Missing: return Default();
        case ReadResult::TooLarge:
        case ReadResult::Failed: Log::Warning("%s; default keys in use", error.c_str()); return Default();
    }
    return FromJsonText(text, file.string());
}

KeyboardLayout KeyboardLayout::FromJsonText(std::string_view text, std::string_view fileName) {
    KeyboardLayout layout = Default();
    const std::string file(fileName);
    // Refused before parsing: the checks below recurse over what they are given.
    if (std::string why; !JsonDepthWithin(text, why)) {
        Log::Warning("%s: %s; default keys in use", file.c_str(), why.c_str());
        return layout;
    }
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check catches.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Warning("%s: not a JSON object of control -> key names; default keys in use", file.c_str());
        return layout;
    }
    // An unset element means the file gave nothing usable and the defaults stay. A set but empty
    // list, as from "ATK": [], removes the control's keys.
    std::array<std::optional<std::vector<int>>, kKeyBindingCount> chosen;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        auto binding = KeyBindingFromName(it.key());
        if (!binding) {
            Log::Warning("%s: unknown control \"%s\" ignored", file.c_str(), ForLog(it.key(), 40).c_str());
            continue;
        }
        if (!it.value().is_array()) {
            Log::Warning("%s: \"%s\" is not a list of key names; its default keys stay", file.c_str(),
                         it.key().c_str());
            continue;
        }
        std::vector<int> keys;
        bool ok = true;
        for (const auto& v : it.value()) {
            std::optional<int> code;
            // An element that is not a string leaves the code unset and is reported in the same
            // way as an unknown name.
            if (v.is_string()) code = ScancodeFromName(v.get<std::string>());
            if (!code) {
                // A value can be megabytes long: only its start is shown.
                const std::string shown = ForLog(v.is_string() ? v.get_ref<const std::string&>() : v.dump(), 40);
                Log::Warning("%s: \"%s\" has unknown key \"%s\"; its default keys stay", file.c_str(), it.key().c_str(),
                             shown.c_str());
                ok = false;
                break;
            }
            keys.push_back(*code);
        }
        if (ok) chosen[static_cast<size_t>(*binding)] = std::move(keys);
    }
    // Applying starts only once every entry is read, so the order of entries in the file does not
    // matter. With "ATK": ["K"] alone, K stops driving KI, which keeps X, and J and Z stop driving
    // ATK. If the file also gives K to KI, K drives both.
    for (int b = 0; b < kKeyBindingCount; ++b) {
        const auto& keys = chosen[static_cast<size_t>(b)];
        if (!keys) continue;
        auto binding = static_cast<KeyBinding>(b);
        for (int k : *keys) {
            for (int other = 0; other < kKeyBindingCount; ++other) {
                auto o = static_cast<KeyBinding>(other);
                if (other != b && !chosen[static_cast<size_t>(other)] && GroupOf(o) == GroupOf(binding)) {
                    layout.keys_[static_cast<size_t>(k)] &= ~Bit(o);
                }
            }
        }
        layout.SetKeys(binding, *keys);
    }
    return layout;
}

}  // namespace kestrix::engine
