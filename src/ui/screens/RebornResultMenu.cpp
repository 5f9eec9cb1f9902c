/*
 * Carries the rebirth and leave paths that the result menus share. Two guards cover an opening:
 * leaving_ lets LeaveBattle act once, and the shared flag openingSpent_ tells late callbacks that
 * the opening is used up, so BeginOpening has to run for a new showing to reset both. A rebirth
 * spends the opening and pops the menu before MatchRewards settles it. What follows a video
 * therefore reaches the menu through a weak reference and falls back to the battle itself.
 */
#include "ui/screens/RebornResultMenu.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIImage.h"
#include "battle/InGameManager.h"
#include "modes/MatchRewards.h"
#include "save/DataManager.h"
#include "services/AdsManager.h"
#include "services/TrackingManager.h"
#include "ui/HudStyle.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

namespace result_screens {

void Interstitial(const char* where) {
    TrackingManager::I()->TrackEvent("INTERSTITIAL", "Inter_Where", where);
    AdsManager::I()->ShowInterstitial();
}

void GreyVideoButton(engine::Button* button, bool available) {
    if (button == nullptr) return;
    if (auto* look = button->gameObject()->GetComponent<hud::FocusLook>()) {
        look->restFill = available ? hud::Hex("#2a2833", 0.98f) : hud::Hex("#1b1a20", 0.98f);
        look->restLabel = available ? hud::Hex(hud::kPaper) : hud::Hex("#77737f");
    }
    if (auto* icon = FindNode<engine::UIImage>(button->gameObject(), "VideoIcon")) icon->greyscale = !available;
}

}  // namespace result_screens

// Allocates a fresh flag instead of clearing the old one, so a callback that kept an earlier
// opening's spent flag still reads true.
void RebornResultMenu::BeginOpening() {
    leaving_ = false;
    openingSpent_ = std::make_shared<bool>(false);
}

void RebornResultMenu::OnRebornDiamond() {
    if (leaving_ || !RebornOffered()) return;
    // Checked before the opening is spent: a player with 4 diamonds gets the message and can still
    // use the other buttons.
    if (DataManager::I()->diamond() < kRebornDiamonds) {
        screens::ShowMessage("Don't have enought diamond!!");
        return;
    }
    SpendOpening();
    (void)Pop();
    (void)MatchRewards::RebornWithDiamonds();
}

void RebornResultMenu::OnRebornVideo() {
    if (leaving_ || !RebornOffered()) return;
    if (!MatchRewards::CanOfferVideo()) {
        screens::ShowMessage(screens::kAdsNotAvailable);
        return;
    }
    SpendOpening();  // the other buttons are gone with the menu
    engine::Ref<RebornResultMenu> self(this);
    auto once = std::make_shared<bool>(false);
    // Read before the pop, because the callback may run when this menu no longer exists to be
    // asked.
    const char* loss = LossInterstitial();
    (void)Pop();
    AdsManager::I()->ShowVideo([self, once, loss](AdsVideoEndError end) {
        // The opening is already spent by now, so openingSpent_ can't tell a first call from a
        // repeat; this flag of its own does.
        if (*once) return;
        *once = true;
        if (MatchRewards::RebornVideoEnded(end) != MatchRewards::RebornOutcome::Left) return;
        // Not watched: as the main-menu button (RebornVideoEnded has recorded the result already).
        if (RebornResultMenu* menu = self.Get()) {
            // SpendOpening leaves leaving_ alone, which is why LeaveBattle still goes through here
            // after the opening was spent.
            menu->LeaveBattle();
        } else if (InGameManager* battle = InGameManager::Peek()) {
            battle->ChangeScene();
        }
        result_screens::Interstitial(loss);
    });
}

void RebornResultMenu::LeaveBattle() {
    if (leaving_) return;
    leaving_ = true;
    if (InGameManager* battle = InGameManager::Peek()) {
        battle->ChangeScene();
    } else {
        LeaveBattleForMenus();  // shown without a battle under it: still back to the menu scene
    }
}

}  // namespace kestrix
