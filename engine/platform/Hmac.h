#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrix::engine {

/// SHA-256 of `data` (FIPS 180-4).
[[nodiscard]] std::array<uint8_t, 32> Sha256(std::string_view data);
/// HMAC-SHA256 (RFC 2104) of `message` under `key`.
[[nodiscard]] std::array<uint8_t, 32> HmacSha256(std::string_view key, std::string_view message);
/// Lower-case hex of `bytes`.
[[nodiscard]] std::string ToHex(const uint8_t* bytes, size_t size);

}  // namespace kestrix::engine
