/*
 * Draws the on-screen stick and action buttons over the battle and tells the controls which
 * presses belong to the interface instead. Awake builds the images from the layout the controls
 * hold and registers the claim that OnDestroy withdraws. Each frame LateUpdate decides whether the
 * controls show; if so, the hint and fade steps write into each button's state and Paint turns
 * that state into colours, words and scale. Both steps must come before Paint, or it would draw
 * the last frame's state.
 */
#include "ui/TouchControlsView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchControls.h"
#include "engine/render/Camera.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "battle/InGameManager.h"
#include "fighters/BaseCharacter.h"
#include "fighters/BasicState.h"
#include "fighters/FighterMoveController2D.h"
#include "ui/DeferredImage.h"
#include "ui/HudLayout.h"
#include "ui/HudStyle.h"
#include "ui/InGameGUI.h"
#include "ui/PauseOverlay.h"

#include <algorithm>
#include <cmath>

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
    {"ATK", "#ff6a36", 40},       // ATK
    {"CHARGE", "#ffc83d", 21},    // CHARGE
    {"BLOCK", "#8fb0ff", 22},     // BLOCK
    {"KI", "#3ad1ff", 34},        // KI
    {"TELEPORT", "#c08bff", 17},  // TELEPORT
};
// The ultimate's own colour: KI and CHARGE take it when they lead to it.
constexpr const char* kUltimateColor = "#ffe27a";

// Layout rects are y down from the top-left; the interface is y up from the bottom-left.
Vector2 ToUi(Vector2 p) { return {p.x, kCanvasHeight - p.y}; }

// A rounded panel whose corner radius is half its side, which makes it a circle. Its position is
// left at zero for the caller to set.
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
    // ClaimPointer acts on whatever the raycast hits, so a ring that could be hit would claim
    // presses meant for the control it surrounds.
    img->raycastTarget = false;
    img->SetPath("Procedural/Ring", &MakeRing);
    hud::Place(go, {0, 0}, {0.5f, 0.5f}, {}, {diameter, diameter});
    return img;
}

void MoveTo(engine::UIImage* img, Vector2 layoutPoint) {
    if (img != nullptr) img->rectTransform()->SetAnchoredPosition(ToUi(layoutPoint));
}

// Moves each channel toward the mean of the three and leaves alpha alone: (1, 0.5, 0) with amount
// 0.8 has mean 0.5 and becomes (0.6, 0.5, 0.4).
Color Grey(Color c, float amount) {
    float g = (c.r + c.g + c.b) / 3.0f;
    return {c.r + (g - c.r) * amount, c.g + (g - c.g) * amount, c.b + (g - c.b) * amount, c.a};
}

// Whether a disc (canvas, y down) touches a rectangle given by two corners in any order.
bool DiscTouches(const engine::CanvasRect& disc, Vector2 a, Vector2 b) {
    Vector2 c = disc.Center();
    float r = disc.w * 0.5f;
    // Clamping the centre to the rectangle gives the rectangle's nearest point; min and max put
    // the corners in the order std::clamp requires. With centre (100, 100), width 60 and a
    // rectangle from (120, 50) to (200, 150), the nearest point is (120, 100) and 400 <= 900, so
    // they touch.
    float x = std::clamp(c.x, std::min(a.x, b.x), std::max(a.x, b.x));
    float y = std::clamp(c.y, std::min(a.y, b.y), std::max(a.y, b.y));
    return (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= r * r;
}

}  // namespace

// Answers whether a press at this point belongs to the interface rather than the controls. With no
// event system, or nothing hit, the press is left unclaimed.
bool TouchControlsView::ClaimPointer(Vector2 canvasPos) {
    engine::EventSystem* events = engine::EventSystem::Current();
    engine::GameObject* hit = events != nullptr ? events->Raycast(canvasPos) : nullptr;
    if (hit == nullptr) return false;
    // The marker may sit on the hit object or on any ancestor, so one PassToScreenTap on a parent
    // lets presses through for its whole subtree.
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
    // The layout is the HUD's content; the controls test pointers against the same rects.
    engine::TouchControls::Get().SetVirtualLayout(HudLayout::Get().controls);
    const engine::VirtualControlsLayout& layout = engine::TouchControls::Get().virtualControls().layout();

    // The tutorial finds the controls by these names ("DynamicRegion", "Joystick-0", "<BUTTON>-Button").
    engine::GameObject* region = engine::UI::CreateElement("DynamicRegion", parent);
    hud::Place(region, {0, 0}, {0.5f, 0.5f}, ToUi(layout.joystickRegion.Center()),
               {layout.joystickRegion.w, layout.joystickRegion.h});
    float baseSize = layout.joystick.w;
    base_ = Disc("Joystick-0", parent, Hex(hud::kInk, 0.34f), baseSize);
    baseRing_ = Ring("JoystickRing", parent, Color{1, 1, 1, 0.42f}, baseSize);
    knob_ = Disc("JoystickKnob", parent, Color{1, 1, 1, 0.5f}, baseSize * 0.46f);

    for (int b = 0; b < engine::kOnScreenButtonCount; ++b) {
        const engine::CanvasRect& r = layout.buttons[static_cast<size_t>(b)];
        const ButtonLook& look = kLooks[b];
        ButtonView& v = buttons_[static_cast<size_t>(b)];
        // The object keeps this name when the word on it changes, so "KI-Button" can still be
        // found while it reads ULT.
        v.face = Disc((std::string(look.label) + "-Button").c_str(), parent, Hex(look.color, 0.3f), r.w);
        v.ring = Ring("Ring", parent, Hex(look.color, 0.85f), r.w);
        v.label = hud::Label(look.label, parent, look.label, look.labelSize, engine::FontFace::Title,
                             Color{1, 1, 1, 0.92f}, 2);
        v.label->SetAlignment(engine::TextAnchor::MiddleCenter);
        hud::Place(v.label->gameObject(), {0, 0}, {0.5f, 0.5f}, {}, {r.w, r.h * 0.6f});
        v.caption = hud::Label("Caption", parent, "", 15, engine::FontFace::Title, Hex(kUltimateColor), 2);
        v.caption->SetAlignment(engine::TextAnchor::MiddleCenter);
        hud::Place(v.caption->gameObject(), {0, 0}, {0.5f, 0.5f}, {}, {r.w, 16});
        for (engine::Component* c :
             {static_cast<engine::Component*>(v.face.Get()), static_cast<engine::Component*>(v.ring.Get()),
              static_cast<engine::Component*>(v.label.Get())}) {
            c->gameObject()->GetComponent<engine::RectTransform>()->SetAnchoredPosition(ToUi(r.Center()));
        }
        // Layout y grows downward, so adding 24% of the height puts the caption below the centre:
        // for a height of 100 it sits 24 units lower.
        v.caption->rectTransform()->SetAnchoredPosition(ToUi(r.Center() + Vector2{0, r.h * 0.24f}));
        // UpdateHints rewrites only KI's label, so the other buttons keep the word stored here.
        // Setting shownLabel to match spares Paint a needless text update on its first pass.
        v.state.label = look.label;
        v.shownLabel = look.label;
    }
    engine::TouchControls::Get().SetPointerClaim(&TouchControlsView::ClaimPointer);
}

// Withdraws the claim set in Awake, so the controls no longer ask this view about presses. A world
// or service that is already gone is skipped.
void TouchControlsView::OnDestroy() {
    if (engine::World* w = engine::World::Current()) {
        if (auto* controls = w->FindService<engine::TouchControls>()) controls->SetPointerClaim(nullptr);
    }
}

bool TouchControlsView::drawn() const { return root_ && root_->activeInHierarchy(); }

// Undoes ToUi, so the result is in layout coordinates, y down, like the knob position the controls
// report. Without a knob it is the zero point.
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
    // One sign is enough: the battle's own flag, a result menu named by the end sequence, or a
    // requested scene change. A missing battle or HUD does not count as over.
    bool over = (battle != nullptr && battle->battleEnded) ||
                (gui != nullptr && (gui->openedMenu != MenuId::None || gui->requestedSceneChange));
    bool want = controls.controlsVisible() && !(pause != nullptr && pause->isOpen()) && !over;
    if (root->activeSelf() != want) root->SetActive(want);
    if (!want) return;

    UpdateHints();
    UpdateFades();
    const engine::VirtualControls& v = controls.virtualControls();
    MoveTo(base_.Get(), v.joystickCenter());
    MoveTo(baseRing_.Get(), v.joystickCenter());
    MoveTo(knob_.Get(), v.knobPosition());
    bool steering = v.joystickActive();
    // A steering thumb keeps the stick plain: it is being looked at.
    float stickFade = steering ? 1.0f : joystickFade_;
    // The alpha is worked out from constants each time; multiplying the current alpha by the fade
    // would shrink it further every frame.
    if (engine::UIImage* base = base_.Get()) base->color.a = 0.34f * stickFade;
    if (engine::UIImage* knob = knob_.Get()) {
        knob->color = steering ? Hex(hud::kAccent, 0.85f) : Color{1, 1, 1, 0.5f * stickFade};
    }
    if (engine::UIImage* ring = baseRing_.Get()) ring->color.a = (steering ? 0.7f : 0.42f) * stickFade;

    for (int b = 0; b < engine::kOnScreenButtonCount; ++b) Paint(b, v.IsHeld(static_cast<InputButton>(b)));
}

// Returns a copy. A value outside the buttons gives a default state, and so does a negative one,
// which turns into a huge index.
TouchControlsView::ButtonState TouchControlsView::buttonState(InputButton b) const {
    size_t i = static_cast<size_t>(b);
    return i < buttons_.size() ? buttons_[i].state : ButtonState{};
}

// What the player's fighter can do now decides how KI, TELEPORT and CHARGE look.
void TouchControlsView::UpdateHints() {
    InGameManager* battle = InGameManager::Peek();
    BaseCharacter* player = battle != nullptr ? battle->playerP1.Get() : nullptr;
    auto can = [player](StateID id) {
        BasicState* state = player != nullptr ? player->FindState(id) : nullptr;
        return state != nullptr && state->CanEnterState();
    };
    // With no battle, no player or no such state these are false, so KI, TELEPORT and CHARGE are
    // drawn greyed.
    bool blast = can(StateID::NormalMoveStateID);
    bool teleport = can(StateID::DashStateID);
    bool ultimate = can(StateID::UltimateMoveStateID);
    bool charging = player != nullptr && player->stateID() == StateID::ChargeEnergyStateID;
    // Charging at full ki goes up a form while there is one above.
    bool transform = player != nullptr && !player->isMaxPowerLevel() && player->KI() >= player->maxKI;

    // While charging, KI stands for the ultimate instead of the blast, so it is greyed if the
    // ultimate cannot start, even where a blast could.
    ButtonState& ki = buttons_[static_cast<size_t>(InputButton::KI)].state;
    ki.ready = charging ? ultimate : blast;
    ki.label = charging && ultimate ? "ULT" : "KI";
    ki.caption = charging && ultimate ? "NOW!" : "";
    ki.ultimate = charging && ultimate;
    ButtonState& tp = buttons_[static_cast<size_t>(InputButton::TELEPORT)].state;
    tp.ready = teleport;
    ButtonState& charge = buttons_[static_cast<size_t>(InputButton::CHARGE)].state;
    charge.ready = transform || ultimate;
    // Going up a form outranks the ultimate. Otherwise the hint moves along: before charging,
    // CHARGE shows "+KI = ULT"; once charging, its caption is empty and KI shows "NOW!".
    charge.caption = transform ? "TRANSFORM" : (ultimate && !charging ? "+KI = ULT" : "");
    charge.ultimate = !transform && ultimate && !charging;
}

// A control fades while a fighter's body is beneath it.
void TouchControlsView::UpdateFades() {
    const HudLayout& layout = HudLayout::Get();
    InGameManager* battle = InGameManager::Peek();
    const engine::Camera* camera = engine::Camera::main();
    struct Box {
        Vector2 a, b;
    };
    std::array<Box, 2> boxes{};
    int count = 0;
    if (battle != nullptr && camera != nullptr) {
        for (BaseCharacter* f : {battle->playerP1.Get(), battle->npcP2.Get()}) {
            if (f == nullptr) continue;
            const FighterMoveController2D* mover = f->moveHandler.Get();
            Vector2 half = mover != nullptr ? mover->colliderSize * 0.5f : Vector2{11, 25};
            engine::Vector3 p = f->transform()->position();
            boxes[static_cast<size_t>(count++)] = {camera->WorldToCanvasPoint({p.x - half.x, p.y - half.y, 0}),
                                                   camera->WorldToCanvasPoint({p.x + half.x, p.y + half.y, 0})};
        }
    }
    auto under = [&](const engine::CanvasRect& disc) {
        for (int i = 0; i < count; ++i) {
            if (DiscTouches(disc, boxes[static_cast<size_t>(i)].a, boxes[static_cast<size_t>(i)].b)) return true;
        }
        return false;
    };
    // Eased over about a tenth of a second of real time, so a pause does not freeze a half fade.
    float step = std::min(1.0f, engine::Time::unscaledDeltaTime() * 10.0f);
    // Each frame covers a share of the remaining distance, capped at all of it so a long frame
    // cannot overshoot. At 60 frames a second the share is about 0.167: from 1 toward 0.4 the
    // first step lands near 0.9.
    auto ease = [&](float& fade, bool covered) {
        float target = covered ? layout.coveredAlpha : 1.0f;
        fade += (target - fade) * step;
        // Steps that shrink with the distance would creep toward the target without settling, so
        // the last hundredth is jumped.
        if (std::fabs(fade - target) < 0.01f) fade = target;
    };
    const engine::VirtualControlsLayout& controls = engine::TouchControls::Get().virtualControls().layout();
    ease(joystickFade_, under(controls.joystick));
    for (int b = 0; b < engine::kOnScreenButtonCount; ++b) {
        ease(buttons_[static_cast<size_t>(b)].state.fade, under(controls.buttons[static_cast<size_t>(b)]));
    }
}

void TouchControlsView::Paint(int b, bool held) {
    ButtonView& view = buttons_[static_cast<size_t>(b)];
    const ButtonLook& look = kLooks[b];
    const ButtonState& st = view.state;
    Color hue = st.ultimate ? Hex(kUltimateColor) : Hex(look.color);
    // Greyed and dim when the action cannot happen; a slow beat when it can lead somewhere new.
    float beat = 0.5f + 0.5f * std::sin(engine::Time::realtimeSinceStartup() * 6.0f);
    // The pulse needs both a possible action and a caption. The beat swings between 0 and 1 about
    // once a second, at 6 radians a second of real time.
    bool hinted = st.ready && !st.caption.empty();
    if (engine::UIImage* face = view.face.Get()) {
        face->color = st.ready ? hue : Grey(hue, 0.8f);
        // Set after the colour, whose assignment replaces the alpha too. Held outranks readiness,
        // so even a greyed button answers a press: held at fade 0.5 gives 0.39.
        face->color.a = (held ? 0.78f : (st.ready ? 0.32f : 0.14f)) * st.fade;
    }
    if (engine::UIImage* ring = view.ring.Get()) {
        ring->color = st.ready ? hue : Grey(hue, 0.8f);
        ring->color.a = (st.ready ? (hinted ? 0.7f + 0.3f * beat : 0.9f) : 0.35f) * st.fade;
    }
    if (engine::Text* label = view.label.Get()) {
        if (view.shownLabel != st.label) {
            view.shownLabel = st.label;
            label->SetText(st.label);
        }
        label->color = Color{1, 1, 1, (st.ready ? 0.95f : 0.4f) * st.fade};
        // The word moves up to make room for a hint.
        const engine::CanvasRect& r =
            engine::TouchControls::Get().virtualControls().layout().buttons[static_cast<size_t>(b)];
        // Subtracting in layout coordinates raises the word: with a caption present and a height
        // of 100, by 10 units.
        label->rectTransform()->SetAnchoredPosition(
            ToUi(r.Center() - Vector2{0, st.caption.empty() ? 0.0f : r.h * 0.1f}));
    }
    if (engine::Text* caption = view.caption.Get()) {
        if (view.shownCaption != st.caption) {
            view.shownCaption = st.caption;
            caption->SetText(st.caption);
        }
        caption->color = Hex(kUltimateColor, st.fade);
    }
    // Pressed buttons sink a little under the thumb; a hinted one breathes.
    float s = held ? 0.92f : (hinted ? 1.0f + 0.05f * beat : 1.0f);
    // A press outranks the beat: held gives 0.92, a hint 1.0 to 1.05. The scale is set outright,
    // so it does not build up from frame to frame.
    for (engine::Component* c :
         {static_cast<engine::Component*>(view.face.Get()), static_cast<engine::Component*>(view.ring.Get()),
          static_cast<engine::Component*>(view.label.Get()), static_cast<engine::Component*>(view.caption.Get())}) {
        if (c != nullptr) c->transform()->SetLocalScale({s, s, 1.0f});
    }
}

}  // namespace kestrix
