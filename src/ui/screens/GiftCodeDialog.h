#pragma once

#include <string>

#include "engine/core/Object.h"
#include "ui/menus/DialogManager.h"

namespace kestrix::engine {
class Button;
class GameObject;
class InputField;
class Text;
}  // namespace kestrix::engine

namespace kestrix {

/// Typing a gift code and redeeming it. While the lookup waits the dialog says so and takes
/// no input (the game keeps drawing); the outcome is a message over it, or on success the
/// message in its place.
class GiftCodeDialog : public BaseDialog {
public:
    engine::Ref<engine::InputField> GiftCodeField;
    engine::Ref<engine::Text> DeviceIDText;

    void Awake() override;
    void Setup(const DialogParams* dialogParams) override;
    void WalkIn() override;
    /// The field's frame shows while keys or a pad are on it, or it takes typing.
    void LateUpdate() override;
    /// Back closes the dialog, except while a lookup waits.
    void OnBack() override;

    void OnUse();
    void OnClose();
    [[nodiscard]] bool waiting() const { return waiting_; }

private:
    void SetWaiting(bool on);

    bool waiting_ = false;
    engine::Ref<engine::GameObject> fieldFrame_;
};

/// Registers the dialog's class for its layout.
void RegisterGiftCodeDialog();

}  // namespace kestrix
