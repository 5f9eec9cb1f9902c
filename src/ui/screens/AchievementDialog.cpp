/*
 * Shows the number of watched videos against a fixed goal, as text and as a bar. Awake finds the
 * nodes and must run before Setup, which skips those not found.
 */
#include "ui/screens/AchievementDialog.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "save/DataManager.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

void AchievementDialog::Awake() {
    BaseDialog::Awake();
    engine::GameObject* root = gameObject();
    CurrentAdsWatched = FindNode<engine::Text>(root, "CurrentAdsWatched");
    ProgressBar = FindNode<engine::UIImage>(root, "ProgressBar");
    // Setup drives the bar by its fill amount, so the image has to be of the filled type.
    if (engine::UIImage* bar = ProgressBar.Get()) bar->type = engine::ImageType::Filled;
    BindButton(
        root, "OkButton", [this] { OnBack(); }, MenuSoundIndex::None);
    screens::MakeNavigable(
        root, FindNode(root, "OkButton"), [this] { OnBack(); }, true);
}

int AchievementDialog::Shown(int watched) { return std::clamp(watched, 0, kGoal); }

void AchievementDialog::Setup(const DialogParams* /*dialogParams*/) {
    // A stored 12 gives "12/30" and a fill of 0.4; 45 gives "30/30" and a full bar.
    const int shown = Shown(DataManager::I()->saveData.totalAdsWatched);
    if (engine::Text* t = CurrentAdsWatched.Get()) t->SetText(std::to_string(shown) + "/" + std::to_string(kGoal));
    // The cast keeps this from being an integer division, which would give 0 below the goal.
    if (engine::UIImage* bar = ProgressBar.Get()) bar->SetFillAmount(static_cast<float>(shown) / kGoal);
}

}  // namespace kestrix
