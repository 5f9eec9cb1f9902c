/*
 * Filters, formats and delivers log messages. The printf-style calls go through VWrite into Write,
 * which flattens the text to one line and gives it to a single destination: the calling thread's
 * capture, else the installed sink, else stderr. The level and the sink are shared by all threads,
 * while the capture pointers belong to one thread.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace kestrix::engine {
namespace {

std::mutex gLogMutex;
Log::Sink gSink;
std::atomic<int> gLevel{static_cast<int>(LogLevel::Info)};
// A capture registers per thread so parallel simulations do not mix lines.
thread_local LogCapture* tCapture = nullptr;
thread_local std::vector<std::string>* tCaptureLines = nullptr;

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Off: break;
    }
    return "?";
}

}  // namespace

void Log::VWrite(LogLevel level, const char* fmt, va_list args) {
    // A capture also receives messages below the level, so the level filters here only when none
    // is active.
    if (static_cast<int>(level) < gLevel.load(std::memory_order_relaxed) && tCaptureLines == nullptr) return;
    char buffer[1024];
    // Longer output is cut to 1023 characters plus the terminator; text passed straight to Write
    // keeps its length.
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    Write(level, buffer);
}

void Log::Write(LogLevel level, std::string_view line) {
    // Keep every message on one line, whatever the caller passed.
    std::string text(line);
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    if (tCaptureLines != nullptr) {
        tCaptureLines->push_back(text);
        return;
    }
    // Checked again because Write can be called without VWrite.
    if (static_cast<int>(level) < gLevel.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(gLogMutex);
    // The sink runs with gLogMutex held, which is not recursive, so it must not log or call
    // SetSink itself.
    if (gSink) {
        gSink(level, text);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", LevelName(level), text.c_str());
}

#define KESTRIX_LOG_BODY(level) \
    va_list args;               \
    va_start(args, fmt);        \
    VWrite(level, fmt, args);   \
    va_end(args)

void Log::Debug(const char* fmt, ...) { KESTRIX_LOG_BODY(LogLevel::Debug); }
void Log::Info(const char* fmt, ...) { KESTRIX_LOG_BODY(LogLevel::Info); }
void Log::Warning(const char* fmt, ...) { KESTRIX_LOG_BODY(LogLevel::Warning); }
void Log::Error(const char* fmt, ...) { KESTRIX_LOG_BODY(LogLevel::Error); }
#undef KESTRIX_LOG_BODY

void Log::SetLevel(LogLevel level) { gLevel.store(static_cast<int>(level)); }
LogLevel Log::Level() { return static_cast<LogLevel>(gLevel.load()); }

void Log::SetSink(Sink sink) {
    std::lock_guard lock(gLogMutex);
    gSink = std::move(sink);
}

LogCapture::LogCapture() {
    tCapture = this;
    tCaptureLines = &lines_;
}

LogCapture::~LogCapture() {
    // A newer capture on this thread may have taken over; destroying an older one must not cut it
    // off.
    if (tCapture == this) {
        tCapture = nullptr;
        tCaptureLines = nullptr;
    }
}

// Counts matching lines, not occurrences: a line holding the needle twice adds one.
size_t LogCapture::Count(std::string_view needle) const {
    size_t n = 0;
    for (const auto& l : lines_) {
        if (l.find(needle) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace kestrix::engine
