#pragma once

#include <string>

namespace kestrix::engine::audio_detail {

/// Keeps OpenAL Soft's log quiet from now on unless the user asked for it
/// (ALSOFT_LOGLEVEL already set). Call before the process's first ALC call:
/// OpenAL reads the level once, at its first use.
void QuietOpenAlLog();

/// While alive, ALSA's error printing (a dozen lines on a machine without a
/// sound card, while OpenAL probes it) is held back; the last message is kept
/// for the one line the game prints instead. Restores ALSA's default printer
/// when it ends. Does nothing where libasound is not there.
class QuietAlsa {
public:
    QuietAlsa();
    ~QuietAlsa();
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

    /// ALSA's last complaint while held back, e.g. "Unknown PCM default"; empty if none.
    [[nodiscard]] std::string LastError() const;

private:
    bool active_ = false;
};

}  // namespace kestrix::engine::audio_detail
