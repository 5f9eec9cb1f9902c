/*
 * Runs the gift code dialog, from wiring its nodes to handing the typed text to GiftCodeManager
 * and showing the outcome. The flag waiting_ links the methods: SetWaiting changes it together
 * with the buttons and the field, and while it is true OnUse and OnClose, and through OnClose also
 * OnBack, return at once. The lookup's callback ends the wait, and on success hides the dialog
 * before the message appears.
 */
#include "ui/screens/GiftCodeDialog.h"

#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "modes/GiftCodeManager.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

namespace {

// Room for a mistyped code: the length is the lookup's check, so a wrong one gets its message.
constexpr int kFieldLimit = 24;

void SetInteractable(engine::GameObject* root, const char* name, bool on) {
    if (auto* s = FindNode<engine::Selectable>(root, name)) s->SetInteractable(on);
}

}  // namespace

void RegisterGiftCodeDialog() { RegisterDialogClass<GiftCodeDialog>("GiftCodeDialog"); }

void GiftCodeDialog::Awake() {
    BaseDialog::Awake();
    engine::GameObject* root = gameObject();
    if (engine::GameObject* node = FindNode(root, "GiftCodeField")) {
        auto* field = node->GetComponent<engine::InputField>();
        // An InputField already on the node is reused, so the node does not end up with a second
        // one.
        if (field == nullptr) field = node->AddComponent<engine::InputField>();
        field->textComponent = FindNode<engine::Text>(node, "Text");
        if (engine::GameObject* placeholder = FindNode(node, "Placeholder"))
            field->placeholder = placeholder->GetComponent<engine::Graphic>();
        field->characterLimit = kFieldLimit;
        // The submitted text is ignored because OnUse reads the field itself; Enter and the button
        // thus share one path.
        field->onSubmit.Add([this](const std::string&) { OnUse(); });
        GiftCodeField = field;
    }
    DeviceIDText = FindNode<engine::Text>(root, "DeviceIDText");
    fieldFrame_ = FindNode(root, "FieldFrame");
    // The binding plays no sound since OnUse plays the click after its waiting check; a submit
    // from the field then clicks too, and a refused press stays silent.
    BindButton(
        root, "UseButton", [this] { OnUse(); }, MenuSoundIndex::None);
    BindButton(
        root, "CloseButton", [this] { OnClose(); }, MenuSoundIndex::None);
    screens::MakeNavigable(root, FindNode(root, "GiftCodeField"), nullptr, true);
}

void GiftCodeDialog::Setup(const DialogParams* /*dialogParams*/) {
    if (engine::Text* id = DeviceIDText.Get()) id->SetText("User ID: " + GiftCodeManager::I()->GetShortUDID());
    if (engine::InputField* field = GiftCodeField.Get()) field->SetText("");
    // The wait state comes from the manager, so a dialog set up while a lookup is running starts
    // locked.
    SetWaiting(GiftCodeManager::I()->Busy());
}

void GiftCodeDialog::WalkIn() {
    // Back on top (the message over it closed): typing goes straight into the field again.
    if (engine::InputField* field = GiftCodeField.Get(); field != nullptr && !waiting_) {
        if (engine::EventSystem* events = engine::EventSystem::Current()) events->SetSelected(field->gameObject());
    }
}

void GiftCodeDialog::LateUpdate() {
    engine::GameObject* frame = fieldFrame_.Get();
    const engine::InputField* field = GiftCodeField.Get();
    if (frame == nullptr || field == nullptr) return;
    const bool on = !waiting_ && (field->isSelected() || field->isFocused());
    if (frame->activeSelf() != on) frame->SetActive(on);
}

void GiftCodeDialog::SetWaiting(bool on) {
    waiting_ = on;
    engine::GameObject* root = gameObject();
    if (engine::GameObject* wait = FindNode(root, "WaitText")) wait->SetActive(on);
    SetInteractable(root, "UseButton", !on);
    SetInteractable(root, "CloseButton", !on);
    if (engine::InputField* field = GiftCodeField.Get()) {
        // Typing is ended first, then the field is locked against new input.
        if (on) field->DeactivateInputField();
        field->SetInteractable(!on);
    }
}

void GiftCodeDialog::OnUse() {
    if (waiting_) return;
    MenuSounds::Play(MenuSoundIndex::CLICK);
    engine::InputField* field = GiftCodeField.Get();
    const std::string code = field != nullptr ? field->text() : std::string();
    // Must precede SendGiftCode: if the callback ran inside that call, a later SetWaiting(true)
    // would undo its unlock.
    SetWaiting(true);
    // The callback holds a Ref and tests it, as the dialog may be gone when the outcome arrives;
    // the menu refresh and the message still happen then.
    engine::Ref<GiftCodeDialog> self(this);
    const bool started = GiftCodeManager::I()->SendGiftCode(code, [self](const GiftCodeManager::Outcome& o) {
        GiftCodeDialog* dialog = self.Get();
        if (dialog != nullptr) {
            dialog->SetWaiting(false);
            if (engine::InputField* f = dialog->GiftCodeField.Get()) f->SetText("");
        }
        if (o.ok()) {
            if (dialog != nullptr) DialogManager::Hide(dialog);
            CanvasManager::RefreshMenu();  // the diamonds and fighters shown behind
        }
        screens::ShowMessage(o.message);
    });
    // Nothing was started, so the wait set above gives way to the manager's own state: locked if
    // it is busy, otherwise free for another try.
    if (!started) SetWaiting(GiftCodeManager::I()->Busy());
}

void GiftCodeDialog::OnClose() {
    if (waiting_) return;
    MenuSounds::Play(MenuSoundIndex::CLICK);
    DialogManager::Hide(this);
}

void GiftCodeDialog::OnBack() { OnClose(); }

}  // namespace kestrix
