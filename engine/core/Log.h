#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix::engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

/// The engine's one logger: every message is one line, "[level] text".
/// Thread-safe; sinks and the level are process-wide.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Debug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void Info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void Warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void Error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void Write(LogLevel level, std::string_view line);

    static void SetLevel(LogLevel level);
    static LogLevel Level();
    /// Replaces stderr output with `sink` (nullptr restores stderr).
    static void SetSink(Sink sink);

private:
    static void VWrite(LogLevel level, const char* fmt, va_list args);
};

/// Collects log lines while alive (tests use it to check "logs one line").
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const std::vector<std::string>& Lines() const { return lines_; }
    [[nodiscard]] size_t Count(std::string_view needle) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

}  // namespace kestrix::engine
