#pragma once

#include <string>

#include "modes/GameConfig.h"

namespace kestrix {

/// What the mode menu shows for its current choice.
struct ModeMenuView {
    std::string modeName;    ///< "{name} MODE", in the tower followed by " - STAGE {n}"
    std::string rule;        ///< the mode record's rule text
    std::string difficulty;  ///< "DIFFICULTY: {name}"
    bool showDifficultyButton = true;
    bool showTopTowerText = false;
    bool showZeni = false, showDiamond = false, showFighter = false;
    std::string zeniText, diamondText;
    std::string fighterAvatar;  ///< the avatar image of a fighter reward
};

/// The mode menu's choice and its rules, apart from its view: mode buttons, difficulty cycling, the
/// difficulties remembered for versus and arcade during the run, the reward preview and where
/// Continue leads.
class ModeMenuState {
public:
    enum class Next { SelectFighter, TournamentMenu, TowerMenu, AskResetTournament };

    GameMode mCurrentGameMode = GameMode::VERSUS;
    GameDifficult mCurrentDifficult = GameDifficult::EASY;
    GameDifficult mVersusDifficult = GameDifficult::EASY;
    GameDifficult mArcadeDifficult = GameDifficult::EASY;

    /// A mode button: a running tournament brings its difficulty, versus and arcade their remembered one;
    /// the tower marks its badge seen (saved).
    void SelectMode(GameMode mode);
    /// EASY -> MEDIUM -> HARD -> HELL -> EASY, stored in the progress record and saved.
    void CycleDifficulty();
    /// The texts and panels for the current choice; remembers the difficulty of versus and arcade.
    ModeMenuView Refresh();
    /// The tower's "new" badge: shown while the tower is at stage 0 and the badge was never seen.
    [[nodiscard]] bool ShowTowerBadge() const;
    /// Continue: the game flow takes the mode and difficulty (training plays MEDIUM) and the menu to open
    /// next is named; a running tournament at another difficulty asks first (Surrender on yes).
    Next Continue();
};

}  // namespace kestrix
