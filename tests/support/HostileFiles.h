#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestrix::test {

/// Things found where a loader expects a file it can read.
enum class Hostile {
    Folder,        ///< a directory (with something inside, so it cannot be renamed over)
    Fifo,          ///< a named pipe with no writer: a blocking open never returns
    LinkLoop,      ///< a symbolic link to itself
    DanglingLink,  ///< a symbolic link to nothing
    DeviceLink,    ///< a link to /dev/zero: endless bytes, no size
    Oversize,      ///< a sparse regular file of 100 MiB, over every loader's cap
    NoPermission,  ///< a regular file without read permission (meaningless as root)
};

struct HostileCase {
    const char* name;
    Hostile kind;
    const char* says;  ///< what the one message must say
};

/// Every way an entry can be there and yet not be a readable file of the right size.
inline std::vector<HostileCase> HostileCases() {
    return {
        {"folder", Hostile::Folder, "is a folder"},
        {"FIFO", Hostile::Fifo, "is a FIFO"},
        {"symlink loop", Hostile::LinkLoop, std::strerror(ELOOP)},
        {"dangling link", Hostile::DanglingLink, "link to nothing"},
        {"link to /dev/zero", Hostile::DeviceLink, "is a device"},
        {"over-size", Hostile::Oversize, "larger than"},
        {"no permission", Hostile::NoPermission, std::strerror(EACCES)},
    };
}

/// Whether this case can be built here: root reads any file whatever its mode.
inline bool HostileCaseApplies(Hostile kind) { return kind != Hostile::NoPermission || ::geteuid() != 0; }

/// Puts the hostile entry at `path` (which must not exist).
inline bool MakeHostile(const std::filesystem::path& path, Hostile kind) {
    namespace fs = std::filesystem;
    std::error_code ec;
    switch (kind) {
        case Hostile::Folder: return fs::create_directories(path / "inside", ec);
        case Hostile::Fifo: return ::mkfifo(path.c_str(), 0600) == 0;
        case Hostile::LinkLoop: fs::create_symlink(path.filename(), path, ec); return !ec;
        case Hostile::DanglingLink: fs::create_symlink(path.filename().string() + ".gone", path, ec); return !ec;
        case Hostile::DeviceLink: fs::create_symlink("/dev/zero", path, ec); return !ec;
        case Hostile::Oversize: {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0) return false;
            const bool ok = ::ftruncate(fd, off_t{100} << 20) == 0;
            ::close(fd);
            return ok;
        }
        case Hostile::NoPermission: {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0000);
            if (fd < 0) return false;
            const bool ok = ::write(fd, "{}", 2) == 2;
            ::close(fd);
            return ok;
        }
    }
    return false;
}

/// What is at `path` now, without following links ("folder", "fifo", "link -> X", "file of N bytes").
inline std::string DescribeEntry(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "nothing";
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        return "link -> " + std::filesystem::read_symlink(path, ec).string();
    }
    return "file of " + std::to_string(st.st_size) + " bytes, mode " + std::to_string(st.st_mode & 0777);
}

/// `depth` nested arrays around `inner`: "[[[inner]]]".
inline std::string NestedArrays(size_t depth, const std::string& inner = "") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

}  // namespace kestrix::test
