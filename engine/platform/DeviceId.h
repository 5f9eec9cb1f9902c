#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrix::engine {

/// The device's unique identifier. It keys the save file's cipher, so it is
/// a secret of sorts: nothing here (or anywhere) may log it.
class DeviceId {
public:
    static constexpr const char* kMachineIdPath = "/etc/machine-id";
    static constexpr const char* kFileName = "device_id";
    /// The settings key of the app key, and its built-in value.
    static constexpr const char* kAppKeySetting = "device_id_key";
    static constexpr const char* kDefaultAppKey = "kestrix.tavro.device-id.v1";

    /// An app-specific id derived from `machineIdPath` when present and set: the
    /// first 128 bits, as hex, of HMAC-SHA256 keyed by `appKey` over the trimmed
    /// machine id (which is never stored, shown or logged). Otherwise the id stored
    /// in `<dataDir>/device_id`, generated (128 random bits as hex) and stored there
    /// the first time. Never empty.
    [[nodiscard]] static std::string Get(const std::filesystem::path& dataDir, std::string_view appKey = kDefaultAppKey,
                                         const std::filesystem::path& machineIdPath = kMachineIdPath);
    /// Get() with the app key from the data dir's settings ("device_id_key").
    [[nodiscard]] static std::string ForDataDir(const std::filesystem::path& dataDir);
};

}  // namespace kestrix::engine
