#pragma once

#include <charconv>
#include <string>
#include <system_error>
#include <vector>

namespace kestrix::app {

/// The whole of `text` as a decimal integer (nothing before or after it).
inline bool ParseWholeInt(const std::string& text, long long& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

/// `text`, the value of `option`, as an integer in [lo, hi]. On failure `error` says why.
inline bool ParseIntInRange(const std::string& option, const std::string& text, long long lo, long long hi,
                            long long& out, std::string& error) {
    if (!ParseWholeInt(text, out) || out < lo || out > hi) {
        error = option + ": not a valid number: " + text;
        return false;
    }
    return true;
}

/// The value after the option `args[i]` as an integer in [lo, hi], moving `i`
/// onto it. On failure `error` says why, naming the option.
inline bool ReadIntValue(const std::vector<std::string>& args, size_t& i, long long lo, long long hi, long long& out,
                         std::string& error) {
    const std::string& option = args[i];
    if (i + 1 >= args.size()) {
        error = option + " needs a value";
        return false;
    }
    return ParseIntInRange(option, args[++i], lo, hi, out, error);
}

}  // namespace kestrix::app
