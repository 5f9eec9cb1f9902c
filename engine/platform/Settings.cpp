/*
 * Lays three sources over one map during construction: the defaults passed in, the string members
 * of a JSON file, then the environment. That order is the precedence, as each step overwrites what
 * the one before it left. The file step can fail at reading, nesting or parsing; it then adds
 * nothing, and the environment step still runs. Afterwards the map is only looked up, so later
 * changes to the file or the environment are not seen.
 */
#include "engine/platform/Settings.h"

#include "engine/core/Log.h"
#include "engine/platform/OutsideFile.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <vector>

namespace kestrix::engine {
namespace {

// Addresses and keys: a few kilobytes; anything near the cap is not a settings file.
constexpr OutsideFileKind kSettingsFile{"settings", 1u << 20};

}  // namespace

Settings::Settings(const std::filesystem::path& file, Values defaults) : values_(std::move(defaults)) {
    std::string text;
    std::string error;
    const ReadResult read = ReadOutsideFile(file, kSettingsFile, text, error);
    // Missing matches neither branch and logs nothing.
    if (read == ReadResult::Failed || read == ReadResult::TooLarge) {
        Log::Warning("%s; using defaults", error.c_str());
    } else if (read == ReadResult::Ok) {
        nlohmann::json doc;
        std::string problem;
        if (!JsonDepthWithin(text, problem)) problem = "JSON " + problem;
        if (problem.empty()) {
            try {
                doc = nlohmann::json::parse(text);
                if (!doc.is_object()) problem = std::string("top level is ") + doc.type_name() + ", expected object";
            } catch (const nlohmann::json::exception& e) {
                problem = ForLog(e.what(), 200);
            }
        }
        if (!problem.empty()) {
            Log::Warning("Settings: %s is unreadable (%s); using defaults", file.c_str(), problem.c_str());
        } else {
            std::vector<std::string> mistyped;
            // Judged member by member: {"a": "x", "b": 5} sets a, and b keeps its default if it
            // has one.
            for (const auto& [key, value] : doc.items()) {
                if (value.is_string()) {
                    values_.insert_or_assign(key, value.get<std::string>());
                } else {
                    mistyped.push_back(key);
                }
            }
            if (!mistyped.empty()) {
                std::string names;
                // Each key is cut by itself so that a long one does not crowd out the rest; the
                // joined list is cut again because there may be many.
                for (const auto& k : mistyped) names += (names.empty() ? "'" : ", '") + ForLog(k, 40) + "'";
                names = ForLog(names, 200);
                Log::Warning("Settings: %s: %s not a string; default kept", file.c_str(), names.c_str());
            }
        }
    }
    // The environment overrides every key the code or the file knows.
    for (auto& [key, value] : values_) {
        // getenv gives null only for an absent name, so a variable set to nothing still replaces
        // the value.
        if (const char* env = std::getenv(EnvironmentName(key).c_str())) value = env;
    }
}

std::string Settings::Get(std::string_view key, std::string_view fallback) const {
    const auto it = values_.find(key);
    return it != values_.end() ? it->second : std::string(fallback);
}

Settings::Values Settings::GameDefaults() {
    return Values{
        {"remote_config_url", ""},
        {"gift_code_url", ""},
        {"store_page_url", "https://kestrix.example/store"},
        {"social_page_url", "https://kestrix.example/community"},
        {"support_email", "support@kestrix.example"},
    };
}

// Tells whether the key is defined, not whether its value is non-empty.
bool Settings::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

// Keys such as "a-b" and "a_b" map to the same name and so share one variable.
std::string Settings::EnvironmentName(std::string_view key) {
    std::string name = "KESTRIX_";
    for (char c : key) {
        if (c >= 'a' && c <= 'z') name += static_cast<char>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) name += c;
        else name += '_';
    }
    return name;
}

}  // namespace kestrix::engine
