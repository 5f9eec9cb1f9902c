#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/Prefs.h"

namespace kestrix {

/// Where the current world keeps the player's saves: in memory (the default:
/// tests, the simulator, replays and --no-save runs read and write nothing on
/// disk) or in a data dir (the game). The save file and the preferences store
/// both go through it.
class SaveProfile : public engine::WorldSystem {
public:
    /// The current world's profile.
    [[nodiscard]] static SaveProfile& Current();

    /// Keeps the saves in the world's data dir (Services::DataDir): the save file
    /// there, the world's preferences store (Services::Prefs) for the progress
    /// record and switches, and the device id of that folder as the cipher key.
    void UseDataDir();
    [[nodiscard]] bool OnDisk() const { return onDisk_; }
    [[nodiscard]] const std::filesystem::path& Dir() const { return dir_; }
    /// The device identifier keying the save file's cipher; never empty.
    [[nodiscard]] const std::string& DeviceId() const { return deviceId_; }
    /// The preferences store of this profile.
    [[nodiscard]] engine::Prefs& Prefs();
    /// Writes the preferences store to disk now (nothing in memory). False when it could not.
    bool FlushPrefs();

    /// In-memory save files by name (in-memory profiles only).
    std::map<std::string, std::string> memoryFiles;

private:
    bool onDisk_ = false;
    std::filesystem::path dir_;
    std::string deviceId_ = "in-memory-profile";
    engine::Prefs memoryPrefs_;
};

}  // namespace kestrix
