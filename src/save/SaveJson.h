#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kestrix {

/// Limits on a saved document: whatever passes them parses in bounded time and memory.
inline constexpr size_t kMaxSaveDocumentBytes = 4u << 20;
inline constexpr int kMaxSaveDocumentDepth = 32;

/// Parses `text` as JSON within the limits above; false with the reason in `problem`.
[[nodiscard]] bool ParseSaveJson(std::string_view text, nlohmann::ordered_json& out, std::string& problem);

}  // namespace kestrix
