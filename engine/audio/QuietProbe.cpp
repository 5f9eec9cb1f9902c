#include "engine/audio/QuietProbe.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace kestrix::engine::audio_detail {
namespace {

// libasound's handler type, declared here so the game neither links ALSA nor needs its headers: OpenAL
// loads libasound itself, and this reaches the same loaded copy.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using AlsaSetHandler = int (*)(AlsaErrorHandler handler);

std::mutex gAlsaMutex;
std::string gAlsaLast;

extern "C" void HoldAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                              const char* fmt, ...) {
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    std::lock_guard lock(gAlsaMutex);
    gAlsaLast = text;
}

AlsaSetHandler SetHandler() {
    static const AlsaSetHandler set = []() -> AlsaSetHandler {
        // Kept open for the process: OpenAL may use the library until exit.
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) return nullptr;
        return reinterpret_cast<AlsaSetHandler>(dlsym(lib, "snd_lib_error_set_handler"));
    }();
    return set;
}

}  // namespace

void QuietOpenAlLog() {
    static std::once_flag once;
    // 0 is OpenAL Soft's "no log"; a level the user set is kept.
    std::call_once(once, [] { setenv("ALSOFT_LOGLEVEL", "0", 0); });
}

QuietAlsa::QuietAlsa() {
    AlsaSetHandler set = SetHandler();
    if (set == nullptr) return;
    {
        std::lock_guard lock(gAlsaMutex);
        gAlsaLast.clear();
    }
    active_ = set(&HoldAlsaError) == 0;
}

QuietAlsa::~QuietAlsa() {
    // A null handler is ALSA's default printer again, for what happens once a device plays.
    if (active_) SetHandler()(nullptr);
}

std::string QuietAlsa::LastError() const {
    std::lock_guard lock(gAlsaMutex);
    return gAlsaLast;
}

}  // namespace kestrix::engine::audio_detail
