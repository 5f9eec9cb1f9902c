#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

namespace kestrix::engine {

class Graphic;
class RectTransform;

/// Tints of a selectable's target graphic per state (multiplied into its colour).
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.94f, 0.94f, 0.94f, 1};
    Color pressedColor{0.75f, 0.75f, 0.75f, 1};
    Color selectedColor{0.94f, 0.94f, 0.94f, 1};
    Color disabledColor{0.55f, 0.55f, 0.55f, 0.7f};
};

enum class SelectionState : uint8_t { Normal, Highlighted, Pressed, Selected, Disabled };

/// Base of the elements a player operates (buttons, input fields): hover and
/// press state, keyboard/pad selection, and the look of each state on a
/// target graphic. Not interactable (its own flag, or a CanvasGroup above
/// it) it shows the disabled tint, greyscale when `greyscaleWhenDisabled`,
/// and ignores presses.
class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    Selectable() = default;

    [[nodiscard]] bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    /// Its own flag and every enabled CanvasGroup above it allow interaction.
    [[nodiscard]] bool IsInteractable() const;

    /// The graphic that shows the state; the Graphic on this object unless set.
    Ref<Graphic> targetGraphic;
    ColorBlock colors;
    bool greyscaleWhenDisabled = true;

    /// Raised for every pointer that enters or leaves, and for presses and
    /// releases while interactable.
    Event<> onPointerEnter;
    Event<> onPointerExit;
    Event<> onPointerDown;
    Event<> onPointerUp;

    [[nodiscard]] SelectionState currentState() const;
    [[nodiscard]] bool isPointerInside() const { return pointerInside_ > 0; }
    [[nodiscard]] bool isPointerDown() const { return pointerDown_; }
    [[nodiscard]] bool isSelected() const { return selected_; }
    [[nodiscard]] RectTransform* rectTransform() const;

    /// Makes this the event system's selected element.
    void Select();

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

protected:
    /// Pushes the current state's look to the target graphic.
    void ApplyState();

private:
    bool interactable_ = true;
    int pointerInside_ = 0;
    bool pointerDown_ = false;
    bool selected_ = false;
};

/// A pressable element: `onClick` fires when a pointer goes down and up on
/// it, or when it is selected and confirmed (Enter, pad A).
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Button() = default;

    Event<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit() override;
};

/// Press feedback: the button grows to `ScaleValue` while held and the
/// pointer is on it, and goes back to the scale it had at creation.
class HoldToScaleButton : public Component,
                          public IPointerDownHandler,
                          public IPointerUpHandler,
                          public IPointerEnterHandler,
                          public IPointerExitHandler {
public:
    HoldToScaleButton() = default;

    Vector3 ScaleValue{1.2f, 1.2f, 1.2f};

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    [[nodiscard]] bool held() const { return held_; }

private:
    [[nodiscard]] bool ButtonInteractable() const;
    Vector3 originalScale_{1, 1, 1};
    bool held_ = false;
};

/// Repeat while held: a long press fires the button's onClick every
/// `RateTime` seconds of game time, the first after `RateTime` (the press's
/// own click still comes from the button on release).
class HoldToTriggerButton : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    HoldToTriggerButton() = default;

    float RateTime = 0.15f;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDisable() override;
    void Update() override;

    [[nodiscard]] bool held() const { return held_; }

private:
    float heldTime_ = 0.0f;
    bool held_ = false;
};

}  // namespace kestrix::engine
