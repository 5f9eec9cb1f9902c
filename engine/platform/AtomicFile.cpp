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

}  // namespace kestrix::engine
