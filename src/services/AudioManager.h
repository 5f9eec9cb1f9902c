#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Singleton.h"

namespace kestrix::engine {
class AudioSource;
}

namespace kestrix {

/// Key of an interface sound.
enum class MenuSoundIndex : int32_t {
    None = -1,
    BACK = 0,
    FIGHT = 1,
    READY = 2,
    KO = 3,
    CLICK = 4,
    CHOOSE = 5,
    YOU_WIN = 6,
    YOU_LOSE = 7,
};

/// Key of a music piece. The game asks only for BATTLE; the others name slots the list may fill.
enum class MusicIndex : int32_t {
    None = -1,
    MAIN = 0,
    ARCADE = 1,
    VERUS = 2,
    PREPARE = 3,
    BATTLE = 4,
};

/// One interface sound: its clip (a resource path) and the volume and pitch of every play.
struct MenuSound {
    MenuSoundIndex soundIndex = MenuSoundIndex::None;
    std::string clip;
    float volume = 0.7f;
    float pitch = 1.0f;
    engine::Ref<engine::AudioSource> source;  ///< made on the manager's first frame
};

/// One music piece; its source always loops.
struct Music {
    MusicIndex musicIndex = MusicIndex::None;
    std::string clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    engine::Ref<engine::AudioSource> source;
};

/// Interface sounds and background music, one source per entry, made on the
/// manager's first frame. The player's sound and music switches are read at
/// each request: switching music off leaves a playing piece alone, and the
/// next request plays nothing. Fighter and effect sounds are not its business.
/// Each scene that makes sounds holds one (the battle scene builds its own; I()
/// makes one elsewhere), so a scene change ends the music it started: nothing
/// else stops it, and a fight begun with music off stays quiet.
class AudioManager : public engine::SingletonMono<AudioManager> {
public:
    std::vector<MenuSound> sounds;
    std::vector<Music> musics;
    MusicIndex currentMusic = MusicIndex::None;

    /// The game's own entries (interface sounds, battle and menu music) when none were given.
    void Awake() override;
    /// Makes the sources: "sound_<i>" and "music_<j>" under the manager.
    void Start() override;
    void OnDestroy() override;

    void PlaySound(MenuSoundIndex index);
    void PlayMusic(MusicIndex index);
    /// Stops the piece last started (the music switch is not looked at).
    void StopMusic();

    /// The entry lists of the shipped game.
    [[nodiscard]] static std::vector<MenuSound> DefaultSounds();
    [[nodiscard]] static std::vector<Music> DefaultMusics();

    /// Plays that found an entry and a source (tests; headless runs can't hear).
    int soundPlays = 0;
    int musicPlays = 0;

private:
    bool started_ = false;
    int eventToken_ = 0;
};

}  // namespace kestrix
