#include "ui/TouchControlsView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/TouchControls.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "battle/InGameManager.h"
#include "ui/HudStyle.h"
#include "ui/DeferredImage.h"
#include "ui/InGameGUI.h"
#include "ui/PauseOverlay.h"

namespace kestrix {

using engine::Color;
using engine::InputButton;
using engine::Vector2;
using hud::Hex;

namespace {

constexpr float kCanvasHeight = engine::VirtualControlsLayout::kCanvasHeight;

struct ButtonLook {
    const char* label;
    const char* color;
    int labelSize;
};
// Indexed by InputButton; each its own hue so a glance finds the right one.
constexpr ButtonLook kLooks[engine::kOnScreenButtonCount] = {
    {"ATK", "#ff6a36", 44},       // ATK
    {"CHARGE", "#ffc83d", 26},    // CHARGE
    {"BLOCK", "#8fb0ff", 28},     // BLOCK
    {"KI", "#3ad1ff", 40},        // KI
    {"TELEPORT", "#c08bff", 22},  // TELEPORT
};

// Layout rects are y down from the top-left; the interface is y up from the bottom-left.
Vector2 ToUi(Vector2 p) { return {p.x, kCanvasHeight - p.y}; }

engine::UIImage* Disc(const char* name, engine::Transform* parent, Color color, float diameter) {
    engine::UIImage* img = hud::Panel(name, parent, color, diameter * 0.5f);
    hud::Place(img->gameObject(), {0, 0}, {0.5f, 0.5f}, {}, {diameter, diameter});
    return img;
}

engine::TextureHandle MakeRing(engine::TextureStore& store) {
    engine::TextureHandle tex = store.Create(engine::procedural::Ring(128, 10.0f), "Procedural/Ring");
    store.Register("Procedural/Ring", tex);
    return tex;
}

engine::UIImage* Ring(const char* name, engine::Transform* parent, Color color, float diameter) {
    engine::GameObject* go = engine::UI::CreateElement(name, parent);
    auto* img = go->AddComponent<DeferredImage>();
    img->color = color;
    img->raycastTarget = false;
    img->SetPath("Procedural/Ring", &MakeRing);
    hud::Place(go, {0, 0}, {0.5f, 0.5f}, {}, {diameter, diameter});
    return img;
}

void MoveTo(engine::UIImage* img, Vector2 layoutPoint) {
    if (img != nullptr) img->rectTransform()->SetAnchoredPosition(ToUi(layoutPoint));
}

}  // namespace

bool TouchControlsView::ClaimPointer(Vector2 canvasPos) {
    engine::EventSystem* events = engine::EventSystem::Current();
    engine::GameObject* hit = events != nullptr ? events->Raycast(canvasPos) : nullptr;
    if (hit == nullptr) return false;
    for (engine::Transform* t = hit->transform(); t != nullptr; t = t->parent()) {
        if (t->gameObject()->GetComponent<PassToScreenTap>() != nullptr) return false;
    }
    return true;
}

void TouchControlsView::Awake() {
    engine::GameObject* canvas = engine::UI::CreateCanvas("TouchControlsCanvas", 5);
    engine::GameObject* root = engine::UI::CreateFullScreen("TouchControls", canvas->transform());
    root_ = root;
    engine::Transform* parent = root->transform();
    const engine::VirtualControlsLayout& layout = engine::TouchControls::Get().virtualControls().layout();

    float baseSize = layout.joystick.w;
    base_ = Disc("JoystickBase", parent, Hex(hud::kInk, 0.34f), baseSize);
    baseRing_ = Ring("JoystickRing", parent, Color{1, 1, 1, 0.42f}, baseSize);
    knob_ = Disc("JoystickKnob", parent, Color{1, 1, 1, 0.5f}, baseSize * 0.46f);

    for (int b = 0; b < engine::kOnScreenButtonCount; ++b) {
        const engine::CanvasRect& r = layout.buttons[static_cast<size_t>(b)];
        const ButtonLook& look = kLooks[b];
        ButtonView& v = buttons_[static_cast<size_t>(b)];
        v.face = Disc("Face", parent, Hex(look.color, 0.3f), r.w);
        v.ring = Ring("Ring", parent, Hex(look.color, 0.85f), r.w);
        v.label = hud::Label(look.label, parent, look.label, look.labelSize, engine::FontFace::Title,
                             Color{1, 1, 1, 0.92f}, 2);
        v.label->SetAlignment(engine::TextAnchor::MiddleCenter);
        hud::Place(v.label->gameObject(), {0, 0}, {0.5f, 0.5f}, {}, {r.w, r.h});
        for (engine::Component* c :
             {static_cast<engine::Component*>(v.face.Get()), static_cast<engine::Component*>(v.ring.Get()),
              static_cast<engine::Component*>(v.label.Get())}) {
            c->gameObject()->GetComponent<engine::RectTransform>()->SetAnchoredPosition(ToUi(r.Center()));
        }
    }
    engine::TouchControls::Get().SetPointerClaim(&TouchControlsView::ClaimPointer);
}

void TouchControlsView::OnDestroy() {
    if (engine::World* w = engine::World::Current()) {
        if (auto* controls = w->FindService<engine::TouchControls>()) controls->SetPointerClaim(nullptr);
    }
}

bool TouchControlsView::drawn() const { return root_ && root_->activeInHierarchy(); }

Vector2 TouchControlsView::drawnKnob() const {
    if (!knob_) return {};
    Vector2 p = knob_->rectTransform()->anchoredPosition();
    return {p.x, kCanvasHeight - p.y};
}

void TouchControlsView::LateUpdate() {
    engine::GameObject* root = root_.Get();
    if (root == nullptr) return;
    const engine::TouchControls& controls = engine::TouchControls::Get();
    PauseOverlay* pause = PauseOverlay::I();
    InGameGUI* gui = InGameGUI::Peek();
    // Nothing to steer once the fight is decided.
    InGameManager* battle = InGameManager::Peek();
    bool over = (battle != nullptr && battle->battleEnded) ||
                (gui != nullptr && (gui->openedMenu != MenuId::None || gui->requestedSceneChange));
    bool want = controls.controlsVisible() && !(pause != nullptr && pause->isOpen()) && !over;
    if (root->activeSelf() != want) root->SetActive(want);
    if (!want) return;

    const engine::VirtualControls& v = controls.virtualControls();
    MoveTo(base_.Get(), v.joystickCenter());
    MoveTo(baseRing_.Get(), v.joystickCenter());
    MoveTo(knob_.Get(), v.knobPosition());
    bool steering = v.joystickActive();
    if (engine::UIImage* knob = knob_.Get()) knob->color = steering ? Hex(hud::kAccent, 0.85f) : Color{1, 1, 1, 0.5f};
    if (engine::UIImage* ring = baseRing_.Get()) ring->color.a = steering ? 0.7f : 0.42f;

    for (int b = 0; b < engine::kOnScreenButtonCount; ++b) {
        ButtonView& view = buttons_[static_cast<size_t>(b)];
        bool held = v.IsHeld(static_cast<InputButton>(b));
        if (engine::UIImage* face = view.face.Get()) face->color.a = held ? 0.78f : 0.3f;
        // Pressed buttons sink a little under the thumb.
        float s = held ? 0.92f : 1.0f;
        for (engine::Component* c :
             {static_cast<engine::Component*>(view.face.Get()), static_cast<engine::Component*>(view.ring.Get()),
              static_cast<engine::Component*>(view.label.Get())}) {
            if (c != nullptr) c->transform()->SetLocalScale({s, s, 1.0f});
        }
    }
}

}  // namespace kestrix
