#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What the game accepts from a gift-code reply and what kestrix-giftd agrees to publish:
// one header, so the service never publishes a record the game would refuse.
// Header only: kestrix-giftd includes it without linking the game.
namespace kestrix::giftcode {

/// A code is this many characters (code points) long.
inline constexpr size_t kCodeLength = 8;
/// The short device id a record may be bound to.
inline constexpr size_t kShortUdidLength = 6;
/// Most diamonds one code grants; a larger amount is a mistake or an attack.
inline constexpr int32_t kMaxDiamond = 100000;
/// Most fighter names one record lists, and the longest name.
inline constexpr size_t kMaxFighters = 64;
inline constexpr size_t kMaxFighterNameBytes = 64;

/// Code points in `text` (stray continuation bytes are not counted; a malformed
/// sequence still cannot make a short text look long).
[[nodiscard]] inline size_t CodePoints(std::string_view text) {
    size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++n;
    return n;
}

/// The game's check: exactly eight characters, as typed.
[[nodiscard]] inline bool HasCodeLength(std::string_view code) { return CodePoints(code) == kCodeLength; }

/// What the service publishes: eight ASCII letters, digits, '-' or '_' (easy to type
/// and to read out; nothing a URL treats specially).
[[nodiscard]] inline bool IsPublishableCode(std::string_view code) {
    if (code.size() != kCodeLength) return false;
    for (const char c : code) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

/// A short device id: six ASCII letters or digits.
[[nodiscard]] inline bool IsShortUdid(std::string_view id) {
    if (id.size() != kShortUdidLength) return false;
    for (const char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

/// A fighter name as a record may carry it: printable ASCII, no longer than the limit.
[[nodiscard]] inline bool IsFighterName(std::string_view name) {
    if (name.empty() || name.size() > kMaxFighterNameBytes) return false;
    for (const char c : name)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

}  // namespace kestrix::giftcode
