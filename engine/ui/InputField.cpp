/*
 * Edits one line of UTF-8 text and draws its blinking caret. Incoming text is filtered first, so
 * text_ holds whole sequences and caret_, a byte offset, can step over continuation bytes. Edits
 * end in Changed, which marks the caret's x stale, restarts the blink, updates the display and
 * then raises onValueChanged. Focus begins in ActivateInputField, which saves the text for Escape,
 * and ends in EndEdit, which raises onEndEdit. DrawAfterChildren measures the caret's x again only
 * when it is marked stale.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

namespace kestrix::engine {
namespace {

// Length of a well-formed UTF-8 sequence starting at s[i], 0 when malformed.
size_t SequenceLength(std::string_view s, size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes. A lone
    // continuation byte such as 0xA9 matches no pattern and gives 0, as does a sequence cut off by
    // the end of the string.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    }
    return n;
}

// Counts the bytes that are not continuation bytes (10xxxxxx), which is the number of code points
// when the text is well formed.
size_t CountCharacters(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// Steps back one byte, then over continuation bytes to the lead byte. In the bytes 61 C3 A9,
// offset 3 goes to 2, a continuation byte, and then to 1.
size_t PrevBoundary(std::string_view s, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

// The forward counterpart: in 61 C3 A9, offset 1 passes A9 and stops at 3, the end of the text.
size_t NextBoundary(std::string_view s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

float Now() { return World::Current() != nullptr ? Time::unscaledTime() : 0.0f; }

}  // namespace

void InputField::Awake() {
    Selectable::Awake();
    AttachHook(gameObject()->GetComponent<RectTransform>());
}

void InputField::OnDestroy() {
    DetachHook();
    Selectable::OnDestroy();
}

void InputField::OnDisable() {
    if (focused_) EndEdit(false);
    Selectable::OnDisable();
}

void InputField::SetText(std::string_view value) {
    std::string clean;
    size_t count = 0;
    for (size_t i = 0; i < value.size();) {
        size_t n = SequenceLength(value, i);
        if (n == 0) {
            ++i;  // malformed byte: dropped
            continue;
        }
        auto b = static_cast<unsigned char>(value[i]);
        bool control = n == 1 && (b < 0x20 || b == 0x7f);
        if (!control) {
            // Tested before appending, so a character is kept whole or not at all. Dropped bytes
            // do not count: with a limit of 3, a tab followed by "abcd" gives "abc".
            if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
            clean.append(value.substr(i, n));
            ++count;
        }
        i += n;
    }
    // Setting the same text raises no event, so an onValueChanged handler that writes back an
    // unchanged value does not loop.
    if (clean == text_) return;
    text_ = std::move(clean);
    // The old offset may now be past the end or inside a character. With the caret at 2 in "ab",
    // new text of bytes 61 C3 A9 leaves it on A9, so it backs up to 1.
    caret_ = std::min(caret_, text_.size());
    while (caret_ > 0 && caret_ < text_.size() && (static_cast<unsigned char>(text_[caret_]) & 0xC0) == 0x80) --caret_;
    Changed();
}

size_t InputField::caretPosition() const { return CountCharacters(std::string_view(text_).substr(0, caret_)); }

void InputField::SetCaretPosition(size_t characters) {
    size_t i = 0;
    for (size_t k = 0; k < characters && i < text_.size(); ++k) i = NextBoundary(text_, i);
    caret_ = i;
    caretDirty_ = true;
    blinkStart_ = Now();
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || !isActiveAndEnabled()) return;
    // Activating a field that already has focus must not replace original_, or Escape would
    // restore half-edited text; it only restarts the blink and registers again.
    if (!focused_) {
        focused_ = true;
        original_ = text_;
        caret_ = text_.size();
        caretDirty_ = true;
    }
    blinkStart_ = Now();
    if (EventSystem* es = EventSystem::Current()) {
        if (es->selected() != gameObject()) es->SetSelected(gameObject());
        es->SetFocusedField(this);
    }
}

void InputField::DeactivateInputField() {
    if (focused_) EndEdit(false);
}

void InputField::EndEdit(bool restore) {
    // Cleared before any outside call, so an OnDeselect or OnDisable triggered from below sees an
    // unfocused field and does not end the edit a second time.
    focused_ = false;
    if (World* w = World::Current()) {
        if (auto* es = w->FindService<EventSystem>(); es != nullptr && es->focusedField() == this) {
            es->SetFocusedField(nullptr);
        }
    }
    if (restore && text_ != original_) {
        text_ = original_;
        caret_ = std::min(caret_, text_.size());
        Changed();
    }
    SyncDisplay();
    onEndEdit.Invoke(text_);
}

void InputField::InsertText(std::string_view utf8) {
    if (!IsInteractable()) return;
    // Characters already present use up the limit: with "ab" and a limit of 4, inserting "cde"
    // adds only "cd".
    size_t count = CountCharacters(text_);
    std::string add;
    for (size_t i = 0; i < utf8.size();) {
        size_t n = SequenceLength(utf8, i);
        if (n == 0) {
            ++i;
            continue;
        }
        auto b = static_cast<unsigned char>(utf8[i]);
        bool control = n == 1 && (b < 0x20 || b == 0x7f);  // newlines too: one line only
        if (!control) {
            if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
            add.append(utf8.substr(i, n));
            ++count;
        }
        i += n;
    }
    if (add.empty()) return;
    // Both values are in bytes and add holds whole sequences, so the caret lands on a boundary
    // right after the new text.
    text_.insert(caret_, add);
    caret_ += add.size();
    Changed();
}

void InputField::HandleKey(UIKey key) {
    switch (key) {
        case UIKey::Backspace:
            if (caret_ > 0) {
                size_t from = PrevBoundary(text_, caret_);
                text_.erase(from, caret_ - from);
                caret_ = from;
                Changed();
            }
            break;
        case UIKey::Delete:
            if (caret_ < text_.size()) {
                text_.erase(caret_, NextBoundary(text_, caret_) - caret_);
                Changed();
            }
            break;
        case UIKey::Left:
            caret_ = PrevBoundary(text_, caret_);
            caretDirty_ = true;
            break;
        case UIKey::Right:
            caret_ = NextBoundary(text_, caret_);
            caretDirty_ = true;
            break;
        case UIKey::Home:
            caret_ = 0;
            caretDirty_ = true;
            break;
        case UIKey::End:
            caret_ = text_.size();
            caretDirty_ = true;
            break;
        case UIKey::Enter:
            if (focused_) {
                // Raised before EndEdit, so listeners get onSubmit while the field still reports
                // focus, and onEndEdit afterwards.
                onSubmit.Invoke(text_);
                EndEdit(false);
            }
            return;
        case UIKey::Escape:
            if (focused_) EndEdit(true);
            return;
    }
    blinkStart_ = Now();
}

void InputField::Changed() {
    caretDirty_ = true;
    blinkStart_ = Now();
    SyncDisplay();
    onValueChanged.Invoke(text_);
}

void InputField::SyncDisplay() {
    if (Text* t = textComponent.Get()) {
        t->SetRichText(false);  // typed '<' stays a '<'
        t->SetWrap(false);
        t->SetText(text_);
    }
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::OnPointerClick(PointerEventData& /*e*/) { ActivateInputField(); }

void InputField::OnSubmit() {
    if (!focused_) ActivateInputField();
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    if (focused_) EndEdit(false);
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    // Repeated each frame, so a text component or placeholder assigned later is brought into line
    // without an edit.
    SyncDisplay();
}

void InputField::DrawAfterChildren(UIDrawContext& ctx) {
    if (!focused_) return;
    Text* t = textComponent.Get();
    if (t == nullptr || !t->isActiveAndEnabled() || t->rectTransform() == nullptr) return;
    float interval = caretBlinkInterval > 0.0f ? caretBlinkInterval : 0.5f;
    // Even intervals show the caret, odd ones hide it. With 0.5 s, 0.3 s after the restart gives 0
    // (shown), 0.7 s gives 1 (hidden) and 1.1 s gives 2 (shown).
    if (static_cast<int>(std::floor((Now() - blinkStart_) / interval)) % 2 != 0) return;
    float lineH = TextLayout::LineHeight(t->font(), t->fontSize());
    if (caretDirty_) {
        caretDirty_ = false;
        caretX_ = TextLayout::MeasureWidth(std::string_view(text_).substr(0, caret_), t->font(), t->fontSize());
    }
    float full = caretX_;
    // ContentRect is asked about the whole line, so its full width is needed. With the caret at
    // the end that equals caretX_, which saves a second measurement.
    if (caret_ < text_.size()) full = TextLayout::MeasureWidth(text_, t->font(), t->fontSize());
    RectF content = t->ContentRect({full, lineH});
    RectF caret{content.x + caretX_ - caretWidth * 0.5f, content.y, caretWidth, lineH};
    ctx.Quad(kWhiteTexture, t->rectTransform()->transform()->localToWorldMatrix(), caret, UvRect{}, caretColor);
}

}  // namespace kestrix::engine
