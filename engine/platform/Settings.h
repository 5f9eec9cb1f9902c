#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace kestrix::engine {

/// Read-only settings (service addresses, keys): string values with defaults
/// from code, overridden by "settings.json" in the data dir, overridden in
/// turn by environment variables `KESTRIX_<KEY>` (key upper-cased, other
/// characters than letters and digits as '_'). Values are fixed at construction.
class Settings {
public:
    static constexpr const char* kFileName = "settings.json";
    using Values = std::map<std::string, std::string, std::less<>>;

    /// Reads `file` (a JSON object of strings). A missing file gives the defaults;
    /// an unreadable one logs one line, gives the defaults and is left as it is.
    Settings(const std::filesystem::path& file, Values defaults);

    /// The value of `key`, or `fallback` when no layer defines it.
    [[nodiscard]] std::string Get(std::string_view key, std::string_view fallback = {}) const;
    [[nodiscard]] bool Has(std::string_view key) const;

    /// The keys the game reads, with their values when nothing else sets them.
    /// A key must be here (or in the file) for its environment variable to count.
    /// "remote_config_url": the remote configuration document (https; empty: none).
    /// "gift_code_url": the gift-code endpoint's base address; the code is appended (https; empty: none).
    /// "store_page_url", "social_page_url": the game's store and community pages (the rating
    /// prompt, the settings menu); "support_email": where feedback mail goes.
    [[nodiscard]] static Values GameDefaults();

    /// "KESTRIX_" + the key in upper case, e.g. "gift_code_url" -> "KESTRIX_GIFT_CODE_URL".
    [[nodiscard]] static std::string EnvironmentName(std::string_view key);

private:
    Values values_;
};

}  // namespace kestrix::engine
