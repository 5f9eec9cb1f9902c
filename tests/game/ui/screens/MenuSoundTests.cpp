/*
 * Presses menu buttons by name and checks which interface sound each press asks for. SoundOf
 * compares the MenuSounds counters before and after the press, so it sees the request and not the
 * playback. The last test sets these requests against the AudioManager's count of sounds played,
 * with sound off and then on.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "save/DataManager.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/MenuSounds.h"

namespace kestrix::test {
namespace {

class MenuSoundTest : public ScreenFixture {
protected:
    // The one interface sound pressing `button` on the top screen asked for (None when none, or more than one).
    MenuSoundIndex SoundOf(const std::string& button) {
        // One counter for each index from 0 to 7; a sound with a higher index would raise the
        // total but come back as None.
        std::array<int, 8> before{};
        for (int i = 0; i < 8; ++i)
            before[static_cast<size_t>(i)] = MenuSounds::I()->Count(static_cast<MenuSoundIndex>(i));
        const int total = MenuSounds::I()->Total();
        EXPECT_TRUE(Press(button)) << button;
        // The total must rise by exactly one. Going from 4 to 6 means two requests and gives None,
        // so a doubled sound fails the caller's check.
        if (MenuSounds::I()->Total() != total + 1) return MenuSoundIndex::None;
        for (int i = 0; i < 8; ++i)
            if (MenuSounds::I()->Count(static_cast<MenuSoundIndex>(i)) != before[static_cast<size_t>(i)])
                return static_cast<MenuSoundIndex>(i);
        return MenuSoundIndex::None;
    }
    void Open(const char* menu) {
        ASSERT_NE(CanvasManager::Push(menu), nullptr) << menu;
        Settle();
    }
};

TEST_F(MenuSoundTest, TheModeMenuChoosesItsModesAndDifficultyGoesBackAndClicksOn) {
    Open("SelectModeMenu");
    for (const char* mode : {"ArcadeButton", "VersusButton", "SurvivalButton", "TrainingButton"})
        EXPECT_EQ(SoundOf(mode), MenuSoundIndex::CHOOSE) << mode;
    // Arcade was pressed first in the loop; pressing it again after the other modes must still ask
    // for the same sound.
    EXPECT_EQ(SoundOf("ArcadeButton"), MenuSoundIndex::CHOOSE);
    EXPECT_EQ(SoundOf("DifficultyButton"), MenuSoundIndex::CHOOSE);
    EXPECT_EQ(SoundOf("BackButton"), MenuSoundIndex::BACK);
    Settle();
    // Back has left the menu, so it is opened again before ContinueButton can be pressed.
    Open("SelectModeMenu");
    EXPECT_EQ(SoundOf("ContinueButton"), MenuSoundIndex::CLICK);
}

TEST_F(MenuSoundTest, TheFighterMenuAndTheCollectionGoBackTheMainMenuClicks) {
    for (const char* menu : {"SelectFighterMenu", "CollectionMenu"}) {
        Open(menu);
        EXPECT_EQ(SoundOf("BackButton"), MenuSoundIndex::BACK) << menu;
        Settle();
    }
    Open("MainMenu");
    EXPECT_EQ(SoundOf("StartGameButton"), MenuSoundIndex::CLICK);
}

TEST_F(MenuSoundTest, WithSoundSwitchedOffTheButtonsStillAskButNothingPlays) {
    (void)AudioManager::I();  // its sources come with its first frame
    Step();
    DataManager::I()->SetSoundOn(false);
    Open("SelectModeMenu");
    // Read once the menu is open and settled, so sounds played while opening it are not counted.
    const int plays = AudioManager::I()->soundPlays;
    EXPECT_EQ(SoundOf("ArcadeButton"), MenuSoundIndex::CHOOSE);
    EXPECT_EQ(AudioManager::I()->soundPlays, plays);
    // Switched back on with the menu still open: the next press must play at once, and exactly one
    // sound.
    DataManager::I()->SetSoundOn(true);
    EXPECT_EQ(SoundOf("VersusButton"), MenuSoundIndex::CHOOSE);
    EXPECT_EQ(AudioManager::I()->soundPlays, plays + 1);
}

}  // namespace
}  // namespace kestrix::test
