/*
 * Checks menu sounds and music on the audio manager, then music and fighter sounds in a running
 * battle. The manager creates its sources from its entry lists on the first frame, so tests either
 * change the lists before that frame or begin with Started. Play requests look up the entry by
 * key, ask the sound or music switch and count what really started. The tests read those counters
 * and the sources' playing state, and one battle test measures the mixed output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Services.h"
#include "game/battle/BattleFixture.h"
#include "fighters/AudioHandle.h"
#include "save/DataManager.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

using namespace kestrix;

namespace {

class AudioManagerTest : public test::WorldFixture {
protected:
    void SetUp() override {
        // The audio mode is set before the base fixture builds the world, so that no test here
        // depends on a sound device.
        engine::AudioSystem::SetMode(engine::AudioMode::Disabled);
        WorldFixture::SetUp();
        engine::Services::Configure(dir.Path(), 1);
    }
    /// A manager with the shipped entries, past its first frame.
    AudioManager* Started() {
        AudioManager* m = AudioManager::I();
        Step(1);
        return m;
    }
    static engine::AudioSource* SoundSource(AudioManager* m, MenuSoundIndex key) {
        // Searches by key because the position in the list need not match the key's value. The
        // result is null for a key without an entry, or before the first frame has made the
        // sources.
        for (auto& s : m->sounds) {
            if (s.soundIndex == key) return s.source.Get();
        }
        return nullptr;
    }
    static engine::AudioSource* MusicSource(AudioManager* m, MusicIndex key) {
        for (auto& s : m->musics) {
            if (s.musicIndex == key) return s.source.Get();
        }
        return nullptr;
    }
    test::TempDir dir;
};

TEST_F(AudioManagerTest, FirstFrameMakesOneNamedSourcePerEntryAndMusicLoops) {
    AudioManager* m = AudioManager::I();
    m->PlaySound(MenuSoundIndex::CLICK);  // before the first frame: nothing to play on
    // The counter shows that an early request is dropped, not kept for the first frame.
    EXPECT_EQ(m->soundPlays, 0);
    Step(1);
    const auto& kids = m->transform()->children();
    // Sounds come first among the children and music follows, so the first music source sits at
    // the index equal to the number of sounds.
    ASSERT_EQ(kids.size(), m->sounds.size() + m->musics.size());
    EXPECT_EQ(kids[0]->gameObject()->name(), "sound_0");
    EXPECT_EQ(kids[m->sounds.size()]->gameObject()->name(), "music_0");
    for (auto& s : m->sounds) {
        ASSERT_NE(s.source.Get(), nullptr);
        EXPECT_NE(s.source->clip(), nullptr) << "no clip for sound " << static_cast<int>(s.soundIndex);
        EXPECT_FALSE(s.source->loop());
    }
    for (auto& mu : m->musics) {
        ASSERT_NE(mu.source.Get(), nullptr);
        EXPECT_NE(mu.source->clip(), nullptr);
        EXPECT_TRUE(mu.source->loop());
    }
    EXPECT_NE(MusicSource(m, MusicIndex::BATTLE), nullptr);
}

TEST_F(AudioManagerTest, SoundSwitchIsReadAtEachRequest) {
    AudioManager* m = Started();
    // The switch is flipped between two identical requests with no frame in between, so the
    // manager can't be working from a value it read earlier.
    DataManager::I()->SetSoundOn(false);
    m->PlaySound(MenuSoundIndex::CLICK);
    EXPECT_FALSE(SoundSource(m, MenuSoundIndex::CLICK)->isPlaying());
    EXPECT_EQ(m->soundPlays, 0);
    DataManager::I()->SetSoundOn(true);
    m->PlaySound(MenuSoundIndex::CLICK);
    EXPECT_TRUE(SoundSource(m, MenuSoundIndex::CLICK)->isPlaying());
    EXPECT_EQ(m->soundPlays, 1);
}

TEST_F(AudioManagerTest, SameKeyRestartsOnItsOneSourceOtherKeysPlayAlong) {
    AudioManager* m = Started();
    // Changed after the sources were made, so the new values can only reach the source if
    // PlaySound copies them. Index 3 relies on the order of the shipped entries.
    m->sounds[3].volume = 0.4f;  // KO's entry: volume and pitch are applied at each play
    m->sounds[3].pitch = 1.5f;
    m->PlaySound(MenuSoundIndex::KO);
    Step(15);
    engine::AudioSource* ko = SoundSource(m, MenuSoundIndex::KO);
    ASSERT_TRUE(ko->isPlaying());
    // The position is beyond 0.5 here and must be below 0.05 after the second request, which tells
    // a restart from a request that was ignored.
    EXPECT_GT(ko->time(), 0.5f);
    EXPECT_FLOAT_EQ(ko->volume(), 0.4f);
    EXPECT_FLOAT_EQ(ko->pitch(), 1.5f);
    // Remembered to show that neither the repeat nor the second key adds a source.
    size_t sources = m->transform()->children().size();
    m->PlaySound(MenuSoundIndex::KO);
    EXPECT_LT(ko->time(), 0.05f);  // from the start again
    m->PlaySound(MenuSoundIndex::READY);
    Step(1);
    EXPECT_TRUE(ko->isPlaying());
    EXPECT_TRUE(SoundSource(m, MenuSoundIndex::READY)->isPlaying());
    EXPECT_EQ(m->transform()->children().size(), sources);
}

TEST_F(AudioManagerTest, KeysWithoutAnEntryAreIgnored) {
    AudioManager* m = AudioManager::I();
    // The lists are replaced before the first frame, because sources are made from them then.
    m->sounds = {MenuSound{MenuSoundIndex::CLICK, "Sounds/Menu/click"}};
    m->musics = {Music{MusicIndex::BATTLE, "Music/battle"}};
    Step(1);
    m->PlayMusic(MusicIndex::MAIN);
    m->PlaySound(MenuSoundIndex::KO);
    m->PlaySound(MenuSoundIndex::None);
    // Requests for unknown keys leave both counters and the current piece untouched.
    EXPECT_EQ(m->musicPlays, 0);
    EXPECT_EQ(m->soundPlays, 0);
    EXPECT_EQ(m->currentMusic, MusicIndex::None);
    EXPECT_FALSE(m->musics[0].source->isPlaying());
    m->PlayMusic(MusicIndex::BATTLE);
    EXPECT_EQ(m->currentMusic, MusicIndex::BATTLE);
    EXPECT_TRUE(m->musics[0].source->isPlaying());
}

TEST_F(AudioManagerTest, StopMusicStopsThePieceLastStartedWhateverTheSwitch) {
    AudioManager* m = Started();
    m->PlayMusic(MusicIndex::MAIN);
    m->PlayMusic(MusicIndex::BATTLE);
    // A second piece does not stop the first.
    EXPECT_TRUE(MusicSource(m, MusicIndex::MAIN)->isPlaying());
    DataManager::I()->SetMusicOn(false);
    // BATTLE was started last, so it is the piece that stops while MAIN plays on. The switch was
    // turned off first to show that stopping does not depend on it.
    m->StopMusic();
    EXPECT_FALSE(MusicSource(m, MusicIndex::BATTLE)->isPlaying());
    EXPECT_TRUE(MusicSource(m, MusicIndex::MAIN)->isPlaying());
    m->PlayMusic(MusicIndex::MAIN);  // switched off: no restart
    // The two starts at the top count; the refused one does not.
    EXPECT_EQ(m->musicPlays, 2);
}

class BattleMusicTest : public test::BattleFixture {
protected:
    void SetUp() override {
        engine::AudioSystem::SetMode(engine::AudioMode::Disabled);
        BattleFixture::SetUp();
    }
    // Gives false while there is no manager, no battle entry or no source yet, so it can be asked
    // at any point of a battle.
    static bool BattleMusicPlaying() {
        AudioManager* m = AudioManager::Peek();
        if (m == nullptr) return false;
        for (auto& mu : m->musics) {
            if (mu.musicIndex == MusicIndex::BATTLE) return mu.source && mu.source->isPlaying();
        }
        return false;
    }
};

// The music switch is read when a piece is requested, so turning it off does not silence what is
// already playing. It takes effect at the next request, here in the second battle's opening.
TEST_F(BattleMusicTest, MusicOffDuringAFightLeavesItPlayingAndTheNextFightIsQuiet) {
    BattleSetup setup;
    setup.mode = GameMode::VERSUS;
    StartBattle(setup);
    EXPECT_FALSE(BattleMusicPlaying());
    Step(27);  // 0.9 s: the opening has asked for the battle music
    EXPECT_TRUE(BattleMusicPlaying());
    EXPECT_EQ(AudioManager::Peek()->currentMusic, MusicIndex::BATTLE);
    DataManager::I()->SetMusicOn(false);
    Step(60);
    EXPECT_TRUE(BattleMusicPlaying());

    StartBattle(setup);
    ASSERT_TRUE(RunOpening());
    EXPECT_FALSE(BattleMusicPlaying());
    // The first battle had already started a piece, so a count of 0 belongs to a new manager made
    // for the second battle.
    EXPECT_EQ(AudioManager::Peek()->musicPlays, 0);
}

// Loopback mixes exactly what a sound card would get: with the music and the
// interface quiet, what reaches the mix in the fight is the fighters' own sounds.
TEST_F(BattleMusicTest, FightersSoundsReachTheMix) {
    // The mode has to change before the battle starts, since the fixture's setup turned audio off.
    // The backend is checked afterwards because the peak below is measured on the loopback mix.
    engine::AudioSystem::SetMode(engine::AudioMode::Loopback);
    DataManager::I()->SetMusicOn(false);
    BattleSetup setup;
    setup.mode = GameMode::VERSUS;
    StartBattle(setup);
    ASSERT_EQ(engine::AudioSystem::Get().backend(), engine::AudioBackend::Loopback);
    auto interfaceQuiet = [] {
        for (auto& s : AudioManager::Peek()->sounds) {
            if (s.source && s.source->isPlaying()) return false;
        }
        return true;
    };
    // Adds up the plays of both fighters, skipping a missing fighter or one without an audio
    // handle.
    auto fighterPlays = [this] {
        int n = 0;
        for (BaseCharacter* f : {P1(), P2()}) {
            if (f != nullptr && f->audioHandle) n += f->audioHandle->playCount;
        }
        return n;
    };
    float peak = 0.0f;
    bool heard = StepUntil(
        [&] {
            // Frames with an interface sound, or before a fighter has played anything, are left
            // out of the peak, so the level that passes can't come from a menu sound.
            if (!interfaceQuiet() || fighterPlays() == 0) return false;
            peak = std::max(peak, engine::AudioSystem::Get().lastPeak());
            return peak > 0.01f;
        },
        900);
    // The mode is shared by the whole process, so it is put back before the result is checked.
    engine::AudioSystem::SetMode(engine::AudioMode::Disabled);
    EXPECT_TRUE(heard) << "fighter sounds played " << fighterPlays() << ", loudest frame " << peak;
}

}  // namespace
