#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "fighters/CharacterInfo.h"

namespace kestrix::engine {
class AudioSource;
}

namespace kestrix {

/// One playable fighter sound: its data and its own audio source.
class Sound {
public:
    SoundData soundData;
    engine::Ref<engine::AudioSource> source;

    /// Replaces the data; the source takes its clip and loop flag.
    void SetSoundData(const SoundData& data);
    void Play();
    void Stop();
    /// 0.4 s fade, then stop.
    void StopSmooth();
    void Pause();
    void Resume();
};

/// The fighter's sounds by SoundIndex. Muted for the whole battle when sound was
/// off at its start (then it has no sound objects at all).
class AudioHandle : public engine::Component {
public:
    static constexpr float kSmoothStopSeconds = 0.4f;

    std::vector<Sound> sounds;
    bool isMute = false;

    /// One sound per entry, each on a new object "<fighter>_sound_<i>" under the fighter.
    /// `soundOn`: the battle's sound switch; off makes every play a no-op.
    void InitAudio(const std::vector<SoundData>& soundData, bool soundOn = true);
    void PlaySound(SoundIndex sound);
    void StopSound(SoundIndex sound);
    void StopSoundSmooth(SoundIndex sound);
    /// Sound i takes entry i (entries beyond the sounds made are ignored).
    void LoadAudio(const std::vector<SoundData>& soundData);
    void PauseSound();
    void ResumeSound();

    /// First sound with this index, or null.
    [[nodiscard]] Sound* Find(SoundIndex sound);
    /// How many times PlaySound found a sound (tests; headless runs can't hear).
    int playCount = 0;
    SoundIndex lastPlayed = SoundIndex::None;
};

}  // namespace kestrix
