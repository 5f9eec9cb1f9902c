#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrix::app {

/// What follows an option on the command line.
enum class ValueKind : uint8_t {
    None,          ///< a switch
    Int,           ///< a whole number in a range
    Text,          ///< a non-empty word (a file, a folder, a name)
    Word,          ///< a word the row itself judges (an enumeration, "all", "random")
    OptionalWord,  ///< a word taken only when it does not look like an option
};

/// One option: its name, what it takes, its line in the usage, and what it does.
struct OptionRow {
    std::string name;
    std::string alias;  ///< a second spelling ("-h"), or empty
    ValueKind kind = ValueKind::None;
    std::string valueName;  ///< shown after the name in the usage ("N", "DIR")
    /// Its usage text; '\n' starts an indented continuation line. An empty help lists
    /// the option on the next row's line ("--a, --b  what both do").
    std::string help;
    /// Runs with the value (null for a switch, or when a Word's value is missing);
    /// returns the message to fail with, or "".
    std::function<std::string(const std::string* value)> apply;
};

using OptionTable = std::vector<OptionRow>;

/// A switch that sets `target`.
OptionRow Switch(std::string name, std::string help, bool& target);
/// A whole number in [lo, hi] (messages: "NAME needs a value", "NAME: not a valid number: TEXT").
OptionRow IntOption(std::string name, std::string valueName, std::string help, long long lo, long long hi,
                    std::function<void(long long)> set);
/// A non-empty word; missing or empty fails with "NAME needs " + `needs` ("a file").
OptionRow TextOption(std::string name, std::string valueName, std::string help, std::string needs, std::string& target);
OptionRow TextOption(std::string name, std::string valueName, std::string help, std::string needs,
                     std::optional<std::string>& target);
/// A word the handler judges; it gets null when the value is missing.
OptionRow WordOption(std::string name, std::string valueName, std::string help,
                     std::function<std::string(const std::string* value)> apply);

/// Reads `args` against `table`; returns "" or the first failure
/// ("unknown option: X" for a name no row has).
std::string ParseWithTable(const OptionTable& table, const std::vector<std::string>& args);

/// The usage: `head`, then "Options:" and one line per row, help text from column
/// 2 + `nameWidth` (further out when the names are longer).
std::string UsageFromTable(const std::string& head, const OptionTable& table, size_t nameWidth);

}  // namespace kestrix::app
