#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Every test process gets its own HOME and XDG_DATA_HOME under the temp dir,
// so nothing a test saves can land in (or read from) the real home.
int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "kestrix-test-XXXXXX").string();
    char* dir = mkdtemp(tmpl.data());
    if (dir == nullptr) return 3;
    fs::path home(dir);
    fs::create_directories(home / ".local/share");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(home, ec);
    return rc;
}
