/*
 * Carries out command-line requests that need no running game: pinning the clock to a given time,
 * and printing or deleting what the data folder holds. Errors and the confirmation prompt go to
 * stderr, which leaves stdout to the requested result. main installs the clock before it runs a
 * save command, and takes a status of zero or more as the program's exit code.
 */
#include "SaveCommands.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "engine/platform/Clock.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/DeviceId.h"
#include "save/SaveTools.h"

namespace kestrix::app {

bool InstallClockFromOptions(const Options& options) {
    std::string text = options.now;
    const char* source = "--now";
    if (text.empty()) {
        const char* env = std::getenv("KESTRIX_NOW");
        // An unset and an empty variable count the same: no clock is installed, and that is a
        // success.
        if (env == nullptr || *env == '\0') return true;
        text = env;
        source = "KESTRIX_NOW";
    }
    int64_t utc = 0;
    std::optional<int32_t> offset;
    std::string error;
    if (!engine::ParseClockTime(text, utc, offset, error)) {
        std::fprintf(stderr, "kestrix: %s: %s\n", source, error.c_str());
        return false;
    }
    engine::Clock::Install(std::make_shared<engine::FixedClock>(utc, offset));
    return true;
}

int RunSaveCommand(const Options& options) {
    // Tested before the folder is resolved, so an ordinary start goes straight on. When several
    // are given, the device id wins over the dump, and the dump over the reset.
    if (!options.deviceId && !options.dumpSave && !options.resetSave) return -1;
    std::optional<std::filesystem::path> overridePath;
    if (options.host.dataDir) overridePath = std::filesystem::path(*options.host.dataDir);
    const auto dir = engine::DataDir::Resolve(overridePath);
    if (!dir) return 1;
    if (options.deviceId) {
        std::printf("%s\n", engine::DeviceId::ForDataDir(*dir).c_str());
        return 0;
    }
    if (options.dumpSave) {
        std::string json;
        std::string error;
        if (!DumpSave(*dir, json, error)) {
            std::fprintf(stderr, "kestrix: --dump-save: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", json.c_str());
        return 0;
    }
    if (!options.yes) {
        std::fprintf(stderr, "Delete the save files and the progress record in %s? [y/N] ", dir->c_str());
        std::string answer;
        // End of input counts as a refusal, so a script that has not set `yes` deletes nothing.
        // The match is exact: "Yes" is refused too.
        if (!std::getline(std::cin, answer) || (answer != "y" && answer != "Y" && answer != "yes")) {
            std::fprintf(stderr, "kestrix: nothing deleted\n");
            return 1;
        }
    }
    std::string report;
    const bool ok = ResetSave(*dir, report);
    std::printf("%s", report.c_str());
    return ok ? 0 : 1;
}

}  // namespace kestrix::app
