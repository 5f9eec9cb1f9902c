/*
 * Plays menu sounds and music by key, through one audio source per list entry. Awake settles the
 * lists and subscribes to battle events, Start makes the sources, and the play calls look up an
 * entry and start its source. Battle music is started by the opening's Music step, not by a direct
 * call. Lists must be filled or cleared before Start, since an entry added later has no source and
 * stays silent.
 */
#include "services/AudioManager.h"

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "battle/BattleContext.h"
#include "save/DataManager.h"

namespace kestrix {

namespace {
// An empty clip path still gives a source, only one with nothing loaded.
engine::AudioSource* MakeSource(engine::Transform* parent, const std::string& name, const std::string& clip) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent, false);
    auto* source = go->AddComponent<engine::AudioSource>();
    if (!clip.empty()) source->SetClip(engine::AudioClip::Load(clip));
    return source;
}
}  // namespace

std::vector<MenuSound> AudioManager::DefaultSounds() {
    // Banners a touch louder than the clicks: they are the fight's punctuation.
    return {
        {MenuSoundIndex::BACK, "Sounds/Menu/back", 0.7f, 1.0f, {}},
        {MenuSoundIndex::FIGHT, "Sounds/Menu/fight", 0.85f, 1.0f, {}},
        {MenuSoundIndex::READY, "Sounds/Menu/ready", 0.85f, 1.0f, {}},
        {MenuSoundIndex::KO, "Sounds/Menu/ko", 0.9f, 1.0f, {}},
        {MenuSoundIndex::CLICK, "Sounds/Menu/click", 0.7f, 1.0f, {}},
        {MenuSoundIndex::CHOOSE, "Sounds/Menu/choose", 0.7f, 1.0f, {}},
        {MenuSoundIndex::YOU_WIN, "Sounds/Menu/you_win", 0.85f, 1.0f, {}},
        {MenuSoundIndex::YOU_LOSE, "Sounds/Menu/you_lose", 0.85f, 1.0f, {}},
    };
}

std::vector<Music> AudioManager::DefaultMusics() {
    // Mixed well below the fighters' sounds: at 0.28 the battle loop's loud bars sit about 11 dB under
    // a typical hit or swing (tools/audio/mix_levels.py measures it).
    return {
        {MusicIndex::MAIN, "Music/menu", 0.4f, 1.0f, {}},
        {MusicIndex::BATTLE, "Music/battle", 0.28f, 1.0f, {}},
    };
}

void AudioManager::Awake() {
    (void)I();
    // The defaults go in only when both lists are empty: filling just one leaves the other empty.
    if (sounds.empty() && musics.empty()) {
        sounds = DefaultSounds();
        musics = DefaultMusics();
    }
    // The battle's music starts with its opening.
    eventToken_ = BattleContext::Current().events.Subscribe([this](const BattleEvent& e) {
        if (e.kind == BattleEventKind::Opening && e.detail == static_cast<int32_t>(OpeningStep::Music)) {
            PlayMusic(MusicIndex::BATTLE);
        }
    });
}

// The subscription holds a bare this, so it must end before the manager goes. The context may
// already have gone, hence the null check.
void AudioManager::OnDestroy() {
    if (BattleContext* ctx = BattleContext::Find()) ctx->events.Unsubscribe(eventToken_);
}

void AudioManager::Start() {
    // A second run would make a second set of sources under the same names.
    if (started_) return;
    started_ = true;
    for (size_t i = 0; i < sounds.size(); ++i) {
        sounds[i].source = MakeSource(transform(), "sound_" + std::to_string(i), sounds[i].clip);
    }
    for (size_t j = 0; j < musics.size(); ++j) {
        engine::AudioSource* source = MakeSource(transform(), "music_" + std::to_string(j), musics[j].clip);
        source->SetLoop(true);
        musics[j].source = source;
    }
}

// The first entry with the key is the one used. With no such entry, or no source yet, nothing
// plays and soundPlays stays as it is.
void AudioManager::PlaySound(MenuSoundIndex index) {
    if (!DataManager::I()->isSoundOn()) return;
    for (MenuSound& s : sounds) {
        if (s.soundIndex != index) continue;
        // One source per key: a second request restarts the sound instead of doubling it.
        if (engine::AudioSource* source = s.source.Get()) {
            source->SetVolume(s.volume);
            source->SetPitch(s.pitch);
            source->Play();
            ++soundPlays;
        }
        return;
    }
}

void AudioManager::PlayMusic(MusicIndex index) {
    if (!DataManager::I()->isMusicOn()) return;
    for (Music& m : musics) {
        if (m.musicIndex != index) continue;
        if (engine::AudioSource* source = m.source.Get()) {
            // Set at each play, so a changed volume or pitch in the entry is heard from the next
            // request on.
            source->SetVolume(m.volume);
            source->SetPitch(m.pitch);
            source->Play();
            // Set only once a source was really started, so StopMusic doesn't aim at a piece that
            // was refused.
            currentMusic = index;
            ++musicPlays;
        }
        return;
    }
}

void AudioManager::StopMusic() {
    for (Music& m : musics) {
        // currentMusic is left as it was after stopping, so a second call just stops the same
        // source again.
        if (m.musicIndex != currentMusic) continue;
        if (engine::AudioSource* source = m.source.Get()) source->Stop();
        return;
    }
}

}  // namespace kestrix
