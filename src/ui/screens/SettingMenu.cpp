/*
 * Runs the settings menu, its on/off switches and the dialog that asks for a rating. Preload reads
 * the stored preferences, and Toggle puts a ToggleButton on each switch with a callback that
 * writes the new value back. A click flips the switch, runs the callback and redraws from the
 * switch's own flag. The other buttons open dialogs or outside links, and leaving goes through the
 * loading overlay where there is one, unless game time stands still.
 */
#include "ui/screens/SettingMenu.h"

#include <SDL.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIImage.h"
#include "GameVersion.h"
#include "modes/GameDataManager.h"
#include "modes/GiftCodeManager.h"
#include "save/DataManager.h"
#include "save/SaveGameManager.h"
#include "services/AudioManager.h"
#include "services/TrackingManager.h"
#include "ui/HudStyle.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/ExternalLinks.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

const engine::Color ToggleButton::sOnColor{0.06666667f, 0.67058825f, 0.16470589f, 1.0f};
const engine::Color ToggleButton::sOffColor{0.0f, 0.0f, 0.0f, 1.0f};

// May be called again on the same switch: state and callback are replaced, but the click listener
// is added only once. A second listener would flip mIsOn twice per click and leave it unchanged.
// listening_ stays false when no button is found, so a later call can still hook up.
void ToggleButton::Init(bool isOn, std::function<void(bool)> onClickCallBack) {
    mIsOn = isOn;
    mOnClickCallBack = std::move(onClickCallBack);
    if (!listening_) {
        if (auto* button = gameObject()->GetComponent<engine::Button>()) {
            listening_ = true;
            button->onClick.Add([this] { OnClick(); });
        }
    }
    Refresh();
}

// The sound is requested before the callback, so the click that turns sound off still comes under
// the old setting. The flip also precedes the callback, which therefore gets the new state: a
// switch that was ON passes false.
void ToggleButton::OnClick() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    mIsOn = !mIsOn;
    if (mOnClickCallBack) mOnClickCallBack(mIsOn);
    Refresh();
}

void ToggleButton::Refresh() {
    // The label is looked up under the object's own name.
    SetNodeText(gameObject(), gameObject()->name(), mIsOn ? "ON" : "OFF");
    const engine::Color tint = mIsOn ? sOnColor : sOffColor;
    if (auto* look = gameObject()->GetComponent<hud::FocusLook>()) {
        // The focused look still marks the switch keys are on; at rest it shows the state.
        look->restFill = tint;
        look->restLabel = hud::Hex(hud::kPaper);
    }
    if (auto* image = gameObject()->GetComponent<engine::UIImage>()) image->color = tint;
}

namespace {

// Returns null, after reporting it, when the node is missing or has no button. An existing
// ToggleButton is reused, which is why Init() must tolerate repeated calls.
ToggleButton* Toggle(engine::GameObject* root, const char* name, bool isOn, std::function<void(bool)> changed) {
    engine::GameObject* node = FindNode(root, name);
    if (node == nullptr || node->GetComponent<engine::Button>() == nullptr) {
        layout_detail::ReportMissing(root, name, node == nullptr ? "no such node" : "wrong kind");
        return nullptr;
    }
    auto* toggle = node->GetComponent<ToggleButton>();
    if (toggle == nullptr) toggle = node->AddComponent<ToggleButton>();
    toggle->Init(isOn, std::move(changed));
    return toggle;
}

// Gives SDL's platform name, for example "Windows", and not a hardware model; a null or empty name
// becomes "unknown device".
std::string DeviceModel() {
    const char* platform = SDL_GetPlatform();
    return platform != nullptr && *platform != '\0' ? platform : "unknown device";
}

}  // namespace

void SettingMenu::OpenGiftCode() { (void)DialogManager::Show(DialogIndex::GiftCodeDialog); }

void SettingMenu::OpenFeedbackMail() {
    const std::string body = links::FeedbackBody(GameVersion(), DeviceModel(), GiftCodeManager::I()->GetShortUDID());
    links::Open(links::Mailto(links::SupportAddress(), "[FB] Feedback User", body));
}

void SettingMenu::Preload() {
    engine::GameObject* root = gameObject();
    DataManager* data = DataManager::I();
    SoundToggle = Toggle(root, "SoundToggle", data->isSoundOn(), [](bool on) { DataManager::I()->SetSoundOn(on); });
    MusicToggle = Toggle(root, "MusicToggle", data->isMusicOn(), [](bool on) {
        // Stored before the player is touched, so PlayMusic() below is called with the setting
        // already on.
        DataManager::I()->SetMusicOn(on);
        // The piece that was playing stops, and comes back when the music is switched on again.
        if (AudioManager* audio = AudioManager::Peek()) {
            if (!on) {
                audio->StopMusic();
            } else if (audio->currentMusic != MusicIndex::None) {
                audio->PlayMusic(audio->currentMusic);
            }
        }
    });
    VibrateToggle =
        Toggle(root, "VibrateToggle", data->isVibrateOn(), [](bool on) { DataManager::I()->SetVibrateOn(on); });
    CutsceneToggle = Toggle(root, "CutsceneToggle", GameDataManager::I()->IsCutsceneOn(), [](bool on) {
        GameDataManager::I()->SetIsCutsceneOn(on);
        // Saved now: a switch that waits for some later save is lost when the game is closed first.
        SaveGameManager::I()->Save(true, true);
        TrackingManager::I()->TrackEvent("CUTSCENE", "TURN", on ? "ON" : "OFF");
    });
    BindButton(root, "ControlButton", [] { (void)DialogManager::Show(DialogIndex::HelpDialog); });
    BindButton(root, "GiftCodeButton", [] { OpenGiftCode(); });
    BindButton(root, "FBButton", [] { links::Open(links::SocialPage()); });
    BindButton(root, "MailButton", [] { OpenFeedbackMail(); });
    BindButton(
        root, "BackButton", [this] { OnBackButton(); }, MenuSoundIndex::CHOOSE);
}

void SettingMenu::OnBackButton() {
    // Opened from the pause menu the game stands still: straight back to it.
    if (engine::Time::timeScale() <= 0.0f) {
        (void)Pop();
        return;
    }
    // Captures nothing, so it doesn't need this menu to exist when the overlay runs it, and it
    // reads the stack at that moment. With two or more menus open the top one is popped to show
    // the one below; with a single one the layer is emptied and the main menu pushed.
    auto back = [] {
        const auto& open = CanvasManager::I()->OpenedUIStack[static_cast<size_t>(eUILayer::Menu)];
        if (open.size() > 1) {
            (void)CanvasManager::GetTopMenu(eUILayer::Menu)->Pop();
            return;
        }
        // The first menu after a scene load: the main menu is the way back.
        CanvasManager::PopAllLayer(eUILayer::Menu);
        (void)CanvasManager::Push("MainMenu");
    };
    if (LoadUIView* view = LoadUIView::I()) {
        (void)view->StartLoadView(back);  // refused while an earlier press is on its way
    } else {
        back();
    }
}

void RatingDialog::Awake() {
    BaseDialog::Awake();
    // No sound is bound because OnYes() and OnNo() play the click themselves; binding one too
    // would play it twice.
    BindButton(
        gameObject(), "YesButton", [this] { OnYes(); }, MenuSoundIndex::None);
    BindButton(
        gameObject(), "NoButton", [this] { OnNo(); }, MenuSoundIndex::None);
}

void RatingDialog::OnYes() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    DialogManager::Hide(this);
    TrackingManager::I()->TrackEvent("RATING");
    DataManager* data = DataManager::I();
    data->saveData.ratingCounter = 12;  // no further prompts
    // Saved before the store page opens, so the choice is stored even if the player doesn't return
    // to the game.
    data->SaveGameData();
    links::Open(links::StorePage());
}

void RatingDialog::OnNo() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    DialogManager::Hide(this);
}

void RegisterSettingScreens() {
    CanvasManager::RegisterMenuClass<SettingMenu>("SettingMenu");
    RegisterDialogClass<RatingDialog>("RatingDialog");
}

}  // namespace kestrix
