#include "engine/audio/QuietProbe.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kestrix::engine {
namespace {

using ::testing::HasSubstr;

// snd_pcm_open on a PCM name ALSA does not know: the same complaint path a machine without a card takes.
using PcmOpen = int (*)(void** pcm, const char* name, int stream, int mode);
using PcmClose = int (*)(void* pcm);

struct Alsa {
    PcmOpen open = nullptr;
    PcmClose close = nullptr;
};

Alsa LoadAlsa() {
    Alsa a;
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return a;
    a.open = reinterpret_cast<PcmOpen>(dlsym(lib, "snd_pcm_open"));
    a.close = reinterpret_cast<PcmClose>(dlsym(lib, "snd_pcm_close"));
    return a;
}

std::string OpenUnknownPcm(const Alsa& alsa) {
    testing::internal::CaptureStderr();
    void* pcm = nullptr;
    const int rc = alsa.open(&pcm, "kestrix_no_such_pcm", 0 /* playback */, 0);
    if (rc == 0 && pcm != nullptr) alsa.close(pcm);
    EXPECT_LT(rc, 0);
    return testing::internal::GetCapturedStderr();
}

TEST(QuietProbeTest, AlsaComplaintsAreHeldBackKeptAndPrintedAgainAfterwards) {
    const Alsa alsa = LoadAlsa();
    if (alsa.open == nullptr || alsa.close == nullptr) GTEST_SKIP() << "no libasound on this machine";

    std::string held;
    std::string printed;
    {
        audio_detail::QuietAlsa quiet;
        printed = OpenUnknownPcm(alsa);
        held = quiet.LastError();
    }
    EXPECT_EQ(printed, "");
    EXPECT_THAT(held, HasSubstr("kestrix_no_such_pcm"));

    // ALSA's own printer is back once the probe is over: later faults of a playing device are not hidden.
    EXPECT_THAT(OpenUnknownPcm(alsa), HasSubstr("kestrix_no_such_pcm"));

    // A new probe starts with nothing held from the last one.
    audio_detail::QuietAlsa again;
    EXPECT_EQ(again.LastError(), "");
}

TEST(QuietProbeTest, OpenAlLogLevelTheUserSetIsKept) {
    // QuietOpenAlLog sets the level once per process and never over a value already there.
    setenv("ALSOFT_LOGLEVEL", "3", 1);
    audio_detail::QuietOpenAlLog();
    const char* level = std::getenv("ALSOFT_LOGLEVEL");
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level, "3");
    unsetenv("ALSOFT_LOGLEVEL");
}

}  // namespace
}  // namespace kestrix::engine
