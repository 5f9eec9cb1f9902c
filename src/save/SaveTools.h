#pragma once

#include <filesystem>
#include <string>

namespace kestrix {

/// The decoded mandatory save of `dataDir` and its progress record as one JSON document
/// (records by name, members in stored order), read as the loader reads them (the main
/// file, else the backup) without changing anything. False with `error` when neither
/// file decodes.
[[nodiscard]] bool DumpSave(const std::filesystem::path& dataDir, std::string& json, std::string& error);

/// Deletes the save files (main and backup of both names) and the progress record of
/// `dataDir`; files set aside as unreadable stay. `report` lists what went.
[[nodiscard]] bool ResetSave(const std::filesystem::path& dataDir, std::string& report);

}  // namespace kestrix
