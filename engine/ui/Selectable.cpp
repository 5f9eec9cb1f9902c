/*
 * Turns pointer and selection callbacks into a few flags, then works out one state from them and
 * pushes its tint to a graphic. The callbacks only change flags and raise events; ApplyState
 * derives the look afresh each time, and again every LateUpdate. An element is registered with the
 * event system from enable to disable, and disabling clears its input flags. The two hold
 * components keep a held flag of their own and ask the Selectable or Button on the same object
 * whether a press counts.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kestrix::engine {

namespace {
EventSystem* FindEventSystem() {
    World* w = World::Current();
    return w != nullptr ? w->FindService<EventSystem>() : nullptr;
}
}  // namespace

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    if (EventSystem* es = EventSystem::Current()) es->Register(this);
    ApplyState();
}

// The flags and the graphic are reset after the event system calls, so a state change caused by
// dropping the selection cannot leave a tint behind. interactable_ is kept for the next enable.
void Selectable::OnDisable() {
    if (EventSystem* es = FindEventSystem()) {
        es->Unregister(this);
        if (es->selected() == gameObject()) es->SetSelected(nullptr);
    }
    pointerInside_ = 0;
    pointerDown_ = false;
    selected_ = false;
    if (Graphic* g = targetGraphic.Get()) {
        g->SetStateTint(Color::White());
        g->SetStateGreyscale(false);
    }
}

void Selectable::SetInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    // Dropping the press here means the later release raises no onPointerUp. A CanvasGroup that
    // blocks mid-press leaves the flag set, so that release is still reported.
    if (!on) pointerDown_ = false;
    ApplyState();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(gameObject()); }

// The order of the tests is the priority: a selected element under the pointer reports Selected,
// and shows Highlighted only once deselected.
SelectionState Selectable::currentState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (selected_) return SelectionState::Selected;
    if (pointerInside_ > 0) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

RectTransform* Selectable::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

void Selectable::Select() {
    if (EventSystem* es = EventSystem::Current()) es->SetSelected(gameObject());
}

void Selectable::ApplyState() {
    Graphic* g = targetGraphic.Get();
    if (g == nullptr) return;
    SelectionState s = currentState();
    Color tint = colors.normalColor;
    switch (s) {
        case SelectionState::Normal: tint = colors.normalColor; break;
        case SelectionState::Highlighted: tint = colors.highlightedColor; break;
        case SelectionState::Pressed: tint = colors.pressedColor; break;
        case SelectionState::Selected: tint = colors.selectedColor; break;
        case SelectionState::Disabled: tint = colors.disabledColor; break;
    }
    g->SetStateTint(tint);
    g->SetStateGreyscale(s == SelectionState::Disabled && greyscaleWhenDisabled);
}

void Selectable::LateUpdate() { ApplyState(); }  // a CanvasGroup above may have changed

void Selectable::OnPointerEnter(PointerEventData& /*e*/) {
    // A count rather than a flag: after two enters and one exit it is 1, so the element still
    // counts as hovered.
    ++pointerInside_;
    onPointerEnter.Invoke();
    ApplyState();
}

void Selectable::OnPointerExit(PointerEventData& /*e*/) {
    // OnDisable zeroes the count, so an exit may arrive without its enter. At -1 the next enter
    // would only reach 0 and show no highlight.
    pointerInside_ = std::max(0, pointerInside_ - 1);
    onPointerExit.Invoke();
    ApplyState();
}

void Selectable::OnPointerDown(PointerEventData& /*e*/) {
    if (!IsInteractable()) return;
    pointerDown_ = true;
    // Listeners run before ApplyState, so a handler that calls SetInteractable(false) is already
    // reflected in the final look.
    onPointerDown.Invoke();
    ApplyState();
}

void Selectable::OnPointerUp(PointerEventData& /*e*/) {
    if (!pointerDown_) return;
    pointerDown_ = false;
    onPointerUp.Invoke();
    ApplyState();
}

void Selectable::OnSelect() {
    selected_ = true;
    ApplyState();
}

void Selectable::OnDeselect() {
    selected_ = false;
    ApplyState();
}

void Button::OnPointerClick(PointerEventData& /*e*/) {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnSubmit() {
    if (IsInteractable()) onClick.Invoke();
}

// ---- press feedback

bool HoldToScaleButton::ButtonInteractable() const {
    // Without a Selectable on the object the press effect is always allowed.
    const auto* s = gameObject()->GetComponent<Selectable>();
    return s == nullptr || s->IsInteractable();
}

// Taken once; release, exit and disable all return to this value, overwriting any scale set in
// between.
void HoldToScaleButton::Awake() { originalScale_ = transform()->localScale(); }

void HoldToScaleButton::OnDisable() {
    held_ = false;
    transform()->SetLocalScale(originalScale_);
}

void HoldToScaleButton::OnPointerDown(PointerEventData& /*e*/) {
    if (!ButtonInteractable()) return;
    held_ = true;
    transform()->SetLocalScale(ScaleValue);
}

void HoldToScaleButton::OnPointerUp(PointerEventData& /*e*/) {
    held_ = false;
    transform()->SetLocalScale(originalScale_);
}

void HoldToScaleButton::OnPointerEnter(PointerEventData& /*e*/) {
    if (held_) transform()->SetLocalScale(ScaleValue);
}

// held_ stays true here, so coming back with the press still down enlarges the button again.
void HoldToScaleButton::OnPointerExit(PointerEventData& /*e*/) {
    if (held_) transform()->SetLocalScale(originalScale_);
}

void HoldToTriggerButton::OnPointerDown(PointerEventData& /*e*/) {
    heldTime_ = 0.0f;
    const auto* b = gameObject()->GetComponent<Button>();
    held_ = b != nullptr && b->IsInteractable();
}

void HoldToTriggerButton::OnPointerUp(PointerEventData& /*e*/) { held_ = false; }

void HoldToTriggerButton::OnDisable() { held_ = false; }

void HoldToTriggerButton::Update() {
    if (!held_) return;
    auto* b = gameObject()->GetComponent<Button>();
    // The timer pauses while the button is blocked and goes on from the same value afterwards.
    if (b == nullptr || !b->IsInteractable()) return;
    heldTime_ += Time::deltaTime();
    if (heldTime_ >= RateTime) {
        // Subtracting keeps the remainder: with RateTime 0.15 and 0.06 s frames, the third frame
        // reaches 0.18, fires and carries 0.03 over. One update fires at most once, however long
        // the frame.
        heldTime_ -= RateTime;
        b->onClick.Invoke();
    }
}

}  // namespace kestrix::engine
