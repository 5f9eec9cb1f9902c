// The files of the data dir: any bytes in the preferences file load (or are
// moved aside) without a crash and the store still saves; the settings file
// and the stored device id read without a crash.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"

namespace {

void Write(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrix::fuzz::QuietLogs();
    namespace fs = std::filesystem;
    using namespace kestrix::engine;
    static const fs::path dir = fs::temp_directory_path() / ("kestrix-fuzz-prefs-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    Write(dir / Prefs::kFileName, data, size);
    {
        Prefs prefs(dir);
        (void)prefs.GetInt("SoundOn", 1);
        (void)prefs.GetString("SAVE_GAME_DATA");
        prefs.SetInt("probe", 1);
        (void)prefs.Save();
    }
    Write(dir / Settings::kFileName, data, size);
    Settings settings(dir / Settings::kFileName, {{"audio", "auto"}});
    (void)settings.Get("audio");
    Write(dir / DeviceId::kFileName, data, size);
    (void)DeviceId::Get(dir, DeviceId::kDefaultAppKey, {});
    return 0;
}
