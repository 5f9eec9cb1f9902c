/*
 * Reads files that may be of any type, size or content without blocking on them or exceeding a
 * byte limit. Reading and checking share Open, which yields a descriptor only on Ok; the caller
 * then has to close it. Missing is reported without a message, while other failures fill `error`
 * with the kind and path in front. Two text helpers stand apart from this: one bounds JSON
 * nesting, the other makes text fit for a log line.
 */
#include "engine/platform/OutsideFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrix::engine {
namespace {

std::string Head(const OutsideFileKind& kind, const std::filesystem::path& file) {
    return std::string(kind.name) + " " + file.string() + ": ";
}

// Meant for modes already found not to be regular files.
const char* NotAFile(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a FIFO, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    return "is not a regular file";
}

std::string TooLarge(const OutsideFileKind& kind, const std::filesystem::path& file) {
    return Head(kind, file) + "larger than " + std::to_string(kind.maxBytes) + " bytes";
}

// stat, then open without blocking, then fstat again: the file may be swapped between the calls.
ReadResult Open(const std::filesystem::path& file, const OutsideFileKind& kind, int& fd, struct stat& st,
                std::string& error) {
    fd = -1;
    if (::stat(file.c_str(), &st) != 0) {
        // Saved at once, because the lstat below can overwrite errno.
        const int err = errno;
        struct stat link {};
        // stat follows links, so a dangling link also gives ENOENT; lstat looks at the link itself
        // and tells it from a file that is absent.
        if (err == ENOENT && ::lstat(file.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            error = Head(kind, file) + "is a link to nothing";
            return ReadResult::Failed;
        }
        if (err == ENOENT) return ReadResult::Missing;
        error = Head(kind, file) + std::strerror(err);
        return ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = Head(kind, file) + NotAFile(st.st_mode);
        return ReadResult::Failed;
    }
    if (static_cast<unsigned long long>(st.st_size) > kind.maxBytes) {
        error = TooLarge(kind, file);
        return ReadResult::TooLarge;
    }
    // O_NONBLOCK keeps open from waiting for a writer if a FIFO has taken the file's place since
    // stat, and O_NOCTTY keeps a terminal from becoming the controlling one.
    fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        // The file was removed after stat, which counts as absent and not as an error.
        if (err == ENOENT) return ReadResult::Missing;
        error = Head(kind, file) + "cannot open: " + std::strerror(err);
        return ReadResult::Failed;
    }
    // fstat describes the file actually opened, whatever the path names by now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = Head(kind, file) + (S_ISREG(st.st_mode) ? std::strerror(errno) : NotAFile(st.st_mode));
        ::close(fd);
        fd = -1;
        return ReadResult::Failed;
    }
    return ReadResult::Ok;
}

}  // namespace

ReadResult ReadOutsideFile(const std::filesystem::path& file, const OutsideFileKind& kind, std::string& out,
                           std::string& error) {
    // Emptied first and again on each failure below, so `out` holds data only when the result is
    // Ok.
    out.clear();
    int fd = -1;
    struct stat st {};
    const ReadResult opened = Open(file, kind, fd, st, error);
    if (opened != ReadResult::Ok) return opened;
    // The size is just a hint for the allocation; the loop reads until end of file.
    out.reserve(std::min(static_cast<size_t>(st.st_size), kind.maxBytes));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so it is tried again.
            if (errno == EINTR) continue;
            error = Head(kind, file) + "cannot read: " + std::strerror(errno);
            ::close(fd);
            out.clear();
            return ReadResult::Failed;
        }
        // The size was checked before; a file that grows while read is held to it too.
        if (out.size() + static_cast<size_t>(n) > kind.maxBytes) {
            error = TooLarge(kind, file);
            ::close(fd);
            out.clear();
            return ReadResult::TooLarge;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

ReadResult CheckOutsideFile(const std::filesystem::path& file, const OutsideFileKind& kind, std::string& error) {
    int fd = -1;
    struct stat st {};
    const ReadResult opened = Open(file, kind, fd, st, error);
    // Nothing is read, so Ok means the file could be opened and was within the limit at stat time.
    if (fd >= 0) ::close(fd);
    return opened;
}

// Scans in a loop with a counter, so deep nesting costs no stack. It doesn't validate: bracket
// kinds aren't matched. With maxDepth 1, "[{" fails at byte 1.
bool JsonDepthWithin(std::string_view text, std::string& error, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                error =
                    "nested deeper than " + std::to_string(maxDepth) + " levels (at byte " + std::to_string(i) + ")";
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Unmatched closers are ignored; the depth never drops below zero.
            --depth;
        }
    }
    return true;
}

// Control bytes become '?', so a line break in the text cannot start a new log line. The limit
// counts bytes and excludes the dots: "ab\ncd" with maxChars 4 gives "ab?c...".
std::string ForLog(std::string_view text, size_t maxChars) {
    std::string shown;
    const size_t keep = std::min(text.size(), maxChars);
    shown.reserve(keep + 3);
    for (size_t i = 0; i < keep; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        shown += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    if (text.size() > maxChars) shown += "...";
    return shown;
}

}  // namespace kestrix::engine
