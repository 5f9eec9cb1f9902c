#include "ui/HudView.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "ui/Hub.h"
#include "ui/InGameGUI.h"

namespace kestrix {

using engine::Color;
using engine::Vector2;

namespace {
constexpr Vector2 kBarSize{460.0f, 26.0f};

Color Hex(const char* text) {
    Color c = Color::White();
    (void)Color::FromHex(text, c);
    return c;
}

engine::RectTransform* Rect(engine::Component* c) { return c->gameObject()->GetComponent<engine::RectTransform>(); }

// Pins an element to a corner of the canvas (anchor and pivot both there).
void Pin(engine::Component* c, Vector2 corner, Vector2 offset) {
    engine::RectTransform* r = Rect(c);
    if (r == nullptr) return;
    r->SetAnchors(corner, corner);
    r->SetPivot(corner);
    r->SetAnchoredPosition(offset);
}
}  // namespace

void HudView::Awake() {
    engine::GameObject* canvas = engine::UI::CreateCanvas("HudCanvas", 10);
    BuildGauge(p1_, canvas, true);
    BuildGauge(p2_, canvas, false);
    banner_ = engine::UI::CreateText("Banner", canvas->transform(), "", 96, engine::FontFace::Title, {0, 60},
                                     {900, 140});
    banner_->SetAlignment(engine::TextAnchor::MiddleCenter);
    banner_->SetOutline(3, Hex("#15141a"));
}

void HudView::BuildGauge(Gauge& g, engine::GameObject* canvas, bool left) {
    Vector2 corner = left ? Vector2{0, 1} : Vector2{1, 1};
    float side = left ? 1.0f : -1.0f;
    engine::UIImage* back =
        engine::UI::CreateImage("HpBack", canvas->transform(), Color{0.08f, 0.08f, 0.1f, 0.85f}, {}, kBarSize);
    Pin(back, corner, {side * 24.0f, -24.0f});
    g.delay = engine::UI::CreateImage("IMG_DELAYHP", canvas->transform(), Hex("#e9e2d0"), {}, kBarSize);
    g.hp = engine::UI::CreateImage("IMG_HP", canvas->transform(), left ? Hex("#3aa0ff") : Hex("#ff6a2a"),
                                   {}, kBarSize);
    for (engine::UIImage* bar : {g.delay.Get(), g.hp.Get()}) {
        bar->type = engine::ImageType::Filled;
        bar->fillOrigin = left ? engine::FillOrigin::Left : engine::FillOrigin::Right;
        Pin(bar, corner, {side * 24.0f, -24.0f});
    }
    g.ki = engine::UI::CreateText("TXT_KI", canvas->transform(), "0%", 26, engine::FontFace::Title, {}, {160, 34});
    g.ki->SetAlignment(left ? engine::TextAnchor::MiddleLeft : engine::TextAnchor::MiddleRight);
    g.ki->SetOutline(2, Hex("#15141a"));
    Pin(g.ki.Get(), corner, {side * 24.0f, -56.0f});
    g.combo = engine::UI::CreateText("ComboText", canvas->transform(), "", 44, engine::FontFace::Title, {}, {260, 60});
    g.combo->SetAlignment(left ? engine::TextAnchor::MiddleLeft : engine::TextAnchor::MiddleRight);
    g.combo->SetOutline(2, Hex("#15141a"));
    Pin(g.combo.Get(), corner, {side * 24.0f, -150.0f});
}

void HudView::UpdateGauge(Gauge& g, bool left) {
    InGameGUI* gui = InGameGUI::Peek();
    if (gui == nullptr) return;
    Hub* hub = (left ? gui->p1Hub : gui->p2Hub).Get();
    if (hub == nullptr) return;
    if (engine::UIImage* hp = g.hp.Get()) hp->SetFillAmount(hub->hpFill);
    if (engine::UIImage* delay = g.delay.Get()) delay->SetFillAmount(hub->delayHpFill);
    if (engine::Text* ki = g.ki.Get(); ki != nullptr && g.shownKi != hub->kiText) {
        g.shownKi = hub->kiText;
        ki->SetText(g.shownKi);
    }
    // The player's counter (hits landed on the opponent) sits on the player's side.
    bool shown = left ? gui->comboPanelP1Shown : gui->comboPanelP2Shown;
    int count = shown ? (left ? gui->mHitCounterP1 : gui->mHitCounterP2) : 0;
    if (engine::Text* combo = g.combo.Get(); combo != nullptr && count != g.shownCombo) {
        g.shownCombo = count;
        combo->SetText(count > 1 ? std::to_string(count) + " HITS" : std::string());
    }
}

void HudView::LateUpdate() {
    UpdateGauge(p1_, true);
    UpdateGauge(p2_, false);
    InGameGUI* gui = InGameGUI::Peek();
    engine::Text* banner = banner_.Get();
    if (gui == nullptr || banner == nullptr) return;
    const char* text = "";
    auto on = [](const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); };
    if (on(gui->readyImg)) text = "READY";
    if (on(gui->fightImg)) text = "FIGHT!";
    if (on(gui->koImg)) text = "K.O.";
    if (on(gui->winImg)) text = "YOU WIN";
    if (on(gui->loseImg)) text = "YOU LOSE";
    if (text != shownBanner_) {
        shownBanner_ = text;
        banner->SetText(text);
    }
}

}  // namespace kestrix
