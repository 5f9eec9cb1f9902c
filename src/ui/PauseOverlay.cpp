#include "ui/PauseOverlay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/TouchControls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "battle/InGameManager.h"
#include "modes/GameManager.h"
#include "services/AudioManager.h"
#include "ui/HudStyle.h"
#include "ui/InGameGUI.h"
#include "ui/menus/CanvasManager.h"
#include "ui/screens/PauseMenu.h"

namespace kestrix {

using engine::Color;
using hud::Hex;

void PauseOverlay::Awake() {
    engine::GameObject* canvas = engine::UI::CreateCanvas("PauseCanvas", 40);
    engine::GameObject* root = engine::UI::CreateFullScreen("PauseOverlay", canvas->transform());
    root_ = root;
    // The dimmer takes every press, so nothing under the overlay reacts while paused.
    engine::UIImage* dim = engine::UI::CreateImage("Dim", root->transform(), Hex("#05040a", 0.62f));
    dim->rectTransform()->SetFullScreen();

    engine::Transform* parent = root->transform();
    engine::UIImage* frame = hud::Panel("Frame", parent, Hex(hud::kAccent, 0.9f), 28);
    frame->rectTransform()->SetSizeDelta({566, 426});
    engine::UIImage* panel = hud::Panel("Panel", parent, Hex(hud::kPanel, 0.95f), 26);
    panel->rectTransform()->SetSizeDelta({560, 420});

    engine::Text* title = hud::Label("Title", parent, "PAUSED", 112, engine::FontFace::Title, Hex(hud::kAccent), 4);
    title->SetAlignment(engine::TextAnchor::MiddleCenter);
    title->SetShadow({0, 6}, Color{0, 0, 0, 0.5f});
    title->rectTransform()->SetSizeDelta({520, 130});
    title->rectTransform()->SetAnchoredPosition({0, 120});

    // Both look alike at rest; the focused one takes the accent, grows and is marked.
    engine::Button* resume = hud::MenuButton("ResumeButton", parent, "RESUME", 50, {340, 86});
    resume->rectTransform()->SetAnchoredPosition({0, -10});
    resume->onClick.Add([this] { Resume(); });
    ResumeButton = resume;

    engine::Button* exit = hud::MenuButton("ExitButton", parent, "EXIT", 50, {340, 86});
    exit->rectTransform()->SetAnchoredPosition({0, -122});
    exit->onClick.Add([this] { Exit(); });
    ExitButton = exit;
    exitLabel_ = exit->gameObject()->GetComponentInChildren<engine::Text>(true);

    root->SetActive(false);
}

void PauseOverlay::OnDestroy() {
    // Leaving the scene paused (by the overlay or the pause menu) must not leave the next one frozen.
    if (ownerWorld() != nullptr) ownerWorld()->time().ReleaseScale(engine::TimeScaleOwner::Pause);
    open_ = false;
}

void PauseOverlay::NoteToggled() { toggledFrame_ = engine::Time::frameCount(); }

bool PauseOverlay::CanPause() const {
    if (!allowed) return false;
    InGameGUI* gui = InGameGUI::Peek();
    return gui != nullptr && gui->menuBtn && gui->menuBtn->activeSelf();
}

void PauseOverlay::Update() {
    // The same key both ways; a button and a key in one frame count once.
    if (!engine::TouchControls::Get().GetMenuDown(engine::MenuSignal::Pause)) return;
    if (toggledFrame_ == engine::Time::frameCount()) return;
    if (open_) {
        Resume();
    } else if (PauseMenu* menu = PauseMenu::Holding()) {
        // Only from the pause menu itself; the settings opened from it keep the key.
        if (CanvasManager::GetTopMenu(eUILayer::Menu) == menu) menu->OnResume();
    } else {
        (void)RequestPause();
    }
}

bool PauseOverlay::RequestPause() {
    if (!PauseMenu::Available()) return Open();
    if (open_ || PauseMenu::Holding() != nullptr || !CanPause()) return false;
    toggledFrame_ = engine::Time::frameCount();
    (void)CanvasManager::Push(PauseMenu::kIdentifier);
    return PauseMenu::Holding() != nullptr;
}

bool PauseOverlay::Open() {
    if (open_ || !CanPause()) return false;
    open_ = true;
    toggledFrame_ = engine::Time::frameCount();
    if (InGameManager* battle = InGameManager::Peek()) battle->OnPause();
    engine::Time::RequestScale(engine::TimeScaleOwner::Pause, 0.0f);
    if (engine::Text* label = exitLabel_.Get()) {
        bool tournament = GameManager::I()->gameMode == GameMode::TOURNAMENT;
        label->SetText(tournament ? "QUIT TOURNAMENT" : "EXIT");
    }
    if (engine::GameObject* root = root_.Get()) root->SetActive(true);
    // Keys and pads land on Resume; the pointer can take either.
    if (engine::Button* resume = ResumeButton.Get()) engine::EventSystem::Current()->SetSelected(resume->gameObject());
    return true;
}

void PauseOverlay::Resume() {
    if (!open_) return;
    open_ = false;
    toggledFrame_ = engine::Time::frameCount();
    AudioManager::I()->PlaySound(MenuSoundIndex::CLICK);
    engine::Time::ReleaseScale(engine::TimeScaleOwner::Pause);
    if (InGameManager* battle = InGameManager::Peek()) battle->OnResume();
    if (engine::GameObject* root = root_.Get()) root->SetActive(false);
}

void PauseOverlay::Exit() {
    if (!open_) return;
    open_ = false;
    toggledFrame_ = engine::Time::frameCount();
    AudioManager::I()->PlaySound(MenuSoundIndex::BACK);
    engine::Time::ReleaseScale(engine::TimeScaleOwner::Pause);
    // The tournament's loss report arrives with the tournament itself.
    GameManager* game = GameManager::I();
    if (game->gameMode == GameMode::TOURNAMENT) {
        game->ClearToTournament();
    } else {
        game->ClearToMenu();
    }
    // Leaving is up to whoever runs the battle: the command line's run ends, the menus load theirs.
    if (InGameGUI* gui = InGameGUI::Peek()) gui->leaveRequested = true;
    if (engine::GameObject* root = root_.Get()) root->SetActive(false);
}

}  // namespace kestrix
