/*
 * Lets the player pick boosters before a match and hands the picks over when play starts. Awake
 * finds the widgets and binds the buttons, Setup clears the picks, and OnBooster marks one as
 * picked, at once if it is in stock or after a rewarded video if not. The picks live in mUsed,
 * which Refresh turns into texts and images, so a change to mUsed must be followed by Refresh.
 * OnNext applies the picks and starts the match.
 */
#include "ui/screens/BoosterDialog.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "modes/GameConfig.h"
#include "modes/GameManager.h"
#include "save/DataManager.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/RosterRules.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

void BoosterDialog::Awake() {
    BaseDialog::Awake();
    engine::GameObject* root = gameObject();
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        const auto at = static_cast<size_t>(i);
        BoosterRemainText[at] = FindNode<engine::Text>(root, "BoosterRemainText" + n);
        BoosterImage[at] = FindNode<engine::UIImage>(root, "BoosterImage" + n);
        if (engine::GameObject* button = FindNode(root, "BoosterButton" + n)) {
            BoosterUseText[at] = button->GetComponentInChildren<engine::Text>(true);
        }
        BindButton(
            root, "BoosterButton" + n, [this, i] { OnBooster(i); }, MenuSoundIndex::CLICK);
    }
    // Bound without a sound because OnNext plays the click itself.
    BindButton(
        root, "NextButton", [this] { OnNext(); }, MenuSoundIndex::None);
    BindButton(
        root, "BackButton", [this] { OnBack(); }, MenuSoundIndex::None);
    screens::MakeNavigable(
        root, FindNode(root, "NextButton"), [this] { OnBack(); }, true);
}

void BoosterDialog::Setup(const DialogParams* /*dialogParams*/) {
    mUsed = {false, false, false};
    Refresh();
}

void BoosterDialog::Refresh() {
    for (int i = 0; i < 3; ++i) {
        const auto at = static_cast<size_t>(i);
        if (engine::Text* t = BoosterRemainText[at].Get())
            t->SetText("Remain: " + std::to_string(RosterRules::BoosterStock(i)));
        if (engine::Text* t = BoosterUseText[at].Get()) {
            const std::string use = RosterRules::BoosterUseText(i, mUsed[at]);
            t->SetText(use);
            // A two-line text gets the smaller font, 22 instead of 30.
            t->SetFontSize(use.find('\n') != std::string::npos ? 22 : 30);
        }
        if (engine::UIImage* img = BoosterImage[at].Get()) {
            img->greyscale = !mUsed[at];
            img->color.a = mUsed[at] ? 1.0f : 0.45f;
        }
    }
}

void BoosterDialog::OnBooster(int booster) {
    const auto at = static_cast<size_t>(booster);
    // The range test has to come before mUsed[at], which would otherwise be read out of bounds. A
    // picked booster stays picked; pressing it again does nothing.
    if (booster < 0 || booster > 2 || mUsed[at]) return;
    if (RosterRules::BoosterStock(booster) > 0) {
        // Only the flag changes here; the pick takes effect when OnNext passes mUsed to
        // ApplyBoosters.
        mUsed[at] = true;
        Refresh();
        return;
    }
    screens::AskOption(RosterRules::BoosterVideoQuestion(booster), "Watch", "No", [this, booster] {
        const bool underLimit = DataManager::I()->saveData.rewardVideoView < GameConfig::MAX_VIEW_ADS_REWARD;
        if (!underLimit) {
            screens::ShowMessage(screens::kAdsNotAvailable);
            return;
        }
        (void)screens::PlayVideo([this, booster](AdsVideoEndError end) {
            if (!RosterRules::BoosterVideoEnded(booster, end, GameManager::I()->gameMode)) return;
            mUsed[static_cast<size_t>(booster)] = true;
            Refresh();
        });
    });
}

void BoosterDialog::OnNext() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    // Applied before OnPlay, so that the boosters are in place when the match starts.
    RosterRules::ApplyBoosters(mUsed, GameManager::I()->gameMode);
    GameManager::I()->OnPlay();
    DialogManager::Hide(this);
}

}  // namespace kestrix
