#pragma once

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"

namespace kestrix::fuzz {

// Log lines are expected for bad input; keep them off the terminal so the
// fuzzer's own output stays readable.
inline void QuietLogs() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
}

inline std::string_view AsText(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace kestrix::fuzz
