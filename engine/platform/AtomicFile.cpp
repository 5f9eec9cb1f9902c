#include "engine/platform/AtomicFile.h"

#include <cerrno>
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

std::string TempPrefix(const std::filesystem::path& file) { return file.filename().string() + ".tmp-"; }

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error,
                         AtomicWriteStop stop) {
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    // The pid in the name lets a later run tell a crash leftover from a write in flight.
    std::string temp = (dir / (TempPrefix(file) + std::to_string(::getpid()) + "-XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = ErrnoText("cannot create temporary file in", dir);
        return false;
    }
    const size_t toWrite = stop == AtomicWriteStop::MidTempWrite ? bytes.size() / 2 : bytes.size();
    if (!WriteAll(fd, bytes.data(), toWrite)) {
        error = ErrnoText("cannot write", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    if (stop == AtomicWriteStop::MidTempWrite) {
        ::close(fd);
        error = "stopped at test fail point after a partial temporary write";
        return false;
    }
    if (::fsync(fd) != 0) {
        error = ErrnoText("cannot sync", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        error = ErrnoText("cannot close", temp);
        ::unlink(temp.c_str());
        return false;
    }
    if (stop == AtomicWriteStop::BeforeRename) {
        error = "stopped at test fail point before the rename";
        return false;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        error = ErrnoText("cannot rename temporary file over", file);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is durable only once the folder entry is synced.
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

void RemoveStaleTempFiles(const std::filesystem::path& file) {
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const std::string prefix = TempPrefix(file);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos) continue;
        long pid = 0;
        try {
            pid = std::stol(rest.substr(0, dash));
        } catch (...) {
            continue;
        }
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // writer still alive
        std::error_code removeEc;
        std::filesystem::remove(it->path(), removeEc);
    }
}

ReadResult ReadWholeFile(const std::filesystem::path& file, std::string& out, std::string& error) {
    out.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        error = ErrnoText("cannot open", file);
        return ReadResult::Failed;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText("cannot read", file);
            ::close(fd);
            return ReadResult::Failed;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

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

// Makes `backup` a copy of `file` without `file` ever going missing: a hard link under a
// temporary name, renamed over the backup. Where links are refused, `file` is moved.
bool RotateToBackup(const std::filesystem::path& file, const std::filesystem::path& backup, std::string& error) {
    const std::filesystem::path dir = backup.has_parent_path() ? backup.parent_path() : std::filesystem::path(".");
    const std::string link = (dir / (TempPrefix(backup) + std::to_string(::getpid()) + "-link")).string();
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
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::string temp = (dir / (TempPrefix(file) + std::to_string(::getpid()) + "-XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = ErrnoText("cannot create temporary file in", dir);
        return false;
    }
    const size_t toWrite = stop == BackupWriteStop::MidTempWrite ? bytes.size() / 2 : bytes.size();
    if (!WriteAll(fd, bytes.data(), toWrite)) {
        error = ErrnoText("cannot write", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    if (stop == BackupWriteStop::MidTempWrite) {
        ::close(fd);
        error = "stopped at test fail point after a partial temporary write";
        return false;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = ErrnoText("cannot sync", temp);
        ::unlink(temp.c_str());
        return false;
    }
    if (stop == BackupWriteStop::TempWritten) {
        error = "stopped at test fail point before the backup";
        return false;
    }
    if (rotate && ::access(file.c_str(), F_OK) == 0 && !RotateToBackup(file, backup, error)) {
        ::unlink(temp.c_str());
        return false;
    }
    if (stop == BackupWriteStop::BackupMade) {
        error = "stopped at test fail point after the backup";
        return false;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        error = ErrnoText("cannot rename temporary file over", file);
        ::unlink(temp.c_str());
        return false;
    }
    if (stop == BackupWriteStop::Renamed) {
        error = "stopped at test fail point before the folder sync";
        return false;
    }
    return SyncFolder(dir, error);
}

}  // namespace kestrix::engine
