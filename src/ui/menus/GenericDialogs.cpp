/*
 * Connects the shared pop-up dialogs to their buttons and passes each press on to the action the
 * opener supplied. Awake binds the fixed buttons; for the dialogs that carry a message, Setup then
 * copies text and callbacks out of the parameters, so a later press reads members and not the
 * opener's object. The press handlers defined here play the click themselves and run a local copy
 * of the stored callback. The exit dialog instead calls one handler shared by the whole process,
 * which must be installed before OK can quit. RegisterGenericDialogs makes the classes available
 * by name.
 */
#include "ui/menus/GenericDialogs.h"

#include <string>
#include <type_traits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIImage.h"
#include "battle/InGameManager.h"
#include "ui/HudStyle.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"

namespace kestrix {

namespace {

// A dialog opened with the wrong parameters shows what it can and says so, rather than failing.
template <class P>
const P* ParamsAs(const DialogParams* params, const char* dialog) {
    // dynamic_cast gives null both for a null pointer and for another parameter type, so callers
    // need a single test. The result points into the opener's object, so Setup copies what it
    // needs and keeps no pointer.
    const auto* p = dynamic_cast<const P*>(params);
    if (p == nullptr) engine::Log::Warning("%s: opened without its parameters", dialog);
    return p;
}

// SetQuitHandler assigns through this reference and ExitGameDialog::OnOK calls through it. The
// static is built on first use, so it is ready however early the handler is installed.
std::function<void()>& QuitHandler() {
    static std::function<void()> handler;
    return handler;
}

// An empty callback is legal: the button then has no effect beyond the dialog's own handling.
void Run(const DialogCallback& action) {
    if (action) action();
}

}  // namespace

void MessageDialog::Awake() {
    BaseDialog::Awake();
    // The button itself gets no sound because OnBack plays the click; giving it one as well would
    // sound twice.
    BindButton(
        gameObject(), "OkButton", [this] { OnBack(); }, MenuSoundIndex::None);
}

void MessageDialog::Setup(const DialogParams* dialogParams) {
    const auto* p = ParamsAs<MessageDialogParams>(dialogParams, "MessageDialog");
    SetNodeText(gameObject(), "MessageText", p != nullptr ? p->msg : "");
    // Assigning nullptr matters as much as assigning a callback: it drops the one left by an
    // earlier Setup of this instance.
    OnButtonOK = p != nullptr ? p->OnButtonOK : nullptr;
}

void MessageDialog::OnBack() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    // The callback sees the message still open (it may show the next dialog over it).
    DialogCallback action = OnButtonOK;
    Run(action);
    DialogManager::Hide(this);
}

void YesNoDialog::Awake() {
    BaseDialog::Awake();
    BindButton(
        gameObject(), "YesButton", [this] { OnYes(); }, MenuSoundIndex::None);
    BindButton(
        gameObject(), "NoButton", [this] { OnNo(); }, MenuSoundIndex::None);
}

void YesNoDialog::Setup(const DialogParams* dialogParams) {
    const auto* p = ParamsAs<YesNoDialogParams>(dialogParams, "YesNoDialog");
    SetNodeText(gameObject(), "MessageText", p != nullptr ? p->msg : "");
    yesAction = p != nullptr ? p->OnYesOption : nullptr;
    noAction = p != nullptr ? p->OnNoOption : nullptr;
}

void YesNoDialog::OnYes() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    DialogCallback action = yesAction;  // hiding may reuse this instance
    // Unlike MessageDialog, this hides first, so an action that opens another dialog does not do
    // so on top of this question.
    DialogManager::Hide(this);
    Run(action);
}

void YesNoDialog::OnNo() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    DialogCallback action = noAction;
    DialogManager::Hide(this);
    Run(action);
}

void MessageWithOptionDialog::Awake() {
    BaseDialog::Awake();
    optionButton = FindNode<engine::Button>(gameObject(), "OptionButton");
    adsText = FindNode(gameObject(), "AdsMarker");
    BindButton(
        gameObject(), "BackButton", [this] { OnBack(); }, MenuSoundIndex::None);
}

void MessageWithOptionDialog::Setup(const DialogParams* dialogParams) {
    const auto* p = ParamsAs<MessageWithOptionDialogParams>(dialogParams, "MessageWithOptionDialog");
    // Stands in for missing parameters so the rest of Setup needs no null tests. It must be
    // declared outside the conditional, since params may refer to it until the function ends.
    MessageWithOptionDialogParams none;
    const MessageWithOptionDialogParams& params = p != nullptr ? *p : none;
    SetNodeText(gameObject(), "MessageText", params.msg);
    OnOptionButton = params.OnOptionButton;
    OnBackButton = params.OnBackButton;
    if (engine::Button* option = optionButton.Get()) {
        // This listener is added in Setup, which can run again on the same instance. Without the
        // Clear, a second opening would leave two listeners and one press would run the action
        // twice.
        option->onClick.Clear();
        option->onClick.Add([this] {
            MenuSounds::Play(MenuSoundIndex::CLICK);
            DialogCallback action = OnOptionButton;
            DialogManager::Hide(this);
            Run(action);
        });
        SetNodeText(gameObject(), "OptionButton", params.option);
        const engine::Color tint{kOptionTint[0], kOptionTint[1], kOptionTint[2], kOptionTint[3]};
        if (auto* look = option->gameObject()->GetComponent<hud::FocusLook>()) {
            // Green at rest; the focused look (accent) still marks it when keys land on it.
            look->restFill = tint;
            look->restLabel = hud::Hex(hud::kInk);
        }
        // Set apart from the focus look, so a button that has no FocusLook still turns green.
        if (auto* img = option->gameObject()->GetComponent<engine::UIImage>()) img->color = tint;
    }
    // An empty defaultOption leaves the label the button already has.
    if (!params.defaultOption.empty()) SetNodeText(gameObject(), "BackButton", params.defaultOption);
    if (engine::GameObject* ads = adsText.Get()) ads->SetActive(params.isWatchAds);
}

void MessageWithOptionDialog::OnBack() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    DialogCallback action = OnBackButton;
    DialogManager::Hide(this);
    Run(action);
}

void HelpDialog::Awake() {
    BaseDialog::Awake();
    BindButton(
        gameObject(), "CloseButton", [this] { OnBack(); }, MenuSoundIndex::None);
}

// Peek gives null when there is no battle, so help opened from the menus pauses nothing. WalkOut
// must mirror this, or the fight would stay paused.
void HelpDialog::WalkIn() {
    if (InGameManager* battle = InGameManager::Peek()) battle->OnPause();
}

void HelpDialog::WalkOut() {
    if (InGameManager* battle = InGameManager::Peek()) battle->OnResume();
}

// Does not override WalkIn or WalkOut, so unlike HelpDialog it adds no pause or resume of its own.
void InGameHelpDialog::Awake() {
    BaseDialog::Awake();
    BindButton(
        gameObject(), "CloseButton", [this] { OnBack(); }, MenuSoundIndex::None);
}

void ExitGameDialog::Awake() {
    BaseDialog::Awake();
    BindButton(
        gameObject(), "OkButton", [this] { OnOK(); }, MenuSoundIndex::None);
    BindButton(
        gameObject(), "CancelButton", [this] { OnCancel(); }, MenuSoundIndex::None);
}

void ExitGameDialog::OnOK() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    // With no handler installed, OK only clicks. The dialog is not hidden here in either case.
    if (QuitHandler()) QuitHandler()();
}

void ExitGameDialog::OnCancel() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    DialogManager::Hide(this);
}

void ExitGameDialog::SetQuitHandler(std::function<void()> handler) { QuitHandler() = std::move(handler); }

void RegisterGenericDialogs() {
    // Registered where missing, so a registry cleared by tests fills again.
    auto add = [](const char* name, auto tag) {
        using T = typename decltype(tag)::type;
        // The test uses folder plus name while registration takes the bare name. The tag carries
        // only the type, so no dialog is constructed to register one, and calling again skips
        // names already present.
        if (!engine::Templates::Has(std::string(UILayoutLoader::kFolder) + name)) RegisterDialogClass<T>(name);
    };
    add("MessageDialog", std::type_identity<MessageDialog>{});
    add("YesNoDialog", std::type_identity<YesNoDialog>{});
    add("MessageWithOptionDialog", std::type_identity<MessageWithOptionDialog>{});
    add("HelpDialog", std::type_identity<HelpDialog>{});
    add("InGameHelpDialog", std::type_identity<InGameHelpDialog>{});
    add("ExitGameDialog", std::type_identity<ExitGameDialog>{});
}

}  // namespace kestrix
