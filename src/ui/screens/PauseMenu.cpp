/*
 * Freezes the battle while the pause menu is up and lifts the freeze on the way out. Init sets
 * holding_, pauses the battle and requests a time scale of 0. OnResume and OnExit both test and
 * clear holding_ first, so whichever runs first does the release and a second call does nothing.
 * Since Init runs again when the settings close, its steps have to bear repeating.
 */
#include "ui/screens/PauseMenu.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/EventSystem.h"
#include "battle/InGameManager.h"
#include "modes/GameManager.h"
#include "modes/MatchRewards.h"
#include "services/AdsManager.h"
#include "services/SceneSetup.h"
#include "services/TrackingManager.h"
#include "ui/PauseOverlay.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/UILayout.h"

namespace kestrix {

namespace {

void NoteToggled() {
    if (PauseOverlay* overlay = PauseOverlay::I()) overlay->NoteToggled();
}

}  // namespace

// Searches the Menu layer's open stack and returns the first pause menu that still holds the
// fight. The size check keeps the index valid when the layer has no stack yet, and the cast gives
// null for other kinds of menu, which are skipped.
PauseMenu* PauseMenu::Holding() {
    CanvasManager* canvas = CanvasManager::Peek();
    const auto layer = static_cast<size_t>(eUILayer::Menu);
    if (canvas == nullptr || canvas->OpenedUIStack.size() <= layer) return nullptr;
    for (const auto& open : canvas->OpenedUIStack[layer]) {
        auto* menu = dynamic_cast<PauseMenu*>(open.Get());
        if (menu != nullptr && menu->holding_) return menu;
    }
    return nullptr;
}

bool PauseMenu::Available() {
    engine::World* w = engine::World::Current();
    return w != nullptr && CanvasManager::Peek() != nullptr;
}

void PauseMenu::Preload() {
    engine::GameObject* root = gameObject();
    HelpButton = FindNode<engine::Button>(root, "HelpButton");
    ExitButton = FindNode<engine::Button>(root, "ExitButton");
    ResumeButton = FindNode<engine::Button>(root, "ResumeButton");
    HomeButton = FindNode<engine::Button>(root, "HomeButton");
    SettingButton = FindNode<engine::Button>(root, "SettingButton");
    CloseButton = FindNode<engine::Button>(root, "CloseButton");
    BindButton(root, "ResumeButton", [this] { OnResume(); });
    BindButton(root, "CloseButton", [this] { OnResume(); });
    BindButton(
        root, "ExitButton", [this] { OnExit(); }, MenuSoundIndex::BACK);
    BindButton(root, "HelpButton", [this] { OnHelp(); });
    BindButton(root, "SettingButton", [this] { OnSetting(); });
}

void PauseMenu::Init(const std::any& /*initParams*/) {
    // Also when the settings above it close: the fight stays frozen.
    holding_ = true;
    NoteToggled();
    if (InGameManager* battle = InGameManager::Peek()) battle->OnPause();
    // Filed under the Pause owner, so both ways out must release that same owner or the world
    // would stay stopped.
    engine::Time::RequestScale(engine::TimeScaleOwner::Pause, 0.0f);
    const bool tournament = GameManager::I()->gameMode == GameMode::TOURNAMENT;
    SetNodeText(gameObject(), "ExitButton", tournament ? "QUIT TOURNAMENT" : "EXIT");
    if (engine::Button* home = HomeButton.Get()) home->gameObject()->SetActive(false);
    AdsManager::I()->ShowBanner();
    if (engine::Button* resume = ResumeButton.Get()) engine::EventSystem::Current()->SetSelected(resume->gameObject());
    // The pad's B and Android's back resume, as Close does.
    engine::Ref<PauseMenu> self(this);
    // The handler captures a Ref and tests it, so a back press after the menu is gone does
    // nothing. Both ways out remove the handler by the same game object.
    engine::EventSystem::Current()->PushBackHandler(gameObject(), [self] {
        if (PauseMenu* menu = self.Get()) menu->OnResume();
    });
}

void PauseMenu::OnResume() {
    // Guards against a second press, or Back after Close, popping another menu.
    if (!holding_) return;
    holding_ = false;
    NoteToggled();
    engine::Time::ReleaseScale(engine::TimeScaleOwner::Pause);
    if (InGameManager* battle = InGameManager::Peek()) battle->OnResume();
    engine::EventSystem::Current()->RemoveBackHandler(gameObject());
    (void)Pop();
    AdsManager::I()->HideBanner();
}

// Unlike OnResume, this releases the time scale without calling the battle's OnResume, because the
// fight is being left and not continued.
void PauseMenu::OnExit() {
    if (!holding_) return;
    holding_ = false;
    NoteToggled();
    engine::Time::ReleaseScale(engine::TimeScaleOwner::Pause);
    engine::EventSystem::Current()->RemoveBackHandler(gameObject());
    // A tournament match left from here is lost, once; any other run goes back to its menu.
    MatchRewards::LeaveFromPause();
    TrackingManager::I()->TrackEvent("INTERSTITIAL", "Inter_Where", "Exit_Game");
    AdsManager::I()->ShowInterstitial();
    // Clears the whole Menu layer, not only this menu, before the scene changes.
    CanvasManager::PopAllLayer(eUILayer::Menu);
    GlobalGUI* global = GlobalGUI::Peek();
    if (LoadMainMenu* loading = global != nullptr ? global->loadMainMenu.Get() : nullptr) {
        // The loading overlay leads to the main scene when there is one; without it the battle
        // changes the scene itself.
        loading->ShowBackground(SceneIndex::MainScene);
    } else if (InGameManager* battle = InGameManager::Peek()) {
        battle->ChangeScene();
    }
}

// Neither help nor settings touches holding_ or the time request, so the fight stays frozen
// beneath them.
void PauseMenu::OnHelp() { DialogManager::Show(DialogIndex::HelpDialog); }

void PauseMenu::OnSetting() { CanvasManager::Push("SettingMenu"); }

}  // namespace kestrix
