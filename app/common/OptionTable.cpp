/*
 * Turns a table of option rows into a command-line parser and a usage text. The factories build
 * rows whose handlers check one value, store it and return "" or a message; ParseWithTable matches
 * each argument to a row, picks its value by the row's kind and stops at the first message.
 * Handlers keep references to the caller's variables, so those must outlive the table.
 */
#include "common/OptionTable.h"

#include "common/ArgValues.h"

namespace kestrix::app {

OptionRow Switch(std::string name, std::string help, bool& target) {
    return {std::move(name), "", ValueKind::None, "", std::move(help), [&target](const std::string*) {
                target = true;
                return std::string();
            }};
}

OptionRow IntOption(std::string name, std::string valueName, std::string help, long long lo, long long hi,
                    std::function<void(long long)> set) {
    // Copied before `name` is moved into the row, because the handler still needs the name for its
    // messages.
    std::string option = name;
    return {std::move(name),
            "",
            ValueKind::Int,
            std::move(valueName),
            std::move(help),
            [option, lo, hi, set = std::move(set)](const std::string* value) {
                if (value == nullptr) return option + " needs a value";
                long long n = 0;
                std::string error;
                // `set` runs only after the whole text has parsed and lies in range, so a rejected
                // value leaves the caller's state alone.
                if (!ParseIntInRange(option, *value, lo, hi, n, error)) return error;
                set(n);
                // The lambda's return type is deduced, so each return has to be a std::string; a
                // bare "" here would not compile.
                return std::string();
            }};
}

namespace {
// One body serves both TextOption overloads. Assigning to an optional target engages it, which
// lets the caller tell an option that was given from one that was not.
template <typename Target>
OptionRow TextInto(std::string name, std::string valueName, std::string help, const std::string& needs,
                   Target& target) {
    std::string missing = name + " needs " + needs;
    return {std::move(name),
            "",
            ValueKind::Text,
            std::move(valueName),
            std::move(help),
            [missing, &target](const std::string* value) {
                if (value == nullptr || value->empty()) return missing;
                target = *value;
                return std::string();
            }};
}
}  // namespace

OptionRow TextOption(std::string name, std::string valueName, std::string help, std::string needs,
                     std::string& target) {
    return TextInto(std::move(name), std::move(valueName), std::move(help), needs, target);
}

OptionRow TextOption(std::string name, std::string valueName, std::string help, std::string needs,
                     std::optional<std::string>& target) {
    return TextInto(std::move(name), std::move(valueName), std::move(help), needs, target);
}

OptionRow WordOption(std::string name, std::string valueName, std::string help,
                     std::function<std::string(const std::string* value)> apply) {
    return {std::move(name), "", ValueKind::Word, std::move(valueName), std::move(help), std::move(apply)};
}

std::string ParseWithTable(const OptionTable& table, const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const OptionRow* row = nullptr;
        for (const OptionRow& r : table) {
            // Without the empty-alias test, an empty argument would match the first row that has
            // no alias.
            if (a == r.name || (!r.alias.empty() && a == r.alias)) {
                row = &r;
                break;
            }
        }
        if (row == nullptr) return "unknown option: " + a;
        const std::string* value = nullptr;
        switch (row->kind) {
            case ValueKind::None: break;
            case ValueKind::OptionalWord:
                // Only a leading "--" marks the next word as an option: "-5" is taken as the
                // value, while "--all" stays for the next round and the handler gets null.
                if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) value = &args[++i];
                break;
            case ValueKind::Int:
            case ValueKind::Text:
            case ValueKind::Word:
                // Whatever follows is the value, even when it looks like an option.
                if (i + 1 < args.size()) value = &args[++i];
                break;
        }
        // A missing value reaches the handler as null, so the wording of that error belongs to the
        // row. Rows applied before a failure keep their effect.
        std::string error = row->apply(value);
        if (!error.empty()) return error;
    }
    return {};
}

std::string UsageFromTable(const std::string& head, const OptionTable& table, size_t nameWidth) {
    const std::string indent(2 + nameWidth, ' ');
    std::string out = head + "\nOptions:\n";
    std::string label;
    for (const OptionRow& r : table) {
        if (!label.empty()) label += ", ";
        label += r.name;
        if (!r.valueName.empty()) label += " " + r.valueName;
        if (r.help.empty()) continue;
        out += "  " + label;
        // With nameWidth 10, the 9-character "--db FILE" gets one space and its help starts at
        // column 12; a label of 10 or more gets two spaces and pushes its help further right.
        out += label.size() < nameWidth ? std::string(nameWidth - label.size(), ' ') : std::string("  ");
        for (char c : r.help) {
            out += c;
            if (c == '\n') out += indent;
        }
        out += '\n';
        label.clear();
    }
    return out;
}

}  // namespace kestrix::app
