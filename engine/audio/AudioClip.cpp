/*
 * Turns sound files or ready-made samples into shared clips. Loading reads the header alone,
 * checks its shape and caches the clip under its resolved file; the samples are read from a second
 * opening of that file when they are first asked for. A clip made from samples skips both the
 * cache and the decoding, because its once flag is already spent at creation.
 */
#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <map>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace kestrix::engine {
namespace {

// Immutable clips shared by every world; the lock only guards the map.
struct ClipCache {
    std::mutex mutex;
    // Keyed by the resolved file, not by the path the caller asked for.
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;
};

ClipCache& Cache() {
    static ClipCache cache;
    return cache;
}

// Closes the file on every way out of a function, early returns included.
struct SndFile {
    SNDFILE* file = nullptr;
    ~SndFile() {
        if (file != nullptr) sf_close(file);
    }
};

// The limits also bound memory: 57,600,000 frames of 2 channels at 2 bytes make 230,400,000 bytes,
// which still fits the int sizes OpenAL takes.
bool UsableShape(int frequency, int channels, int64_t frames) {
    return frequency > 0 && frequency <= 384000 && channels >= 1 && channels <= AudioClip::kMaxChannels &&
           frames >= 0 && frames <= AudioClip::kMaxFrames;
}

}  // namespace

AudioClip::AudioClip(Token, std::string name, std::filesystem::path file, int frequency, int channels, int64_t frames)
    : name_(std::move(name)), file_(std::move(file)), frequency_(frequency), channels_(channels), frames_(frames) {}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view path) {
    auto file = Resources::ResolveFile(path, {".ogg", ".wav"});
    if (!file) return nullptr;  // ResolveFile logged the missing path
    const std::string key = file->string();
    ClipCache& cache = Cache();
    {
        // The lock is let go before the file is opened, so a slow disk does not hold up other
        // threads.
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.clips.find(key); it != cache.clips.end()) return it->second;
    }
    SF_INFO info{};
    SndFile f;
    f.file = sf_open(key.c_str(), SFM_READ, &info);
    if (f.file == nullptr) {
        Log::Error("audio clip %s: %s", key.c_str(), sf_strerror(nullptr));
        return nullptr;
    }
    if (!UsableShape(info.samplerate, info.channels, info.frames)) {
        Log::Error("audio clip %s: unsupported shape (%d Hz, %d channels, %lld frames)", key.c_str(), info.samplerate,
                   info.channels, static_cast<long long>(info.frames));
        return nullptr;
    }
    auto clip = std::make_shared<const AudioClip>(Token{}, std::string(path), *file, info.samplerate, info.channels,
                                                  static_cast<int64_t>(info.frames));
    std::lock_guard lock(cache.mutex);
    // Another thread may have loaded it meanwhile: keep the first, so everyone shares one.
    auto [it, inserted] = cache.clips.emplace(key, std::move(clip));
    return it->second;
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, int frequency, int channels,
                                                        std::vector<int16_t> samples) {
    // The channel count is tested first because zero would divide by zero in the next test.
    // Samples must fill whole frames: 5 samples in stereo are refused.
    if (channels < 1 || channels > kMaxChannels || samples.size() % static_cast<size_t>(channels) != 0 ||
        !UsableShape(frequency, channels, static_cast<int64_t>(samples.size() / static_cast<size_t>(channels)))) {
        Log::Error("audio clip %s: unsupported shape (%d Hz, %d channels, %zu samples)", name.c_str(), frequency,
                   channels, samples.size());
        return nullptr;
    }
    const auto frames = static_cast<int64_t>(samples.size() / static_cast<size_t>(channels));
    auto clip =
        std::make_shared<AudioClip>(Token{}, std::move(name), std::filesystem::path{}, frequency, channels, frames);
    // Spends the once flag, so Pcm() returns these samples and never calls Decode().
    std::call_once(clip->decoded_, [&] { clip->pcm_ = std::move(samples); });
    return clip;
}

void AudioClip::ClearCache() {
    ClipCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.clips.clear();
}

// A failed decode spends the flag too, so it is not tried again and pcm_ stays empty.
const std::vector<int16_t>& AudioClip::Pcm() const {
    std::call_once(decoded_, [this] { Decode(); });
    return pcm_;
}

void AudioClip::Decode() const {
    if (file_.empty()) return;
    SF_INFO info{};
    SndFile f;
    f.file = sf_open(file_.c_str(), SFM_READ, &info);
    // The file may have changed since Load read its header. The buffer below is sized from
    // channels_, and a file with more channels would write past its end.
    if (f.file == nullptr || info.channels != channels_ || info.samplerate != frequency_) {
        Log::Error("audio clip %s: could not be decoded", file_.c_str());
        return;
    }
    std::vector<int16_t> pcm(static_cast<size_t>(frames_) * static_cast<size_t>(channels_));
    sf_count_t got = sf_readf_short(f.file, pcm.data(), static_cast<sf_count_t>(frames_));
    if (got < 0) {
        Log::Error("audio clip %s: could not be decoded", file_.c_str());
        return;
    }
    // A short read (truncated file) keeps what was there, silent for the rest,
    // so the clip's length stays what its header promised.
    pcm_ = std::move(pcm);
}

}  // namespace kestrix::engine
