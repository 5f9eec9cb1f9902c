#pragma once

#include <filesystem>
#include <optional>

namespace kestrix::engine {

/// The folder where the game keeps its files (prefs, saves, logs of services).
class DataDir {
public:
    static constexpr const char* kOrganisation = "Tavro";
    static constexpr const char* kApplication = "Kestrix";

    /// Returns `overridePath` (from --data-dir; created if missing, made absolute)
    /// when given, else SDL's per-user folder for Tavro/Kestrix (SDL creates it).
    /// Returns nothing and logs one line when the folder cannot be had.
    [[nodiscard]] static std::optional<std::filesystem::path> Resolve(
        const std::optional<std::filesystem::path>& overridePath = std::nullopt);
};

}  // namespace kestrix::engine
