/*
 * Plays a fighter's sounds by SoundIndex, each through its own audio source. InitAudio settles the
 * mute switch and builds the sources; later calls look a sound up or walk the list and pass the
 * order on, and do nothing when muted. LoadAudio swaps the data in place, so a new form reuses the
 * sources.
 */
#include "fighters/AudioHandle.h"

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace kestrix {

void Sound::SetSoundData(const SoundData& data) {
    // Volume and pitch are not pushed to the source here; Play reads them from soundData at each
    // start.
    soundData = data;
    if (engine::AudioSource* s = source.Get()) {
        s->SetClip(data.clip.empty() ? nullptr : engine::AudioClip::Load(data.clip));
        s->SetLoop(data.isLoop);
    }
}

void Sound::Play() {
    if (engine::AudioSource* s = source.Get()) {
        // A fade still running from StopSmooth would pull the new playback down, so it ends before
        // the volume is restored.
        s->StopFade();
        s->SetVolume(soundData.volume);
        s->SetPitch(soundData.pitch);
        s->Play();
    }
}

void Sound::Stop() {
    if (engine::AudioSource* s = source.Get()) s->Stop();
}

void Sound::StopSmooth() {
    if (engine::AudioSource* s = source.Get()) s->FadeOut(AudioHandle::kSmoothStopSeconds);
}

void Sound::Pause() {
    if (engine::AudioSource* s = source.Get()) s->Pause();
}

void Sound::Resume() {
    if (engine::AudioSource* s = source.Get()) s->Resume();
}

void AudioHandle::InitAudio(const std::vector<SoundData>& soundData, bool soundOn) {
    isMute = !soundOn;
    sounds.clear();
    if (isMute) return;
    sounds.reserve(soundData.size());
    for (size_t i = 0; i < soundData.size(); ++i) {
        engine::GameObject* go = engine::GameObject::Create(gameObject()->name() + "_sound_" + std::to_string(i));
        go->transform()->SetParent(transform(), false);
        Sound sound;
        sound.source = go->AddComponent<engine::AudioSource>();
        sound.SetSoundData(soundData[i]);
        sounds.push_back(std::move(sound));
    }
}

// The pointer leads into the sounds vector, so it must not be kept across InitAudio.
Sound* AudioHandle::Find(SoundIndex sound) {
    for (Sound& s : sounds) {
        if (s.soundData.soundIndex == sound) return &s;
    }
    return nullptr;
}

void AudioHandle::PlaySound(SoundIndex sound) {
    if (isMute) return;
    if (Sound* s = Find(sound)) {
        s->Play();
        ++playCount;
        lastPlayed = sound;
    }
}

void AudioHandle::StopSound(SoundIndex sound) {
    if (isMute) return;
    if (Sound* s = Find(sound)) s->Stop();
}

void AudioHandle::StopSoundSmooth(SoundIndex sound) {
    if (isMute) return;
    if (Sound* s = Find(sound)) s->StopSmooth();
}

void AudioHandle::LoadAudio(const std::vector<SoundData>& soundData) {
    if (isMute) return;
    // Every form lists the same sounds; a longer list than the sounds made is a content slip, not a crash.
    for (size_t i = 0; i < soundData.size() && i < sounds.size(); ++i) sounds[i].SetSoundData(soundData[i]);
}

void AudioHandle::PauseSound() {
    if (isMute) return;
    for (Sound& s : sounds) s.Pause();
}

void AudioHandle::ResumeSound() {
    if (isMute) return;
    for (Sound& s : sounds) s.Resume();
}

}  // namespace kestrix
