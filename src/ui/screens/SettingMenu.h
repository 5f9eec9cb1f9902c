#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "ui/menus/BaseUIMenu.h"
#include "ui/menus/DialogManager.h"

namespace kestrix::engine {
class Button;
}  // namespace kestrix::engine

namespace kestrix {

/// An on/off switch beside a button: each click flips it, tells the callback the new state and
/// shows it ("ON" / "OFF" on the button's label, green or black fill).
class ToggleButton : public engine::Component {
public:
    static const engine::Color sOnColor;
    static const engine::Color sOffColor;

    bool mIsOn = false;
    std::function<void(bool)> mOnClickCallBack;

    /// Takes the state and the callback and listens to the button on the same object.
    void Init(bool isOn, std::function<void(bool)> onClickCallBack);
    void OnClick();
    void Refresh();

private:
    bool listening_ = false;
};

/// The preferences (sound, music, vibration, ultimate close-ups, each saved the moment it changes)
/// and the links out: control help, gift code, feedback mail, the community page.
class SettingMenu : public BaseUIMenu {
public:
    engine::Ref<ToggleButton> SoundToggle, MusicToggle, VibrateToggle, CutsceneToggle;

    void Preload() override;
    void OnBackButton();
    /// The gift-code button's target, in one place.
    static void OpenGiftCode();
    static void OpenFeedbackMail();

private:
    bool leaving_ = false;
};

/// Asks a player who has just won to rate the game; Yes opens the store page and ends the prompts.
class RatingDialog : public BaseDialog {
public:
    DialogCallback OnYesButton, OnNoButton;

    void Awake() override;
    void OnYes();
    void OnNo();
};

/// Registers the settings menu and the rating dialog.
void RegisterSettingScreens();

}  // namespace kestrix
