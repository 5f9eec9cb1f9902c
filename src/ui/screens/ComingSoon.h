#pragma once

#include <any>

#include "ui/menus/BaseUIMenu.h"

namespace kestrix {

/// The screen of a menu that is not built yet: its title, "COMING SOON" and one button ("BackButton")
/// back to where the player came from. The result placeholders keep a fight's flow whole: their
/// button settles the match as the result screen would (the tournament loss into the bracket, the
/// tower stage's reward claimed) and leaves the battle. The tournament's may offer "FightButton",
/// which plays the bracket's current match.
class ComingSoonMenu : public BaseUIMenu {
public:
    void Init(const std::any& initParams) override;
    void Preload() override;

    /// The back button: result screens settle and leave the battle; others go back a menu (to the
    /// main menu when nothing is under them). Behind the navigation overlay; a second press while
    /// it shows does nothing.
    void OnBackButton();
    /// The tournament's FIGHT: the player's bracket fighter plays the current match.
    void OnFightButton();

    /// Whether the tower screen was opened for a won stage (its parameter, else the battle's result).
    [[nodiscard]] bool towerWon() const { return towerWon_; }

private:
    void Settle();
    [[nodiscard]] bool IsResultScreen() const;
    bool towerWon_ = false;
    bool settled_ = false;
};

/// Registers ComingSoonMenu for the menus that have no screen of their own yet; a screen's class
/// registered afterwards under the same identifier replaces it.
void RegisterComingSoonScreens();

}  // namespace kestrix
