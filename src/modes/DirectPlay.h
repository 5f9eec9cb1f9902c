#pragma once

#include <string>

#include "battle/BattleRun.h"

namespace kestrix {

/// How the command line stands in for the mode menus.
struct DirectPlayChoices {
    bool difficultyGiven = false;  ///< --difficulty was named: it is the mode menu's choice
    bool inMemory = false;         ///< --no-save: any tower stage may be fought
};

/// What the mode menus settle before a battle entered from the command line, into `setup`:
/// a tournament plays the current match of the saved bracket (a finished one is first claimed or
/// quit, one at another named difficulty given up, a new one joined with the chosen fighter); the
/// tower plays its saved stage, or the one named when the tower's rules let it be fought.
/// False with a one-line reason when the match cannot be played.
bool EnterModeDirectly(BattleSetup& setup, const DirectPlayChoices& choices, std::string& error);

}  // namespace kestrix
