#include "ui/HudView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/Texture.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "battle/InGameManager.h"
#include "fighters/BaseCharacter.h"
#include "services/AudioManager.h"
#include "ui/DeferredImage.h"
#include "combat/UltimateMoveStates.h"
#include "ui/HudLayout.h"
#include "ui/HudStyle.h"
#include "ui/Hub.h"
#include "ui/InGameGUI.h"
#include "ui/PauseOverlay.h"
#include "ui/menus/DialogManager.h"
#include "ui/screens/PauseMenu.h"
#include "ui/TouchControlsView.h"
#include "ui/UIFlashFX.h"

namespace kestrix {

using engine::Color;
using engine::Vector2;
using hud::Hex;

namespace {

constexpr Vector2 kTopLeft{0, 1};
constexpr Vector2 kTopRight{1, 1};
constexpr float kPad = 6.0f;  // inside the gauge panel, around the avatar and the bars
constexpr float kHpHeight = 14.0f;
constexpr float kKiLineHeight = 6.0f;
constexpr float kComboCentre = 62.0f;  // the number's middle, down from the combo panel's top
// The push button sits between the joystick area (x < 560) and the button fan (x > 910),
// with room for its pulse (6 %) and press growth (6 %) on the left.
constexpr Vector2 kPushCentre{648.0f, 560.0f};  // draw-list pixels, y down
constexpr Vector2 kPushSize{150.0f, 116.0f};

struct BannerLook {
    const char* text;
    const char* color;
};
// Indexed by HudView::shownBanner(): none, READY, FIGHT, KO, YOU WIN, YOU LOSE.
constexpr BannerLook kBanners[] = {
    {"", kestrix::hud::kAccent}, {"READY", "#ffc83d"},   {"FIGHT!", "#ff6a36"},
    {"K.O.", "#ff3b4e"},         {"YOU WIN", "#ffd54a"}, {"YOU LOSE", "#8fb0ff"},
};

bool On(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A side's own x: the right panel mirrors the left one.
Vector2 Side(bool left, Vector2 p) { return {left ? p.x : -p.x, p.y}; }

std::string Upper(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

namespace {
// A softer, wider glow than the effects' one: it has to read behind a word, not a spark.
engine::TextureHandle MakeBannerGlow(engine::TextureStore& store) {
    engine::TextureHandle tex = store.Create(engine::procedural::RadialGlow(128, 1.2f), "UI/BannerGlow");
    store.Register("UI/BannerGlow", tex);
    return tex;
}
}  // namespace

// ---- building ----------------------------------------------------------------

engine::Button* HudView::pauseButton() const { return pauseButton_.Get(); }
engine::Button* HudView::pushButton() const { return pushButton_.Get(); }
engine::Text* HudView::bannerText() const { return bannerText_.Get(); }
engine::Text* HudView::comboText(bool left) const { return (left ? p1_ : p2_).comboText.Get(); }
float HudView::kiLineFill(bool left) const {
    const engine::UIImage* line = (left ? p1_ : p2_).kiLine.Get();
    return line != nullptr ? line->fillAmount : 0.0f;
}

void HudView::Awake() {
    engine::GameObject* canvas = engine::UI::CreateCanvas("HudCanvas", 10);
    BuildGauge(p1_, canvas, true);
    BuildGauge(p2_, canvas, false);
    BuildCombo(p1_, canvas, true);
    BuildCombo(p2_, canvas, false);
    BuildBanner(canvas);
    BuildButtons(canvas);
}

void HudView::BuildGauge(Gauge& g, engine::GameObject* canvas, bool left) {
    // A slim strip in its top corner: avatar, name with the ki percentage, HP bar, ki line.
    const engine::CanvasRect area = HudLayout::Get().leftGauge;
    const Vector2 panelSize{area.w, area.h};
    const float avatar = area.h - 2.0f * kPad;
    const float x0 = avatar + 2.0f * kPad + 4.0f;  // where the name and the bars start
    const float barWidth = area.w - x0 - 2.0f * kPad;
    const float hpTop = 31.0f;
    const float kiTop = hpTop + kHpHeight + 9.0f;
    Vector2 corner = left ? kTopLeft : kTopRight;
    engine::GameObject* root = engine::UI::CreateElement(left ? "P1Gauge" : "P2Gauge", canvas->transform());
    hud::Pin(root, corner, Side(left, {area.x, -area.y}), panelSize);
    engine::Transform* parent = root->transform();

    hud::Pin(hud::Panel("Panel", parent, Hex(hud::kPanel, 0.74f), 14)->gameObject(), corner, {0, 0}, panelSize);
    // A thin accent edge along the bottom ties both panels to the interface's one colour.
    hud::Pin(hud::Image("Edge", parent, Hex(hud::kAccent, 0.85f))->gameObject(), corner,
             Side(left, {x0, -(area.h - 4.0f)}), {barWidth, 2});

    // Framed avatar: accent frame, ink inset, then the portrait.
    hud::Pin(hud::Panel("AvatarFrame", parent, Hex(hud::kAccent), 10)->gameObject(), corner, Side(left, {kPad, -kPad}),
             {avatar, avatar});
    hud::Pin(hud::Panel("AvatarInset", parent, Hex(hud::kInk), 8)->gameObject(), corner,
             Side(left, {kPad + 3, -kPad - 3}), {avatar - 6, avatar - 6});
    engine::GameObject* avatarGo = engine::UI::CreateElement("IMG_AVATAR", parent);
    g.avatar = avatarGo->AddComponent<DeferredImage>();
    g.avatar->raycastTarget = false;
    g.avatar->preserveAspect = true;
    hud::Pin(avatarGo, corner, Side(left, {kPad + 5, -kPad - 5}), {avatar - 10, avatar - 10});

    g.name = hud::Label("Name", parent, "", 24, engine::FontFace::Title, Hex(hud::kPaper), 2);
    g.name->SetAlignment(left ? engine::TextAnchor::MiddleLeft : engine::TextAnchor::MiddleRight);
    hud::Pin(g.name->gameObject(), corner, Side(left, {x0, -2}), {barWidth - 110, 28});

    // HP: a dark well, the warm trailing bar, the bright bar and a gloss on its upper third.
    hud::Pin(hud::Panel("HpWell", parent, Hex("#050508", 0.92f), 5)->gameObject(), corner,
             Side(left, {x0 - 3, -(hpTop - 3)}), {barWidth + 6, kHpHeight + 6});
    g.delay = hud::Image("IMG_DELAYHP", parent, Hex(hud::kTrailing));
    g.hp = hud::Image("IMG_HP", parent, Hex(hud::kHpBright));
    g.shine = hud::Image("HpShine", parent, Color{1, 1, 1, 0.28f});
    // The ki line under the HP bar: how full the ki gauge is, in the fighter's ki colour.
    hud::Pin(hud::Panel("KiWell", parent, Hex("#050508", 0.92f), 3)->gameObject(), corner,
             Side(left, {x0 - 3, -(kiTop - 2)}), {barWidth + 6, kKiLineHeight + 4});
    g.kiLine = hud::Image("KiLine", parent, Hex(hud::kAccent));
    for (engine::UIImage* bar : {g.delay.Get(), g.hp.Get(), g.shine.Get(), g.kiLine.Get()}) {
        bar->type = engine::ImageType::Filled;
        bar->fillOrigin = left ? engine::FillOrigin::Left : engine::FillOrigin::Right;
    }
    hud::Pin(g.delay->gameObject(), corner, Side(left, {x0, -hpTop}), {barWidth, kHpHeight});
    hud::Pin(g.hp->gameObject(), corner, Side(left, {x0, -hpTop}), {barWidth, kHpHeight});
    hud::Pin(g.shine->gameObject(), corner, Side(left, {x0, -hpTop}), {barWidth, 4});
    hud::Pin(g.kiLine->gameObject(), corner, Side(left, {x0, -kiTop}), {barWidth, kKiLineHeight});
    // A notch where the ki is enough for the ultimate.
    g.ultimateMark = hud::Image("UltimateMark", parent, Hex(hud::kPaper, 0.9f));
    hud::Pin(g.ultimateMark->gameObject(), corner, Side(left, {x0, -(kiTop - 3)}), {2, kKiLineHeight + 6});
    g.kiBarX = x0;
    g.kiBarWidth = barWidth;

    // The ki percentage at the far end of the name row.
    g.kiLabel = hud::Label("KiLabel", parent, "KI", 18, engine::FontFace::Title, Hex(hud::kAccent), 2);
    g.kiLabel->SetAlignment(left ? engine::TextAnchor::MiddleRight : engine::TextAnchor::MiddleLeft);
    hud::Pin(g.kiLabel->gameObject(), corner, Side(left, {x0 + barWidth - 104, -4}), {30, 26});
    g.ki = hud::Label("TXT_KI", parent, "0%", 26, engine::FontFace::Title, Hex(hud::kPaper), 2);
    g.ki->SetAlignment(left ? engine::TextAnchor::MiddleRight : engine::TextAnchor::MiddleLeft);
    hud::Pin(g.ki->gameObject(), corner, Side(left, {x0 + barWidth - 72, -1}), {72, 30});
}

void HudView::BuildCombo(Gauge& g, engine::GameObject* canvas, bool left) {
    Vector2 corner = left ? kTopLeft : kTopRight;
    engine::GameObject* panel = engine::UI::CreateElement(left ? "ComboP1" : "ComboP2", canvas->transform());
    const engine::CanvasRect area = HudLayout::Get().leftGauge;
    hud::Pin(panel, corner, Side(left, {area.x + 14, -(area.y + area.h + 8)}), {240, 200});
    g.comboPanel = panel;
    g.comboGroup = panel->AddComponent<engine::CanvasGroup>();
    g.comboGroup->blocksRaycasts = false;
    g.comboText = hud::Label(left ? "ComboTextP1" : "ComboTextP2", panel->transform(), "", 72, engine::FontFace::Title,
                             Hex(hud::kAccent), 4);
    g.comboText->SetShadow({0, 5}, Color{0, 0, 0, 0.45f});
    g.comboText->SetAlignment(left ? engine::TextAnchor::MiddleLeft : engine::TextAnchor::MiddleRight);
    // Scaled around the edge nearest the screen's side, so a growing count never runs off it.
    hud::Place(g.comboText->gameObject(), corner, {left ? 0.0f : 1.0f, 0.5f}, {0, -kComboCentre}, {220, 80});
    g.hits = hud::Label("Hits", panel->transform(), "HITS", 28, engine::FontFace::Title, Hex(hud::kPaper), 3);
    g.hits->SetAlignment(left ? engine::TextAnchor::MiddleLeft : engine::TextAnchor::MiddleRight);
    hud::Pin(g.hits->gameObject(), corner, Side(left, {4, -kComboCentre - 40}), {160, 32});
    panel->SetActive(false);
}

void HudView::BuildBanner(engine::GameObject* canvas) {
    bannerBand_ = hud::Image("BannerBand", canvas->transform(), Hex(hud::kInk, 0.55f));
    hud::Place(bannerBand_->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {1280, 210});
    engine::GameObject* root = engine::UI::CreateElement("Banner", canvas->transform(), {0, 40}, {1100, 260});
    bannerRoot_ = root;
    engine::GameObject* glowGo = engine::UI::CreateElement("BannerGlow", root->transform(), {}, {1150, 420});
    bannerGlow_ = glowGo->AddComponent<DeferredImage>();
    bannerGlow_->raycastTarget = false;
    bannerGlow_->SetPath("UI/BannerGlow", &MakeBannerGlow);
    // The halo: the same word behind, with a wide soft outline in the banner's colour.
    bannerHalo_ =
        hud::Label("BannerHalo", root->transform(), "", 170, engine::FontFace::Title, Color{1, 1, 1, 0.0f}, 0);
    bannerHalo_->SetAlignment(engine::TextAnchor::MiddleCenter);
    bannerHalo_->rectTransform()->SetSizeDelta({1100, 240});
    bannerText_ = hud::Label("BannerText", root->transform(), "", 170, engine::FontFace::Title, Hex(hud::kPaper), 5);
    bannerText_->SetAlignment(engine::TextAnchor::MiddleCenter);
    bannerText_->SetShadow({0, 8}, Color{0, 0, 0, 0.5f});
    bannerText_->rectTransform()->SetSizeDelta({1100, 240});
    bannerBand_->gameObject()->SetActive(false);
    root->SetActive(false);
}

void HudView::BuildButtons(engine::GameObject* canvas) {
    // Pause: top centre, between the gauges.
    const engine::CanvasRect area = HudLayout::Get().pauseButton;
    engine::Button* pause =
        hud::RoundButton("MenuButton", canvas->transform(), "", Hex(hud::kPanel, 0.82f), Color::White(), 0, 14);
    hud::Place(pause->gameObject(), {0, 1.0f}, {0.5f, 0.5f}, {area.x + area.w * 0.5f, -(area.y + area.h * 0.5f)},
               {area.w, area.h});
    for (float x : {-0.125f, 0.125f}) {
        engine::UIImage* bar = hud::Panel("Bar", pause->transform(), Hex(hud::kAccent), 3);
        bar->rectTransform()->SetSizeDelta({area.w * 0.15f, area.h * 0.46f});
        bar->rectTransform()->SetAnchoredPosition({x * area.w, 0});
    }
    pause->onClick.Add([] {
        AudioManager::I()->PlaySound(MenuSoundIndex::CLICK);
        if (PauseOverlay* overlay = PauseOverlay::I()) {
            (void)overlay->RequestPause();
        } else if (InGameGUI* gui = InGameGUI::Peek()) {
            gui->OnPause();
        }
    });
    pause->gameObject()->SetActive(false);
    pauseButton_ = pause;

    // Push: lower centre, clear of the joystick area and the button fan, so a press
    // on it reaches the controls as the screen tap the clash reads.
    engine::GameObject* pulse = engine::UI::CreateElement("PushPulse", canvas->transform());
    hud::Place(pulse, {0, 0}, {0.5f, 0.5f}, {kPushCentre.x, 720 - kPushCentre.y}, kPushSize);
    engine::Button* push =
        hud::RoundButton("PushButton", pulse->transform(), "", Hex(hud::kAccent), Hex(hud::kInk), 0, 26);
    push->gameObject()->AddComponent<PassToScreenTap>();
    push->rectTransform()->SetFullScreen();
    engine::Text* word = hud::Label("Text", push->transform(), "PUSH!", 60, engine::FontFace::Title, Hex(hud::kInk), 0);
    word->SetAlignment(engine::TextAnchor::MiddleCenter);
    word->rectTransform()->SetSizeDelta({kPushSize.x, 70});
    word->rectTransform()->SetAnchoredPosition({0, 12});
    engine::Text* tap =
        hud::Label("Tap", push->transform(), "TAP FAST", 26, engine::FontFace::Title, Hex(hud::kInk, 0.8f), 0);
    tap->SetAlignment(engine::TextAnchor::MiddleCenter);
    tap->rectTransform()->SetSizeDelta({kPushSize.x, 30});
    tap->rectTransform()->SetAnchoredPosition({0, -34});
    // A soft shine sweeps across it now and then.
    auto* shine = engine::UI::CreateElement("UIFlashFX", push->transform())->AddComponent<DeferredImage>();
    shine->SetPath("UI/BannerGlow", &MakeBannerGlow);
    shine->color = Color{1, 1, 1, 0};
    shine->raycastTarget = false;
    shine->rectTransform()->SetSizeDelta({46, kPushSize.y - 18});
    shine->rectTransform()->SetAnchoredPosition({-kPushSize.x * 0.32f, 0});
    shine->transform()->SetSiblingIndex(0);  // under the words
    auto* flash = push->gameObject()->AddComponent<UIFlashFX>();
    flash->Duration = 0.5f;
    flash->Interval = 1.4f;
    pulse->SetActive(false);
    pushButton_ = push;
    pushPulse_ = pulse;
}

// ---- every frame ---------------------------------------------------------------

void HudView::UpdateGauge(Gauge& g, bool left) {
    InGameGUI* gui = InGameGUI::Peek();
    if (gui == nullptr) return;
    Hub* hub = (left ? gui->p1Hub : gui->p2Hub).Get();
    if (hub == nullptr) return;
    if (DeferredImage* avatar = g.avatar.Get()) avatar->SetPath(hub->avatarPath);
    if (engine::UIImage* hp = g.hp.Get()) {
        hp->SetFillAmount(hub->hpFill);
        // The bar warms towards red as it runs out.
        float danger = engine::Mathf::Clamp01((0.35f - hub->hpFill) / 0.25f);
        static const Color kBright = Hex(hud::kHpBright), kLow = Hex(hud::kHpLow);
        hp->color = Mix(kBright, kLow, danger);
    }
    if (engine::UIImage* shine = g.shine.Get()) shine->SetFillAmount(hub->hpFill);
    if (engine::UIImage* delay = g.delay.Get()) delay->SetFillAmount(hub->delayHpFill);
    if (engine::Text* ki = g.ki.Get(); ki != nullptr && g.shownKi != hub->kiText) {
        g.shownKi = hub->kiText;
        ki->SetText(g.shownKi);
    }
    // Name and ki colour follow the fighter (survival and tower bring new opponents).
    InGameManager* battle = InGameManager::Peek();
    engine::Ref<BaseCharacter> side = battle != nullptr ? (left ? battle->playerP1 : battle->npcP2) : nullptr;
    const BaseCharacter* fighter = side.Get();
    // By handle: a new opponent may reuse a destroyed one's memory.
    if (!(side == g.shownFighter)) {
        g.shownFighter = side;
        if (engine::Text* name = g.name.Get()) {
            name->SetText(fighter != nullptr ? Upper(fighter->mFighterConfig.display_name) : std::string());
        }
    }
    if (fighter != nullptr) {
        const float maxKi = std::max(1.0f, fighter->maxKI);
        float fill = engine::Mathf::Clamp01(fighter->KI() / maxKi);
        float ultimate = -1.0f;
        if (auto* state =
                dynamic_cast<const FighterUltimateMoveState*>(fighter->FindState(StateID::UltimateMoveStateID)))
            ultimate = state->kiCost() / maxKi;
        if (engine::UIImage* line = g.kiLine.Get()) {
            line->SetFillAmount(fill);
            // Brighter once the ultimate is in reach.
            Color ki = Mix(fighter->KiColor(), Color::White(), 0.15f);
            ki.a = (ultimate >= 0.0f && fill >= ultimate) ? 1.0f : 0.7f;
            line->color = ki;
        }
        if (engine::UIImage* mark = g.ultimateMark.Get()) {
            bool show = ultimate > 0.0f && ultimate < 1.0f;
            if (mark->gameObject()->activeSelf() != show) mark->gameObject()->SetActive(show);
            // Both lines fill from their panel's outer side, so the notch is the same distance from its corner.
            float y = mark->rectTransform()->anchoredPosition().y;
            mark->rectTransform()->SetAnchoredPosition(Side(left, {g.kiBarX + g.kiBarWidth * ultimate, y}));
        }
    }
    if (engine::Text* label = g.kiLabel.Get(); label != nullptr && fighter != nullptr) {
        Color ki = fighter->KiColor();
        // Keep the label readable on the dark panel whatever the fighter's colour.
        label->color = Mix(ki, Color::White(), 0.25f);
        label->color.a = 1.0f;
    }

    // The player's counter (hits landed on the opponent) sits on the player's side.
    bool shown = left ? gui->comboPanelP1Shown : gui->comboPanelP2Shown;
    if (engine::GameObject* panel = g.comboPanel.Get(); panel != nullptr && panel->activeSelf() != shown) {
        panel->SetActive(shown);
    }
    if (!shown) return;
    int count = left ? gui->mHitCounterP1 : gui->mHitCounterP2;
    if (engine::Text* combo = g.comboText.Get()) {
        if (count != g.shownCombo) {
            g.shownCombo = count;
            combo->SetText(std::to_string(count));
        }
        float s = left ? gui->comboTextScaleP1 : gui->comboTextScaleP2;
        combo->transform()->SetLocalScale({s, s, 1.0f});
        // The label rides just under the number as it grows.
        if (engine::Text* hits = g.hits.Get()) {
            if (count != g.shownHitsCount) {
                g.shownHitsCount = count;
                hits->SetText(count == 1 ? "HIT" : "HITS");
            }
            hits->rectTransform()->SetAnchoredPosition(Side(left, {4, -kComboCentre - 30.0f * s - 4.0f}));
        }
    }
    if (engine::CanvasGroup* group = g.comboGroup.Get())
        group->alpha = left ? gui->comboTextAlphaP1 : gui->comboTextAlphaP2;
}

void HudView::UpdateBanner() {
    InGameGUI* gui = InGameGUI::Peek();
    engine::GameObject* root = bannerRoot_.Get();
    if (gui == nullptr || root == nullptr) return;
    // Later banners win while two overlap (ready shrinking as fight grows).
    const engine::Ref<engine::GameObject>* objects[] = {nullptr,     &gui->readyImg, &gui->fightImg,
                                                        &gui->koImg, &gui->winImg,   &gui->loseImg};
    int which = 0;
    for (int i = 1; i < 6; ++i) {
        if (On(*objects[i])) which = i;
    }
    // The end screen carries its own title; a banner behind its panel would only muddy it.
    if (gui->openedMenu != MenuId::None) which = 0;
    if (which != shownBanner_) {
        shownBanner_ = which;
        const BannerLook& look = kBanners[which];
        if (engine::Text* text = bannerText_.Get()) {
            text->SetText(look.text);
            text->SetOutline(5, Hex(hud::kInk));
            // The word is tinted by its banner's colour through the face; the halo carries the glow.
            text->color = Mix(Hex(hud::kPaper), Hex(look.color), 0.8f);
        }
        if (engine::Text* halo = bannerHalo_.Get()) {
            halo->SetText(look.text);
            halo->SetOutline(16, Hex(look.color, 0.42f));
            halo->color = Hex(look.color);
        }
        if (DeferredImage* glow = bannerGlow_.Get()) glow->color = Hex(look.color, 0.5f);
        root->SetActive(which != 0);
        if (engine::UIImage* band = bannerBand_.Get()) band->gameObject()->SetActive(which != 0);
    }
    if (which == 0) return;
    float s = std::max(0.0f, (*objects[which])->transform()->localScale().x);
    root->transform()->SetLocalScale({s, s, 1.0f});
    if (engine::UIImage* band = bannerBand_.Get()) {
        // The band opens vertically with the word and never past its full height.
        band->transform()->SetLocalScale({1.0f, std::min(1.0f, s), 1.0f});
    }
    if (DeferredImage* glow = bannerGlow_.Get()) {
        float beat = 0.5f + 0.5f * std::sin(engine::Time::realtimeSinceStartup() * 6.0f);
        glow->color.a = 0.85f + 0.15f * beat;
    }
}

void HudView::UpdateButtons() {
    InGameGUI* gui = InGameGUI::Peek();
    if (gui == nullptr) return;
    PauseOverlay* pause = PauseOverlay::I();
    bool paused = (pause != nullptr && pause->isOpen()) || PauseMenu::Holding() != nullptr;
    if (engine::Button* b = pauseButton_.Get()) {
        bool want = On(gui->menuBtn) && !paused;
        if (b->gameObject()->activeSelf() != want) b->gameObject()->SetActive(want);
    }
    if (engine::GameObject* pulse = pushPulse_.Get()) {
        bool want = On(gui->pushBtn) && !paused;
        if (pulse->activeSelf() != want) pulse->SetActive(want);
        if (want) {
            float beat = std::sin(engine::Time::realtimeSinceStartup() * 14.0f);
            float s = 1.0f + 0.06f * beat;
            pulse->transform()->SetLocalScale({s, s, 1.0f});
        }
    }
}

// The battle's buttons are pressed, never walked to: while the fight runs the arrows,
// WASD and the d-pad steer the fighter and Return taps the screen. Only a screen over
// the fight (pause, end) takes the menu navigation.
void HudView::UpdateNavigation() {
    InGameGUI* gui = InGameGUI::Peek();
    PauseOverlay* pause = PauseOverlay::I();
    // A dialog over the fight (the tutorial's end message) is answered with keys and pads too.
    bool menuUp = (pause != nullptr && pause->isOpen()) || PauseMenu::Holding() != nullptr ||
                  (gui != nullptr && gui->openedMenu != MenuId::None) || DialogManager::CurrentDialog() != nullptr;
    engine::EventSystem* events = engine::EventSystem::Current();
    if (events == nullptr) return;
    if (menuUp != menuNavigation_ && !menuUp) events->SetSelected(nullptr);
    menuNavigation_ = menuUp;
    events->readMenuSignals = menuUp;
}

void HudView::LateUpdate() {
    UpdateGauge(p1_, true);
    UpdateGauge(p2_, false);
    UpdateBanner();
    UpdateButtons();
    UpdateNavigation();
}

void HudView::OnDestroy() {
    // Menus after the battle navigate as usual.
    if (engine::World* w = engine::World::Current()) {
        if (auto* events = w->FindService<engine::EventSystem>()) events->readMenuSignals = true;
    }
}

}  // namespace kestrix
