#pragma once

#include <filesystem>
#include <string>

namespace kestrix::engine {

/// The device's unique identifier. It keys the save file's cipher, so it is
/// a secret of sorts: nothing here (or anywhere) may log it.
class DeviceId {
public:
    static constexpr const char* kMachineIdPath = "/etc/machine-id";
    static constexpr const char* kFileName = "device_id";

    /// The trimmed content of `machineIdPath` when present and set; otherwise the
    /// id stored in `<dataDir>/device_id`, generated (128 random bits as hex)
    /// and stored there the first time. Never empty.
    [[nodiscard]] static std::string Get(const std::filesystem::path& dataDir,
                                         const std::filesystem::path& machineIdPath = kMachineIdPath);
};

}  // namespace kestrix::engine
