/*
 * Small builders that give the interface its common look, each layered on a simpler one: Panel on
 * Image, RoundButton with a Label inside, MenuButton on RoundButton plus a FocusLook. FocusLook
 * finds its button, fill and label once in Awake and then, every LateUpdate, repaints and rescales
 * them from the button's current state. Because it reads the hierarchy when it wakes, the label
 * and the size have to be in place before it is added.
 */
#include "ui/HudStyle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"

#include <algorithm>
#include <cmath>

namespace kestrix::hud {

using engine::Color;
using engine::Vector2;

Color Hex(const char* text, float alpha) {
    Color c = Color::White();
    (void)Color::FromHex(text, c);
    // Set after parsing, so the argument decides the alpha whatever the text produced.
    c.a = alpha;
    return c;
}

void Place(engine::GameObject* go, Vector2 anchor, Vector2 pivot, Vector2 pos, Vector2 size) {
    auto* r = go != nullptr ? go->GetComponent<engine::RectTransform>() : nullptr;
    if (r == nullptr) return;
    // Both anchors are the same point, so the rectangle does not stretch with its parent and the
    // size delta is its actual size. A null object, or one without a RectTransform, is left alone.
    r->SetAnchors(anchor, anchor);
    r->SetPivot(pivot);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(pos);
}

// With corner {1, 1} and pos {-20, -20}, the element's top right corner sits 20 units in from the
// parent's top right corner.
void Pin(engine::GameObject* go, Vector2 corner, Vector2 pos, Vector2 size) { Place(go, corner, corner, pos, size); }

engine::UIImage* Image(std::string name, engine::Transform* parent, Color color) {
    engine::UIImage* img = engine::UI::CreateImage(std::move(name), parent, color);
    img->raycastTarget = false;
    return img;
}

engine::UIImage* Panel(std::string name, engine::Transform* parent, Color color, float radius) {
    engine::UIImage* img = Image(std::move(name), parent, color);
    img->SetRoundedPanel(radius);
    return img;
}

engine::Text* Label(std::string name, engine::Transform* parent, std::string_view text, int size, engine::FontFace face,
                    Color color, int outline) {
    engine::Text* t = engine::UI::CreateText(std::move(name), parent, text, size, face);
    t->color = color;
    t->raycastTarget = false;
    // Long text runs past its box on one line instead of breaking into a second.
    t->SetWrap(false);
    if (outline > 0) t->SetOutline(outline, Hex(kInk));
    return t;
}

engine::Button* RoundButton(std::string name, engine::Transform* parent, std::string_view label, Color fill,
                            Color labelColor, int labelSize, float radius) {
    // Created without a caption so that the text can come from Label below, with its font and its
    // pass-through for pointers; an empty label adds no text object at all.
    engine::Button* b = engine::UI::CreateButton(std::move(name), parent, "");
    auto* img = b->gameObject()->GetComponent<engine::UIImage>();
    img->color = fill;
    img->SetRoundedPanel(radius);
    // Dimmer at rest, full colour under the pointer, darker while pressed.
    b->colors.normalColor = Color{0.88f, 0.88f, 0.88f, 1.0f};
    b->colors.highlightedColor = Color::White();
    b->colors.selectedColor = Color::White();
    b->colors.pressedColor = Color{0.68f, 0.68f, 0.68f, 1.0f};
    auto* grow = b->gameObject()->AddComponent<engine::HoldToScaleButton>();
    grow->ScaleValue = {1.06f, 1.06f, 1.0f};
    if (!label.empty()) {
        engine::Text* t = Label("Text", b->transform(), label, labelSize, engine::FontFace::Title, labelColor, 0);
        t->rectTransform()->SetFullScreen();
        t->SetAlignment(engine::TextAnchor::MiddleCenter);
    }
    return b;
}

engine::Button* MenuButton(std::string name, engine::Transform* parent, std::string_view label, int labelSize,
                           Vector2 size) {
    engine::Button* b = RoundButton(std::move(name), parent, label, Hex("#2a2833", 0.98f), Hex(kPaper), labelSize, 20);
    // The size comes before FocusLook is added because its Awake places the markers from it. The
    // colours can follow afterwards, as they are first read in LateUpdate.
    b->rectTransform()->SetSizeDelta(size);
    // The focus look owns the size; the press grow would fight it.
    if (auto* grow = b->gameObject()->GetComponent<engine::HoldToScaleButton>()) grow->SetEnabled(false);
    auto* look = b->gameObject()->AddComponent<FocusLook>();
    look->restFill = Hex("#2a2833", 0.98f);
    look->focusFill = Hex(kAccent);
    look->restLabel = Hex(kPaper);
    look->focusLabel = Hex(kInk);
    return b;
}

namespace {
// Undoes the sRGB curve per channel before weighting, since the weights apply to linear light; the
// clamp keeps out-of-range channels from skewing the sum.
float Luminance(Color c) {
    auto channel = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}
}  // namespace

float Contrast(Color a, Color b) {
    float la = Luminance(a), lb = Luminance(b);
    // Taking the larger over the smaller makes the argument order irrelevant. The 0.05 keeps the
    // divisor above zero: white on black gives 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

void FocusLook::Awake() {
    button_ = gameObject()->GetComponent<engine::Button>();
    fill_ = gameObject()->GetComponent<engine::UIImage>();
    // Looked up before the markers exist, because they are Text children too and could be found in
    // place of the label.
    label_ = gameObject()->GetComponentInChildren<engine::Text>(true);
    // Chevrons just outside the button's ends, pointing at it.
    auto* rect = gameObject()->GetComponent<engine::RectTransform>();
    float half = rect != nullptr ? rect->sizeDelta().x * 0.5f : 100.0f;
    for (int side = 0; side < 2; ++side) {
        engine::Text* m = Label(side == 0 ? "FocusMarkerLeft" : "FocusMarkerRight", transform(), side == 0 ? ">" : "<",
                                56, engine::FontFace::Title, Hex(kAccent), 3);
        m->SetAlignment(engine::TextAnchor::MiddleCenter);
        m->rectTransform()->SetSizeDelta({40, 70});
        // A button 300 wide gets its markers centred at x = -180 and 180, which is half its width
        // plus 30.
        m->rectTransform()->SetAnchoredPosition({(side == 0 ? -1.0f : 1.0f) * (half + 30.0f), 2});
        m->gameObject()->SetActive(false);
        markers_[side] = m;
    }
}

bool FocusLook::focused() const { return button_ && button_->isSelected(); }

engine::Text* FocusLook::marker(int side) const { return markers_[side == 0 ? 0 : 1].Get(); }

void FocusLook::LateUpdate() {
    engine::Button* b = button_.Get();
    if (b == nullptr) return;
    bool inside = b->isPointerInside();
    // Focus moves only on the frame the pointer enters. Selecting whenever it is inside would let
    // a resting mouse take the focus back each time keys or a pad moved it.
    if (inside && !wasInside_ && !b->isSelected()) b->Select();
    wasInside_ = inside;
    bool on = b->isSelected();
    if (engine::UIImage* fill = fill_.Get()) fill->color = on ? focusFill : restFill;
    if (engine::Text* label = label_.Get()) label->color = on ? focusLabel : restLabel;
    for (auto& m : markers_) {
        if (engine::Text* t = m.Get(); t != nullptr && t->gameObject()->activeSelf() != on)
            t->gameObject()->SetActive(on);
    }
    bool pressed = b->currentState() == engine::SelectionState::Pressed;
    // The two factors multiply: a focused button at the default scale shrinks from 1.1 to 1.056
    // while pressed, an unfocused one from 1 to 0.96.
    float s = (on ? focusScale : 1.0f) * (pressed ? 0.96f : 1.0f);
    transform()->SetLocalScale({s, s, 1.0f});
}

}  // namespace kestrix::hud
