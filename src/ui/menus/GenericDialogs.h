#pragma once

#include <functional>

#include "engine/core/Object.h"
#include "ui/menus/DialogManager.h"

namespace kestrix::engine {
class Button;
class GameObject;
}  // namespace kestrix::engine

namespace kestrix {

/// A notice with one button ("OkButton"). Its callback runs while the message is still the
/// current dialog, before it hides.
class MessageDialog : public BaseDialog {
public:
    DialogCallback OnButtonOK;
    void Awake() override;
    void Setup(const DialogParams* dialogParams) override;
    void OnBack() override;
};

/// A question with Yes ("YesButton") and No ("NoButton"): it hides, then runs the chosen action.
class YesNoDialog : public BaseDialog {
public:
    DialogCallback yesAction;
    DialogCallback noAction;
    void Awake() override;
    void Setup(const DialogParams* dialogParams) override;
    void OnYes();
    void OnNo();
    void OnBack() override { OnNo(); }
};

/// A message with an option button ("OptionButton", green, with the video marker "AdsMarker" when
/// the option is watching a video) and a back button ("BackButton"): hides, then runs the action.
class MessageWithOptionDialog : public BaseDialog {
public:
    DialogCallback OnOptionButton;
    DialogCallback OnBackButton;
    engine::Ref<engine::Button> optionButton;
    engine::Ref<engine::GameObject> adsText;
    void Awake() override;
    void Setup(const DialogParams* dialogParams) override;
    void OnBack() override;
    /// The option button's colour (red, green, blue, alpha).
    static constexpr float kOptionTint[4] = {0.2f, 1.0f, 0.0f, 1.0f};
};

/// The game's help page. While it is the top dialog the fight (if any) is paused.
class HelpDialog : public BaseDialog {
public:
    void Awake() override;
    void WalkIn() override;
    void WalkOut() override;
};

/// The help page shown over a fight; closed with Back.
class InGameHelpDialog : public BaseDialog {
public:
    void Awake() override;
};

/// Asks whether to leave the game: OK quits, Cancel closes it.
class ExitGameDialog : public BaseDialog {
public:
    void Awake() override;
    void OnOK();
    void OnCancel();
    /// What quitting does (the app installs its host's quit; tests count).
    static void SetQuitHandler(std::function<void()> handler);
};

}  // namespace kestrix
