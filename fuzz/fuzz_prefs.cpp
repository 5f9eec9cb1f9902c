// The preferences file: any bytes on disk load (or are moved aside) without a
// crash, and the store still saves.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "engine/platform/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrix::fuzz::QuietLogs();
    namespace fs = std::filesystem;
    static const fs::path dir = fs::temp_directory_path() / ("kestrix-fuzz-prefs-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    {
        std::ofstream out(dir / kestrix::engine::Prefs::kFileName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    kestrix::engine::Prefs prefs(dir);
    (void)prefs.GetInt("SoundOn", 1);
    (void)prefs.GetString("SAVE_GAME_DATA");
    prefs.SetInt("probe", 1);
    (void)prefs.Save();
    return 0;
}
