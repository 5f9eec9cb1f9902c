/*
 * Converts colours between hex text, float channels and a packed 32-bit integer with red in the
 * top byte.
 */
#include "engine/core/Math.h"

#include <cstring>

namespace kestrix::engine {
namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool Color::FromHex(const char* text, Color& out) {
    if (text == nullptr) return false;
    if (*text == '#') ++text;
    size_t n = std::strlen(text);
    if (n != 6 && n != 8) return false;
    // Six digits fill three channels, so alpha keeps this 1.
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < n; i += 2) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color{ch[0], ch[1], ch[2], ch[3]};
    return true;
}

uint32_t Color::ToRGBA8() const {
    // Clamping keeps each channel within its 8 bits, and adding 0.5 rounds to nearest: 0.5 becomes
    // 127.5 + 0.5 = 128.
    auto q = [](float v) { return static_cast<uint32_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    return (q(r) << 24) | (q(g) << 16) | (q(b) << 8) | q(a);
}

}  // namespace kestrix::engine
