#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>

namespace kestrix::test {

/// A folder under the test's temp HOME, removed when the fixture goes away.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kx-XXXXXX").string();
        char* d = mkdtemp(tmpl.data());
        path_ = d != nullptr ? d : std::filesystem::temp_directory_path();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace kestrix::test
