/*
 * Drives the mode menu by passing clicks to a ModeMenuState and drawing what that state reports.
 * Preload binds the buttons; mode and difficulty clicks change the state and then call Refresh,
 * which copies a fresh ModeMenuView into the labels, reward panels and button tints. Continue asks
 * the state for the next step and turns the answer into a navigation or a question. The selection
 * lives in the state and not in the widgets, so a redraw starts from it.
 */
#include "ui/screens/SelectModeMenu.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIImage.h"
#include "modes/TournamentManager.h"
#include "modes/TowerManager.h"
#include "save/DataManager.h"
#include "ui/DeferredImage.h"
#include "ui/HudStyle.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

namespace {

// Mode buttons by GameMode value.
constexpr const char* kModeButtons[] = {"ArcadeButton",   "VersusButton",     "SurvivalButton",
                                        "TrainingButton", "TournamentButton", "TowerButton"};

// A name that isn't in the layout is skipped silently.
void SetActive(engine::GameObject* root, const char* name, bool on) {
    if (engine::GameObject* go = FindNode(root, name)) go->SetActive(on);
}

}  // namespace

void SelectModeMenu::Preload() {
    engine::GameObject* root = gameObject();
    // The index doubles as the GameMode value and as the slot in modeButtons_, so kModeButtons has
    // to follow the enum's order: index 4 finds "TournamentButton" and its click selects GameMode
    // 4. A new mode needs the array size, this bound and the loop in Refresh() changed together.
    for (int m = 0; m < 6; ++m) {
        modeButtons_[static_cast<size_t>(m)] = FindNode<engine::Button>(root, kModeButtons[m]);
        BindButton(
            root, kModeButtons[m], [this, m] { OnModeButton(static_cast<GameMode>(m)); }, MenuSoundIndex::CHOOSE);
    }
    BindButton(
        root, "DifficultyButton", [this] { OnDifficultyButton(); }, MenuSoundIndex::CHOOSE);
    BindButton(root, "ContinueButton", [this] { OnContinue(); });
    BindButton(
        root, "BackButton", [this] { GoBack(); }, MenuSoundIndex::BACK);
    if (engine::GameObject* fighter = FindNode(root, "FighterReward")) {
        auto* avatar = fighter->AddComponent<DeferredImage>();
        avatar->preserveAspect = true;
    }
    // The Back key doesn't go through the bound BackButton, so this handler plays the sound
    // itself.
    screens::MakeNavigable(root, FindNode(root, "ContinueButton"), [this] {
        MenuSounds::Play(MenuSoundIndex::BACK);
        GoBack();
    });
}

void SelectModeMenu::Init(const std::any& /*initParams*/) {
    if (state.mCurrentGameMode == GameMode::TOURNAMENT) {
        state.SelectMode(GameMode::TOURNAMENT);  // takes the running tournament's difficulty
    } else if (state.mCurrentGameMode == GameMode::TOWER) {
        state.SelectMode(GameMode::TOWER);  // the badge was seen
    }
    // Decided after the reselection above; the badge stays hidden while the tower is the current
    // mode, even if ShowTowerBadge() is true.
    SetActive(gameObject(), "TowerNotifyIcon", state.mCurrentGameMode != GameMode::TOWER && state.ShowTowerBadge());
    Refresh();
}

void SelectModeMenu::UpdateUI() { Refresh(); }

void SelectModeMenu::OnModeButton(GameMode mode) {
    state.SelectMode(mode);
    // Refresh() doesn't touch this icon, so without this line it would stay visible until the next
    // Init().
    if (mode == GameMode::TOWER) SetActive(gameObject(), "TowerNotifyIcon", false);
    Refresh();
}

void SelectModeMenu::OnDifficultyButton() {
    state.CycleDifficulty();
    Refresh();
}

void SelectModeMenu::OnContinue() {
    // Read before Continue() runs, so fighter selection receives the mode that was selected at the
    // press.
    const GameMode mode = state.mCurrentGameMode;
    switch (state.Continue()) {
        case ModeMenuState::Next::AskResetTournament:
            screens::AskOption(
                "You have change Tournament difficult!!. Do you want to reset Tournament!!", "Yes", "No",
                [] {
                    screens::Navigate("SelectFighterMenu", GameMode::TOURNAMENT);
                    TournamentManager::I()->Surrender();
                },
                [this] { Refresh(); });
            break;
        case ModeMenuState::Next::TournamentMenu: screens::Navigate("TournamentMainMenu"); break;
        case ModeMenuState::Next::TowerMenu: screens::Navigate("TowerModeMainMenu"); break;
        case ModeMenuState::Next::SelectFighter: screens::Navigate("SelectFighterMenu", mode); break;
    }
}

// Clears the Menu layer before the main menu is pushed, so the mode menu isn't left on the stack
// below it.
void SelectModeMenu::GoBack() { screens::Navigate("MainMenu", {}, true); }

void SelectModeMenu::Refresh() {
    engine::GameObject* root = gameObject();
    DataManager* data = DataManager::I();
    SetNodeText(root, "ZenieText", std::to_string(data->vire()));
    SetNodeText(root, "DiamondText", std::to_string(data->diamond()));
    const ModeMenuView v = state.Refresh();
    SetNodeText(root, "ModeNameText", v.modeName);
    SetNodeText(root, "RuleText", v.rule);
    SetNodeText(root, "DifficultyButton", v.difficulty);
    SetActive(root, "TopTowerRewardText", v.showTopTowerText);
    SetActive(root, "DifficultyButton", v.showDifficultyButton);
    SetActive(root, "ZenniRewardPanel", v.showZeni);
    SetActive(root, "DiamondRewardPanel", v.showDiamond);
    SetActive(root, "FighterReward", v.showFighter);
    SetNodeText(root, "ZenniRewardText", v.zeniText);
    SetNodeText(root, "DiamondRewardText", v.diamondText);
    // The path is rewritten on each refresh, so a mode without a fighter reward doesn't keep the
    // avatar path of the mode before.
    if (engine::GameObject* fighter = FindNode(root, "FighterReward")) {
        if (auto* avatar = fighter->GetComponent<DeferredImage>())
            avatar->SetPath(v.showFighter ? screens::AvatarPath(v.fighterAvatar) : std::string());
    }
    for (int m = 0; m < 6; ++m) {
        engine::Button* b = modeButtons_[static_cast<size_t>(m)].Get();
        if (b == nullptr) continue;
        const bool selected = m == static_cast<int>(state.mCurrentGameMode);
        // The selected mode keeps its tint at rest; the focused one still takes the accent.
        if (auto* look = b->gameObject()->GetComponent<hud::FocusLook>()) {
            look->restFill = selected ? sSelectedColor : hud::Hex("#2a2833", 0.98f);
            look->restLabel = selected ? hud::Hex(hud::kInk) : hud::Hex(hud::kPaper);
        } else if (auto* img = b->gameObject()->GetComponent<engine::UIImage>()) {
            // Reached only by buttons without a FocusLook, whose image has to carry the tint
            // itself.
            img->color = selected ? sSelectedColor : engine::Color::White();
        }
    }
}

}  // namespace kestrix
