/*
 * Awake builds a hidden canvas for the result of a fight, and LateUpdate watches InGameGUI's
 * openedMenu to decide when to reveal it and when to hide it again. Show fills the widgets from
 * the battle's fighters and stamps shownAt_, which starts the input delay. Device presses reach
 * Dismiss through LateUpdate while taps arrive through the button's click handler, so both paths
 * test the delay themselves. Dismiss just raises leaveRequested on the GUI and leaves the canvas
 * as it is.
 */
#include "ui/EndScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchControls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "battle/BattleRun.h"
#include "battle/InGameManager.h"
#include "fighters/BaseCharacter.h"
#include "modes/GameManager.h"
#include "ui/HudStyle.h"
#include "ui/InGameGUI.h"
#include "ui/menus/CanvasManager.h"

namespace kestrix {

using engine::Color;
using engine::Vector2;
using hud::Hex;

namespace {
constexpr float kBarWidth = 560.0f;

// Works on its own copy and changes ASCII letters only, so the bytes of a multi-byte UTF-8
// character in a name pass through unharmed.
std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}
}  // namespace

engine::Text* EndScreen::title() const { return title_.Get(); }
engine::Text* EndScreen::row(int side) const { return rows_[static_cast<size_t>(side)].Get(); }
engine::UIImage* EndScreen::panel() const { return panel_.Get(); }

void EndScreen::Awake() {
    engine::GameObject* canvas = engine::UI::CreateCanvas("EndCanvas", 50);
    // The whole screen is the button: a tap anywhere leaves.
    engine::Button* tapArea = engine::UI::CreateButton("EndScreen", canvas->transform(), "");
    tapArea->rectTransform()->SetFullScreen();
    tapArea->gameObject()->GetComponent<engine::UIImage>()->color = Hex("#05040a", 0.55f);
    // Hover and press are both tinted white, since the pointer is nearly always over a button this
    // large and the backdrop should not change with it.
    tapArea->colors = engine::ColorBlock{};
    tapArea->colors.highlightedColor = Color::White();
    tapArea->colors.pressedColor = Color::White();
    tapArea->onClick.Add([this] {
        if (engine::Time::realtimeSinceStartup() - shownAt_ >= kInputDelaySeconds) Dismiss();
    });
    root_ = tapArea->gameObject();
    engine::Transform* parent = tapArea->transform();

    // Both opaque: nothing of the fight's banners may show through the result.
    engine::UIImage* frame = hud::Panel("Frame", parent, Hex(hud::kAccent), 30);
    // The frame is 6 units larger than the panel in both directions and shares its centre, which
    // leaves a 3-unit accent rim on every side.
    frame->rectTransform()->SetSizeDelta({726, 466});
    frame->rectTransform()->SetAnchoredPosition({0, 10});
    engine::UIImage* panel = hud::Panel("Panel", parent, Hex(hud::kPanel), 28);
    panel->rectTransform()->SetSizeDelta({720, 460});
    panel->rectTransform()->SetAnchoredPosition({0, 10});
    panel_ = panel;

    title_ = hud::Label("Title", parent, "", 120, engine::FontFace::Title, Hex(hud::kAccent), 4);
    title_->SetAlignment(engine::TextAnchor::MiddleCenter);
    title_->SetShadow({0, 6}, Color{0, 0, 0, 0.5f});
    hud::Place(title_->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 160}, {680, 130});
    subtitle_ = hud::Label("Mode", parent, "", 30, engine::FontFace::Title, Hex(hud::kPaper, 0.7f), 0);
    subtitle_->SetAlignment(engine::TextAnchor::MiddleCenter);
    hud::Place(subtitle_->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 88}, {680, 36});

    for (int side = 0; side < 2; ++side) {
        // Each row hangs from one y: names and HP at 28 and -62, bars 34 lower at -6 and -96.
        // Names start at x = -280 and HP texts end at x = 280, flush with the ends of the 560-wide
        // bar.
        float y = side == 0 ? 28.0f : -62.0f;
        engine::Text* name =
            hud::Label(side == 0 ? "P1Name" : "P2Name", parent, "", 40, engine::FontFace::Title, Hex(hud::kPaper), 2);
        name->SetAlignment(engine::TextAnchor::MiddleLeft);
        hud::Place(name->gameObject(), {0.5f, 0.5f}, {0.0f, 0.5f}, {-kBarWidth * 0.5f, y}, {360, 46});
        rows_[static_cast<size_t>(side)] = name;
        engine::Text* hp =
            hud::Label(side == 0 ? "P1Hp" : "P2Hp", parent, "", 36, engine::FontFace::Title, Hex(hud::kPaper), 2);
        hp->SetAlignment(engine::TextAnchor::MiddleRight);
        hud::Place(hp->gameObject(), {0.5f, 0.5f}, {1.0f, 0.5f}, {kBarWidth * 0.5f, y}, {260, 46});
        hpTexts_[static_cast<size_t>(side)] = hp;
        engine::UIImage* well = hud::Panel("Well", parent, Hex("#050508", 0.92f), 6);
        // The well is 568 by 18 behind a 560 by 10 bar, so a 4-unit dark edge shows all round.
        hud::Place(well->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, y - 34}, {kBarWidth + 8, 18});
        engine::UIImage* bar = hud::Image("Bar", parent, Hex(hud::kHpBright));
        bar->type = engine::ImageType::Filled;
        hud::Place(bar->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, y - 34}, {kBarWidth, 10});
        hpBars_[static_cast<size_t>(side)] = bar;
    }

    prompt_ =
        hud::Label("Prompt", parent, "PRESS A KEY OR TAP TO EXIT", 34, engine::FontFace::Title, Hex(hud::kAccent), 2);
    prompt_->SetAlignment(engine::TextAnchor::MiddleCenter);
    hud::Place(prompt_->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -172}, {680, 44});
    // Only the canvas is switched off, not this component's own object, so LateUpdate keeps
    // running and can open the screen later.
    canvas->SetActive(false);
}

void EndScreen::Show() {
    shown_ = true;
    // The tap handler and LateUpdate measure their delay from this moment, on the same real-time
    // clock.
    shownAt_ = engine::Time::realtimeSinceStartup();
    InGameManager* battle = InGameManager::Peek();
    // A missing battle reads as a loss.
    bool won = battle != nullptr && battle->battleWon;
    if (engine::Text* t = title_.Get()) {
        t->SetText(won ? "YOU WIN" : "YOU LOSE");
        t->color = won ? Hex("#ffd54a") : Hex("#8fb0ff");
    }
    if (engine::Text* t = subtitle_.Get()) {
        GameManager* game = GameManager::I();
        char line[96];
        std::snprintf(line, sizeof line, "%s  -  %s", GameModeName(game->gameMode),
                      GameDifficultName(game->gameDifficult));
        t->SetText(line);
    }
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the player and side 1 the opponent. A fighter that no longer exists still gets
        // a row: "?", "0 / 0 HP" and an empty bar.
        const BaseCharacter* f = battle != nullptr ? (side == 0 ? battle->playerP1 : battle->npcP2).Get() : nullptr;
        // Overkill can leave HP below zero; -15 is shown as 0.
        int hp = f != nullptr ? std::max(0, f->HP()) : 0;
        int maxHp = f != nullptr ? f->maxHP : 0;
        if (engine::Text* t = rows_[static_cast<size_t>(side)].Get()) {
            std::string who = f != nullptr ? Upper(f->mFighterConfig.display_name) : std::string("?");
            t->SetText(who + (side == 0 ? "  (YOU)" : ""));
        }
        if (engine::Text* t = hpTexts_[static_cast<size_t>(side)].Get()) {
            char text[48];
            std::snprintf(text, sizeof text, "%d / %d HP", hp, maxHp);
            t->SetText(text);
        }
        if (engine::UIImage* bar = hpBars_[static_cast<size_t>(side)].Get()) {
            // 30 of 120 HP fills 0.25 of the bar; a maximum of zero gives an empty bar instead of
            // a division by zero.
            bar->SetFillAmount(maxHp > 0 ? static_cast<float>(hp) / static_cast<float>(maxHp) : 0.0f);
            bar->color = hp > 0 ? Hex(hud::kHpBright) : Hex(hud::kHpLow);
        }
    }
    if (root_) {
        // root_ is the full-screen button, so its parent is the canvas that Awake switched off.
        if (engine::Transform* canvas = root_->transform()->parent()) canvas->gameObject()->SetActive(true);
    }
}

void EndScreen::Dismiss() {
    // Without this guard a call made during the fight would request leaving before any result was
    // up. Calling it twice while shown just sets the same flag again.
    if (!shown_) return;
    if (InGameGUI* gui = InGameGUI::Peek()) gui->leaveRequested = true;
}

// Keys, pads and scripted input; not the autoplayer, which would skip the screen at once.
bool EndScreen::AnyDevicePress() {
    const engine::TouchControls& tc = engine::TouchControls::Get();
    engine::ButtonMask buttons = 0;
    engine::MenuMask menu = 0;
    for (auto device : {engine::TouchControls::Device::Keyboard, engine::TouchControls::Device::Gamepad,
                        engine::TouchControls::Device::Script}) {
        engine::DeviceInput in = tc.DeviceState(device);
        buttons |= in.buttons;
        menu |= in.menu;
    }
    // A press is a bit set now that was clear at the previous call: with 01 before and 11 now,
    // only 10 is new. The devices are merged first, so a button already held on the keyboard is
    // not new when the pad presses it too.
    bool press = (buttons & ~lastButtons_) != 0 || (menu & ~lastMenu_) != 0;
    // The masks are replaced on every call, so the result depends on being called once per frame;
    // a skipped frame compares against older input.
    lastButtons_ = buttons;
    lastMenu_ = menu;
    // Menu signals are latched, so a key tapped between two frames counts too; the bot sends none.
    for (int m = 0; m < engine::kMenuSignalCount; ++m) {
        if (tc.GetMenuDown(static_cast<engine::MenuSignal>(m))) press = true;
    }
    return press;
}

void EndScreen::LateUpdate() {
    InGameGUI* gui = InGameGUI::Peek();
    if (!shown_) {
        (void)AnyDevicePress();  // keys already down when it opens are not presses
        // Where the menus exist the result menu itself opens; this stands in only for it.
        if (gui != nullptr && gui->openedMenu != MenuId::None && CanvasManager::Peek() == nullptr) Show();
        return;
    }
    // A null GUI does not close the screen; only a GUI that reports no open menu does.
    if (gui != nullptr && gui->openedMenu == MenuId::None) {
        // A rebirth closed the result menu: the fight goes on.
        shown_ = false;
        if (root_) {
            if (engine::Transform* canvas = root_->transform()->parent()) canvas->gameObject()->SetActive(false);
        }
        return;
    }
    bool ready = engine::Time::realtimeSinceStartup() - shownAt_ >= kInputDelaySeconds;
    // AnyDevicePress stands first so that it runs even during the delay. With ready first,
    // short-circuiting would leave the stored masks stale, and a key pressed early and still held
    // would count as new once the delay ended.
    if (AnyDevicePress() && ready) Dismiss();
    if (engine::Text* prompt = prompt_.Get()) {
        // beat swings between 0 and 1 about every 1.57 seconds (2 pi / 4), which moves the
        // prompt's alpha between 0.55 and 1.0. During the delay it stays at a faint 0.25, a sign
        // that presses do not count yet.
        float beat = 0.5f + 0.5f * std::sin(engine::Time::realtimeSinceStartup() * 4.0f);
        prompt->color.a = ready ? 0.55f + 0.45f * beat : 0.25f;
    }
}

}  // namespace kestrix
