#pragma once

#include <memory>

#include "ui/menus/BaseUIMenu.h"

namespace kestrix::engine {
class Button;
}  // namespace kestrix::engine

namespace kestrix {

/// What the result menus of every mode share: leaving the battle once per opening, and the
/// rebirths (five diamonds or a watched video) that put the player back into the fight. What they
/// pay goes through MatchRewards, so a button pressed twice or a video called back twice pays once.
class RebornResultMenu : public BaseUIMenu {
public:
    static constexpr int kRebornDiamonds = 5;

    void OnRebornDiamond();
    void OnRebornVideo();

protected:
    /// Whether this opening offers a rebirth at all (a won tower stage does not).
    [[nodiscard]] virtual bool RebornOffered() const { return true; }
    /// Where the interstitial shown on leaving after a loss is tracked ("Lose_Battle", "Lose_Tour").
    [[nodiscard]] virtual const char* LossInterstitial() const { return "Lose_Battle"; }

    /// Starts a new opening: callbacks of an earlier one find theirs spent.
    void BeginOpening();
    /// Marks this opening's buttons used.
    void SpendOpening() {
        if (openingSpent_) *openingSpent_ = true;
    }
    /// Leaves the battle for the menus, once per opening (also when no battle is under the menu).
    void LeaveBattle();

    bool leaving_ = false;
    /// Set for each opening: a video callback from an earlier opening (or a second call of the
    /// same one) finds it spent.
    std::shared_ptr<bool> openingSpent_;
};

namespace result_screens {
/// Tracks where an interstitial is shown and shows it.
void Interstitial(const char* where);
/// Grey while no rewarded video can be shown (still pressable: it then says so).
void GreyVideoButton(engine::Button* button, bool available);
}  // namespace result_screens

}  // namespace kestrix
