#include "ui/HudStyle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"

namespace kestrix::hud {

using engine::Color;
using engine::Vector2;

Color Hex(const char* text, float alpha) {
    Color c = Color::White();
    (void)Color::FromHex(text, c);
    c.a = alpha;
    return c;
}

void Place(engine::GameObject* go, Vector2 anchor, Vector2 pivot, Vector2 pos, Vector2 size) {
    auto* r = go != nullptr ? go->GetComponent<engine::RectTransform>() : nullptr;
    if (r == nullptr) return;
    r->SetAnchors(anchor, anchor);
    r->SetPivot(pivot);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(pos);
}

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
    t->SetWrap(false);
    if (outline > 0) t->SetOutline(outline, Hex(kInk));
    return t;
}

engine::Button* RoundButton(std::string name, engine::Transform* parent, std::string_view label, Color fill,
                            Color labelColor, int labelSize, float radius) {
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

}  // namespace kestrix::hud
