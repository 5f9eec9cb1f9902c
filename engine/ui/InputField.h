#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace kestrix::engine {

class Text;

/// A single-line text entry (gift codes, names). Clicking it (or confirming
/// it while selected) focuses it and starts the platform's text input; typed
/// text arrives through EventSystem::OnTextInput, editing keys through
/// OnKey. Enter submits and ends editing, Escape ends editing and puts back
/// the text it had when editing began, selecting something else ends editing.
///
/// `textComponent` shows the text (rich text and wrapping are turned off on
/// it); `placeholder` is shown while the text is empty.
class InputField : public Selectable, public IPointerClickHandler, public ISubmitHandler, public UIDrawHook {
public:
    InputField() = default;

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    /// Longest text in characters (code points); 0 = no limit.
    int characterLimit = 0;
    Color caretColor = Color::White();
    float caretWidth = 2.0f;
    /// Seconds the caret stays on, then off (real time).
    float caretBlinkInterval = 0.5f;

    Event<const std::string&> onValueChanged;
    /// Editing ended (Enter, Escape, focus lost), with the final text.
    Event<const std::string&> onEndEdit;
    /// Enter was pressed.
    Event<const std::string&> onSubmit;

    [[nodiscard]] const std::string& text() const { return text_; }
    /// Replaces the text (control characters dropped, cut to the limit).
    void SetText(std::string_view value);
    [[nodiscard]] bool isFocused() const { return focused_; }
    /// Caret position in characters from the start.
    [[nodiscard]] size_t caretPosition() const;
    void SetCaretPosition(size_t characters);

    void ActivateInputField();
    void DeactivateInputField();

    /// Typed text at the caret (focused or not; the event system only sends it when focused).
    void InsertText(std::string_view utf8);
    void HandleKey(UIKey key);

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit() override;
    void OnDeselect() override;
    void DrawAfterChildren(UIDrawContext& ctx) override;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void Changed();
    void SyncDisplay();
    void EndEdit(bool restore);

    std::string text_;
    std::string original_;
    size_t caret_ = 0;  // byte offset, on a character boundary
    bool focused_ = false;
    float blinkStart_ = 0.0f;
    bool caretDirty_ = true;
    float caretX_ = 0.0f;
};

}  // namespace kestrix::engine
