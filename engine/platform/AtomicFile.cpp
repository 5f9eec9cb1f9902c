#include "engine/platform/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrix::engine {
namespace {

std::string ErrnoText(const char* what, const std::filesystem::path& p) {
    return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// The pid in the name lets a later run tell a crash leftover from a write in flight.
std::string TempTemplate(const std::filesystem::path& file) {
    return (FolderOf(file) / (file.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-XXXXXX")).string();
}

// No write takes an hour; an older temporary file is a leftover whatever its pid says now.
constexpr std::chrono::hours kStaleTempAge{1};

// "<name>.tmp-<pid>-XXXXXX", as TempTemplate and mkstemp make it; nothing else is ours to remove.
bool IsOurTempName(std::string_view name, long& pid) {
    constexpr std::string_view kMark = ".tmp-";
    constexpr size_t kUnique = 6;
    if (name.size() < kUnique + 1) return false;
    const std::string_view unique = name.substr(name.size() - kUnique);
    if (!std::all_of(unique.begin(), unique.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return false;
    name.remove_suffix(kUnique);
    if (name.back() != '-') return false;
    name.remove_suffix(1);
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[name.size() - 1 - digits]))) ++digits;
    if (digits == 0 || digits > 9) return false;
    const std::string_view number = name.substr(name.size() - digits);
    name.remove_suffix(digits);
    if (name.size() <= kMark.size() || name.substr(name.size() - kMark.size()) != kMark) return false;
    pid = 0;
    for (char c : number) pid = pid * 10 + (c - '0');
    return pid > 0;
}

}  // namespace

namespace {

bool SyncFolder(const std::filesystem::path& dir, std::string& error) {
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        error = ErrnoText("cannot open folder to sync", dir);
        return false;
    }
    const bool synced = ::fsync(dirFd) == 0;
    if (!synced) error = ErrnoText("cannot sync folder", dir);
    ::close(dirFd);
    return synced;
}

// The first half of every atomic write: `bytes` in a fresh temporary file beside `file`, synced and
// closed. Returns its path, or nothing (with `error`) and no file left, except at the test stop.
std::optional<std::string> WriteSyncedTemp(const std::filesystem::path& file, std::string_view bytes, bool stopMidWrite,
                                           FileAccess access, std::string& error) {
    const std::filesystem::path dir = FolderOf(file);
    RemoveStaleTempFilesIn(dir);
    std::string temp = TempTemplate(file);
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = ErrnoText("cannot create temporary file in", dir);
        return std::nullopt;
    }
    // mkstemp makes the file for its owner only; a picture is for anyone to open.
    if (access == FileAccess::Readable) (void)::fchmod(fd, 0644);
    const size_t toWrite = stopMidWrite ? bytes.size() / 2 : bytes.size();
    if (!WriteAll(fd, bytes.data(), toWrite)) {
        error = ErrnoText("cannot write", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    if (stopMidWrite) {
        ::close(fd);
        error = "stopped at test fail point after a partial temporary write";
        return std::nullopt;
    }
    if (::fsync(fd) != 0) {
        error = ErrnoText("cannot sync", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    if (::close(fd) != 0) {
        error = ErrnoText("cannot close", temp);
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    return temp;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error,
                         AtomicWriteStop stop, FileAccess access) {
    const auto temp = WriteSyncedTemp(file, bytes, stop == AtomicWriteStop::MidTempWrite, access, error);
    if (!temp) return false;
    if (stop == AtomicWriteStop::BeforeRename) {
        error = "stopped at test fail point before the rename";
        return false;
    }
    if (::rename(temp->c_str(), file.c_str()) != 0) {
        error = ErrnoText("cannot rename temporary file over", file);
        ::unlink(temp->c_str());
        return false;
    }
    // The rename is durable only once the folder entry is synced.
    return SyncFolder(FolderOf(file), error);
}

void RemoveStaleTempFilesIn(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
        long pid = 0;
        if (!IsOurTempName(it->path().filename().string(), pid)) continue;
        std::error_code statEc;
        if (!it->is_regular_file(statEc) || it->is_symlink(statEc)) continue;
        const auto written = it->last_write_time(statEc);
        if (statEc) continue;
        const bool old = now - written > kStaleTempAge;
        // A live writer may be mid-write; a pid alive after an hour is another process reusing it.
        const bool writerDead = pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        if (!old && !writerDead) continue;
        std::error_code removeEc;
        fs::remove(it->path(), removeEc);
    }
}

bool CheckWritableFolder(const std::filesystem::path& file, std::string& error) {
    const std::filesystem::path dir = FolderOf(file);
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        error = ErrnoText("cannot use folder", dir);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = dir.string() + " is not a folder";
        return false;
    }
    std::string temp = TempTemplate(file);
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = ErrnoText("cannot write in folder", dir);
        return false;
    }
    // A few blocks, synced: a full disk shows now rather than after the run.
    const std::string probe(65536, '\0');
    const bool ok = WriteAll(fd, probe.data(), probe.size()) && ::fsync(fd) == 0;
    if (!ok) error = ErrnoText("cannot write in folder", dir);
    ::close(fd);
    ::unlink(temp.c_str());
    return ok;
}

std::optional<std::filesystem::path> MoveFileAside(const std::filesystem::path& file, std::string_view tag,
                                                   std::string& error) {
    for (int n = 1; n < 10000; ++n) {
        const std::filesystem::path target =
            FolderOf(file) / (file.filename().string() + "." + std::string(tag) + "-" + std::to_string(n));
        struct stat taken {};
        if (::lstat(target.c_str(), &taken) == 0 || errno != ENOENT) continue;
        std::error_code ec;
        // A hard link refuses to replace an existing file, so two processes
        // moving aside at once cannot clobber each other's copy.
        std::filesystem::create_hard_link(file, target, ec);
        if (ec == std::errc::file_exists) continue;
        if (ec) {
            std::filesystem::rename(file, target, ec);  // a folder, or links not supported
        } else {
            std::filesystem::remove(file, ec);
        }
        if (ec) {
            error = ec.message();
            return std::nullopt;
        }
        return target;
    }
    error = "no free name";
    return std::nullopt;
}

namespace {

// Makes `backup` a copy of `file` without `file` ever going missing: a hard link under a
// temporary name, renamed over the backup. Where links are refused, `file` is moved.
bool RotateToBackup(const std::filesystem::path& file, const std::filesystem::path& backup, std::string& error) {
    const std::filesystem::path dir = backup.has_parent_path() ? backup.parent_path() : std::filesystem::path(".");
    // Named like our temporaries, so a crash between link and rename leaves nothing the sweep misses.
    const std::string link =
        (dir / (backup.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-linked")).string();
    ::unlink(link.c_str());
    if (::link(file.c_str(), link.c_str()) == 0) {
        if (::rename(link.c_str(), backup.c_str()) == 0) {
            // When the backup already was this file, rename leaves both names in place.
            ::unlink(link.c_str());
            return true;
        }
        error = ErrnoText("cannot rename backup link over", backup);
        ::unlink(link.c_str());
        return false;
    }
    if (::rename(file.c_str(), backup.c_str()) == 0) return true;
    error = ErrnoText("cannot move to backup", file);
    return false;
}

}  // namespace

bool WriteFileAtomicallyWithBackup(const std::filesystem::path& file, const std::filesystem::path& backup,
                                   std::string_view bytes, bool rotate, std::string& error, BackupWriteStop stop) {
    const auto temp = WriteSyncedTemp(file, bytes, stop == BackupWriteStop::MidTempWrite, FileAccess::OwnerOnly, error);
    if (!temp) return false;
    if (stop == BackupWriteStop::TempWritten) {
        error = "stopped at test fail point before the backup";
        return false;
    }
    if (rotate && ::access(file.c_str(), F_OK) == 0 && !RotateToBackup(file, backup, error)) {
        ::unlink(temp->c_str());
        return false;
    }
    if (stop == BackupWriteStop::BackupMade) {
        error = "stopped at test fail point after the backup";
        return false;
    }
    if (::rename(temp->c_str(), file.c_str()) != 0) {
        error = ErrnoText("cannot rename temporary file over", file);
        ::unlink(temp->c_str());
        return false;
    }
    if (stop == BackupWriteStop::Renamed) {
        error = "stopped at test fail point before the folder sync";
        return false;
    }
    return SyncFolder(FolderOf(file), error);
}

}  // namespace kestrix::engine
