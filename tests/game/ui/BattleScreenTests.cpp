/*
 * Plays a versus battle frame by frame and checks what its screens do with touch, keyboard and pad
 * input. The fixture starts the battle and keeps pointers to the HUD, its view, the on-screen
 * controls and the pause overlay. Each test calls Fight() to get past the opening, feeds input or
 * changes game state directly, steps frames so that the screens can react, then reads the result.
 * Pointers go to the controls and to the event system, while keys and pad buttons enter through
 * the controls alone. Thirty frames make one second of game time, which is how the frame counts
 * below are to be read.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchControls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/battle/BattleFixture.h"
#include "engine/ui/UIImage.h"
#include "ui/EndScreen.h"
#include "ui/Hub.h"
#include "ui/HudView.h"
#include "ui/InGameGUI.h"
#include "ui/PauseOverlay.h"
#include "ui/TouchControlsView.h"
#include "combat/NormalMoveStates.h"
#include "combat/UltimateMoveStates.h"
#include "engine/render/Camera.h"
#include "fighters/BaseCharacter.h"
#include "ui/HudLayout.h"
#include "ui/HudStyle.h"

#include <algorithm>

using namespace kestrix;
using engine::InputButton;
using engine::PointerPhase;
using engine::Vector2;

namespace {

// Type and state are set from the same flag, so the event reads the same whichever of the two a
// handler looks at. Press and release carry the same device id, 7, and so belong to one pad.
SDL_Event PadButton(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = 7;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

/// A fight past its opening, with the battle view's screens; pointers reach both
/// the controls and the interface, the way the runtime hands them over.
class BattleScreenTest : public test::BattleFixture {
protected:
    // The order matters: audio is switched off before the base fixture builds the world, and the
    // battle is started before the screens are fetched. The view and the touch controls are
    // components of the HUD's own game object. A failed assertion here keeps the test body from
    // running with null pointers.
    void SetUp() override {
        engine::AudioSystem::SetMode(engine::AudioMode::Disabled);
        BattleFixture::SetUp();
        BattleSetup setup;
        setup.mode = GameMode::VERSUS;
        StartBattle(setup);
        gui = InGameGUI::I();
        view = gui->gameObject()->GetComponent<HudView>();
        controlsView = gui->gameObject()->GetComponent<TouchControlsView>();
        pause = PauseOverlay::I();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(controlsView, nullptr);
        ASSERT_NE(pause, nullptr);
    }
    void Fight() {
        ASSERT_TRUE(RunOpening());
        Step(1);  // the pause button is drawn
    }
    static engine::TouchControls& Controls() { return engine::TouchControls::Get(); }
    // The controls hear of a pointer before the event system does, yet a press on an interface
    // button must not act on the fighter. The tests on the pause button below depend on this
    // order. The id stands for one finger and must stay the same from Down to Up.
    void Pointer(int64_t id, PointerPhase phase, Vector2 screen) {
        Controls().OnPointer(id, phase, screen);
        engine::EventSystem::Current()->OnPointer(id, phase, screen);
    }
    /// Down, a frame, up, a frame.
    void Tap(Vector2 screen) {
        // Uses pointer id 1, so a test that holds this finger down must lift it before calling
        // Tap. The frame in between lets the screens see the press before the release.
        Pointer(1, PointerPhase::Down, screen);
        Step(1);
        Pointer(1, PointerPhase::Up, screen);
        Step(1);
    }
    // World rectangles have y growing upwards, pointers have y growing downwards on a canvas 720
    // high, so only y is turned over. A rectangle at y 600 with height 60 has its centre at 630
    // and is pressed at 90.
    static Vector2 ScreenCentre(const engine::Component* c) {
        engine::RectF r = c->gameObject()->GetComponent<engine::RectTransform>()->worldRect();
        return {r.x + r.w * 0.5f, 720.0f - (r.y + r.h * 0.5f)};
    }
    // Runs no frame, so a caller can put press and release between the same two frames. PressKey
    // is the version that steps after each.
    static void Key(int scancode, bool down) { Controls().OnKey(scancode, down); }
    void PressKey(int scancode) {
        Key(scancode, true);
        Step(1);
        Key(scancode, false);
        Step(1);
    }

    InGameGUI* gui = nullptr;
    HudView* view = nullptr;
    TouchControlsView* controlsView = nullptr;
    PauseOverlay* pause = nullptr;
};

// The frozen clock and the fighters are checked separately: time standing still does not by itself
// prove that no position or health value changed.
TEST_F(BattleScreenTest, PauseStopsGameTimeAndTheFightUntilResumed) {
    Fight();
    pause->Open();
    EXPECT_TRUE(pause->isOpen());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    float frozenAt = engine::Time::time();
    // Nothing moves or takes damage while frozen. (The fighters still run their
    // frame at zero time, so the AI may pick its next state; see the HUD notes.)
    struct Snap {
        float x1, y1, x2, y2;
        int hp1, hp2;
        // The defaulted comparison is exact, also for the floats. That suits a frozen fight, where
        // even a tiny drift in position is an error.
        bool operator==(const Snap&) const = default;
    };
    auto snap = [this] {
        auto a = P1()->transform()->position();
        auto b = P2()->transform()->position();
        return Snap{a.x, a.y, b.x, b.y, P1()->HP(), P2()->HP()};
    };
    Snap before = snap();
    // Sixty frames would be two seconds of fighting if time were running.
    Step(60);
    EXPECT_FLOAT_EQ(engine::Time::time(), frozenAt);
    EXPECT_TRUE(snap() == before);
    EXPECT_FALSE(controlsView->drawn());  // the overlay has the screen
    pause->Resume();
    EXPECT_FALSE(pause->isOpen());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    Step(30);
    // Thirty frames must add one second. The tolerance of 0.05 s is about one and a half frames.
    EXPECT_NEAR(engine::Time::time() - frozenAt, 1.0f, 0.05f);
    EXPECT_TRUE(controlsView->drawn());
}

TEST_F(BattleScreenTest, EscapePAndStartToggleThePauseOnlyOnceTheFightRuns) {
    // This press comes before Fight(), while the opening is still to run, and must be ignored
    // rather than remembered until the pause is allowed.
    Key(SDL_SCANCODE_ESCAPE, true);
    Step(1);
    Key(SDL_SCANCODE_ESCAPE, false);
    EXPECT_FALSE(pause->isOpen());  // the opening: no pause button yet
    Fight();
    // `pad` decides which member is used: the button for a pad row, the key otherwise. The other
    // one only fills its place.
    struct Case {
        const char* name;
        bool pad;
        int key;
        SDL_GameControllerButton button;
    } cases[] = {
        {"Escape", false, SDL_SCANCODE_ESCAPE, SDL_CONTROLLER_BUTTON_INVALID},
        {"P", false, SDL_SCANCODE_P, SDL_CONTROLLER_BUTTON_INVALID},
        {"Start", true, 0, SDL_CONTROLLER_BUTTON_START},
    };
    for (const Case& c : cases) {
        // The same input has to open the pause and then close it. Opening first leaves the overlay
        // closed for the next row.
        for (bool expectOpen : {true, false}) {
            if (c.pad) {
                Controls().HandleEvent(PadButton(c.button, true));
                // Press and release each get a frame, so the second round begins with a fresh
                // press and not with a button still held.
                Step(1);
                Controls().HandleEvent(PadButton(c.button, false));
                Step(1);
            } else {
                PressKey(c.key);
            }
            EXPECT_EQ(pause->isOpen(), expectOpen) << c.name;
            EXPECT_FLOAT_EQ(engine::Time::timeScale(), expectOpen ? 0.0f : 1.0f) << c.name;
        }
    }
    // Set while the fight is running and the pause is closed, so the flag alone is what makes the
    // same Escape that worked above do nothing.
    pause->allowed = false;  // a replay being recorded
    PressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(pause->isOpen());
}

// A finger belongs to the interface from the moment it goes down on a button until it lifts,
// wherever it slides in between. Without that rule a sloppy press on the pause button would also
// move the fighter.
TEST_F(BattleScreenTest, PauseButtonPressOpensThePauseAndReachesNoFighterControl) {
    Fight();
    engine::Button* button = view->pauseButton();
    ASSERT_TRUE(button->gameObject()->activeInHierarchy());
    Vector2 at = ScreenCentre(button);
    Pointer(1, PointerPhase::Down, at);
    Pointer(1, PointerPhase::Move, {at.x + 30, at.y + 200});  // slides off towards the joystick area
    Step(1);
    EXPECT_EQ(Controls().virtualControls().activePointers(), 0);
    EXPECT_FALSE(Controls().virtualControls().joystickActive());
    // SCREEN_TAB is what a press on open screen gives, so it would show here if the slide had been
    // taken for one.
    EXPECT_FALSE(Controls().GetButton(InputButton::SCREEN_TAB));
    // The finger comes back before it lifts, so the release lands on the button where the press
    // began and counts as a click.
    Pointer(1, PointerPhase::Move, at);
    Pointer(1, PointerPhase::Up, at);
    Step(1);
    EXPECT_TRUE(pause->isOpen());
    // While paused the overlay takes every press, on the fighter buttons too.
    const auto& layout = Controls().virtualControls().layout();
    // Two new fingers, with ids of their own, press where ATK and the joystick lie under the
    // overlay.
    Pointer(2, PointerPhase::Down, layout.buttons[static_cast<int>(InputButton::ATK)].Center());
    Pointer(3, PointerPhase::Down, layout.joystick.Center());
    Step(1);
    EXPECT_FALSE(Controls().GetButton(InputButton::ATK));
    EXPECT_FALSE(Controls().virtualControls().joystickActive());
    // Both fingers lift before the tap on Resume, so no press begun during the pause is left over
    // when the fight goes on.
    Pointer(2, PointerPhase::Up, layout.buttons[static_cast<int>(InputButton::ATK)].Center());
    Pointer(3, PointerPhase::Up, layout.joystick.Center());
    Tap(ScreenCentre(pause->ResumeButton.Get()));
    EXPECT_FALSE(pause->isOpen());
}

// The counterpart of the pause button test: where no interface button lies under the finger, the
// event system must leave the press to the controls.
TEST_F(BattleScreenTest, PressesAwayFromInterfaceButtonsStillDriveTheControls) {
    Fight();
    const auto& layout = Controls().virtualControls().layout();
    struct Case {
        const char* where;
        Vector2 at;
        // Not read for the joystick row, which is judged by its axis and its knob instead.
        InputButton held;
        bool joystick;
    } cases[] = {
        {"ATK", layout.buttons[static_cast<int>(InputButton::ATK)].Center(), InputButton::ATK, false},
        {"KI", layout.buttons[static_cast<int>(InputButton::KI)].Center(), InputButton::KI, false},
        {"joystick", layout.joystick.Center(), InputButton::SCREEN_TAB, true},
        {"open sky", {640, 330}, InputButton::SCREEN_TAB, false},
    };
    // A drag inside the throw radius, which the knob follows exactly.
    const float drag = layout.ThrowRadius() * 0.8f;
    for (const Case& c : cases) {
        Pointer(5, PointerPhase::Down, c.at);
        // Only a drag moves the knob; a finger resting on the centre would leave the axis at zero
        // and say nothing about steering.
        if (c.joystick) Pointer(5, PointerPhase::Move, {c.at.x + drag, c.at.y});
        Step(1);
        EXPECT_EQ(Controls().virtualControls().joystickActive(), c.joystick) << c.where;
        if (c.joystick) {
            // The drag covers 0.8 of the throw radius, so the axis must come out well past half,
            // and positive because the finger went right.
            EXPECT_GT(Controls().GetAxis(engine::InputAxis::Horizontal), 0.5f) << c.where;
            EXPECT_NEAR(controlsView->drawnKnob().x, c.at.x + drag, 0.5f) << c.where;  // the knob follows the drag
        } else {
            EXPECT_TRUE(Controls().GetButton(c.held)) << c.where;
        }
        // Finger 5 is used for each row, so it has to lift and get a frame before it goes down
        // somewhere else.
        Pointer(5, PointerPhase::Up, c.at);
        Step(1);
    }
    EXPECT_FALSE(pause->isOpen());
}

// The button is checked for its place first and for its effect second, because an overlap would
// let one press mean two things.
TEST_F(BattleScreenTest, ThePushButtonIsAScreenTapClearOfTheOtherControls) {
    Fight();
    // The game logic switches this object on and off; the view's own button follows on the next
    // frame, hence the step.
    gui->pushBtn->SetActive(true);  // an ultimate clash asks for pushes
    Step(1);
    engine::Button* push = view->pushButton();
    ASSERT_TRUE(push->gameObject()->activeInHierarchy());
    // Its largest extent: the pulse and the press growth on top of the rest size.
    engine::RectF r = push->rectTransform()->worldRect();
    // The rectangle is measured in the middle of the pulse, so its present scale is divided out
    // before the largest one, 1.12, goes in. At scale 1.05 a width of 210 means 200 at rest and
    // 224 at the largest.
    float grow = 1.12f / push->transform()->lossyScale().x;
    float w = r.w * grow, h = r.h * grow;
    // Grows the rectangle about its centre and turns it into canvas coordinates: 720 minus the
    // world centre gives the canvas centre, and half the height less gives the top edge.
    engine::CanvasRect onScreen{r.x + (r.w - w) * 0.5f, 720.0f - (r.y + r.h * 0.5f) - h * 0.5f, w, h};
    const auto& layout = Controls().virtualControls().layout();
    // Takes the two corners of the left edge. One is subtracted at the bottom so that the point
    // lies inside the rectangle and not on its border.
    for (Vector2 corner : {Vector2{onScreen.x, onScreen.y}, Vector2{onScreen.x, onScreen.y + onScreen.h - 1}}) {
        EXPECT_FALSE(layout.joystickRegion.Contains(corner)) << "the push button overlaps the joystick area";
    }
    for (const auto& b : layout.buttons) {
        // Two rectangles are apart as soon as one lies wholly to the left, right, above or below
        // the other. Touching edges pass: a push button ending at x 740 is clear of a button
        // starting at 740.
        EXPECT_TRUE(onScreen.x + onScreen.w <= b.x || b.x + b.w <= onScreen.x || onScreen.y + onScreen.h <= b.y ||
                    b.y + b.h <= onScreen.y)
            << "the push button overlaps a fighter button";
    }
    Pointer(1, PointerPhase::Down, ScreenCentre(push));
    Step(1);
    // GetButtonDown tells of a new press and not of a held one, so it is read after exactly one
    // frame.
    EXPECT_TRUE(Controls().GetButtonDown(InputButton::SCREEN_TAB));
    EXPECT_FALSE(Controls().virtualControls().joystickActive());
    Pointer(1, PointerPhase::Up, ScreenCentre(push));
    Step(1);
    gui->pushBtn->SetActive(false);
    Step(1);
    EXPECT_FALSE(push->gameObject()->activeInHierarchy());
}

// The last device used decides whether the controls are drawn, so the test goes through keyboard,
// touch, pad and touch again.
TEST_F(BattleScreenTest, OnScreenControlsHideOnKeyboardOrPadUseAndComeBackOnATouch) {
    Fight();
    EXPECT_TRUE(controlsView->drawn());  // shown until another device is used
    PressKey(SDL_SCANCODE_J);
    EXPECT_FALSE(controlsView->drawn());
    Pointer(1, PointerPhase::Down, {640, 330});
    Step(1);
    EXPECT_TRUE(controlsView->drawn());
    // The finger lifts in the same frame in which the pad button goes down. The pad comes later
    // and has to win, or the controls would stay on screen.
    Pointer(1, PointerPhase::Up, {640, 330});
    Controls().HandleEvent(PadButton(SDL_CONTROLLER_BUTTON_A, true));
    Step(1);
    Controls().HandleEvent(PadButton(SDL_CONTROLLER_BUTTON_A, false));
    Step(1);
    EXPECT_FALSE(controlsView->drawn());
    Pointer(2, PointerPhase::Down, Controls().virtualControls().layout().joystick.Center());
    Step(1);
    EXPECT_TRUE(controlsView->drawn());
    EXPECT_TRUE(Controls().virtualControls().joystickActive());  // the waking touch also steers
}

// The HUD object holds the values and the view copies them to what is drawn. The test therefore
// changes the values, steps, and compares the drawn objects with the HUD's own fields.
TEST_F(BattleScreenTest, TheViewDrawsTheHudsNumbersScalesAndBanners) {
    Fight();
    Hub* hub = gui->p2Hub.Get();
    // 300 of 1000 is what the fill of 0.3 below comes from.
    hub->SetHp(300, 1000);
    // The fraction is cut off, not rounded: 42.7 has to read 42%, not 43%.
    hub->SetKi(42.7f);
    // A hit taken by the second player counts for the first player's combo. Two of them make the
    // first player's counter read 2, while the second player's counter stays hidden.
    gui->OnP2GetHit();
    gui->OnP2GetHit();
    Step(2);
    engine::Transform* gauge = engine::GameObject::Find("P2Gauge")->transform();
    auto* hp = gauge->Find("IMG_HP")->gameObject()->GetComponent<engine::UIImage>();
    auto* delay = gauge->Find("IMG_DELAYHP")->gameObject()->GetComponent<engine::UIImage>();
    auto* ki = gauge->Find("TXT_KI")->gameObject()->GetComponent<engine::Text>();
    auto* name = gauge->Find("Name")->gameObject()->GetComponent<engine::Text>();
    EXPECT_FLOAT_EQ(hp->fillAmount, 0.3f);
    EXPECT_EQ(hp->fillOrigin, engine::FillOrigin::Right);  // the right panel mirrors the left
    EXPECT_FLOAT_EQ(delay->fillAmount, hub->delayHpFill);
    EXPECT_GT(delay->fillAmount, hp->fillAmount);  // the trailing bar still waits
    EXPECT_EQ(ki->text(), "42%");
    EXPECT_EQ(name->text(), "JEXA");
    engine::Text* combo = view->comboText(true);
    ASSERT_TRUE(combo->gameObject()->activeInHierarchy());
    EXPECT_EQ(combo->text(), "2");
    // The counter is still growing two frames after the hit, so its scale is compared with the
    // HUD's current value and not with a fixed number.
    EXPECT_FLOAT_EQ(combo->transform()->localScale().x, gui->comboTextScaleP1);
    EXPECT_FALSE(view->comboText(false)->gameObject()->activeInHierarchy());

    gui->WinFX();
    // One frame past the first second, when the K.O. banner is up and still waits at its small
    // starting scale.
    Step(31);
    EXPECT_EQ(view->shownBanner(), 3);
    EXPECT_EQ(view->bannerText()->text(), "K.O.");
    // The banner is drawn at the scale its sequence gives the KO object.
    EXPECT_FLOAT_EQ(view->bannerText()->transform()->lossyScale().x, gui->koImg->transform()->localScale().x);
    // 126 frames after WinFX, or 4.2 seconds: the K.O. banner has given way to the result.
    Step(95);
    EXPECT_EQ(view->bannerText()->text(), "YOU WIN");
}

// The same keys serve the fighter and the menus. What separates them is the selection: during the
// fight nothing is selected, so Return has nothing to press.
TEST_F(BattleScreenTest, ArrowsAndConfirmSteerTheFighterNotTheHudButtons) {
    Fight();
    // Moving with the arrows and pushing with Return must not walk to the pause button and press it.
    for (int key : {SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP, SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN, SDL_SCANCODE_DOWN,
                    SDL_SCANCODE_RETURN}) {
        PressKey(key);
    }
    EXPECT_FALSE(pause->isOpen());
    EXPECT_EQ(engine::EventSystem::Current()->selected(), nullptr);
    // In the pause menu they navigate: Resume is chosen, down goes to Exit, Return presses it.
    ASSERT_TRUE(pause->Open());
    // The overlay has a frame to settle in before its selection is read.
    Step(1);
    EXPECT_EQ(engine::EventSystem::Current()->selected(), pause->ResumeButton->gameObject());
    PressKey(SDL_SCANCODE_DOWN);
    PressKey(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(pause->isOpen());
    EXPECT_TRUE(gui->leaveRequested);
    Step(1);
    // The selection has to be dropped with the menu, otherwise the next Return in a fight would
    // press a hidden button.
    EXPECT_EQ(engine::EventSystem::Current()->selected(), nullptr);
}

// Leaving goes through the closed pause, so time must be put back to full speed on this path as
// well as on Resume. Otherwise whatever follows would stand still.
TEST_F(BattleScreenTest, PauseExitAsksToLeaveWithTimeRunningAgain) {
    Fight();
    ASSERT_TRUE(pause->Open());
    EXPECT_EQ(pause->ExitButton->gameObject()->GetComponentInChildren<engine::Text>(true)->text(), "EXIT");
    Tap(ScreenCentre(pause->ExitButton.Get()));
    EXPECT_FALSE(pause->isOpen());
    EXPECT_TRUE(gui->leaveRequested);
    EXPECT_TRUE(BattleLeft());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

// Runs the end screen three times in one battle, with a different way to dismiss it each time.
// Each round presses twice: once at once, which must be ignored, and once after a second, which
// must leave.
TEST_F(BattleScreenTest, EndScreenShowsTheResultAndLeavesOnAKeyOrATapAfterAMoment) {
    Fight();
    auto* end = gui->gameObject()->GetComponent<EndScreen>();
    ASSERT_NE(end, nullptr);
    Step(1);
    EXPECT_FALSE(end->shown());
    // HeldKey keeps the key down across a frame. QuickTapOfAKey is down and up again before the
    // frame runs, so a check of which keys are held at that moment would miss it.
    enum class How { HeldKey, QuickTapOfAKey, Pointer };
    for (How how : {How::HeldKey, How::QuickTapOfAKey, How::Pointer}) {
        // Captures `how` by reference and is called twice a round, so the early and the late press
        // are exactly alike and only the time between them differs.
        auto press = [&] {
            switch (how) {
                case How::HeldKey: PressKey(SDL_SCANCODE_J); break;
                case How::QuickTapOfAKey:  // down and up between two frames
                    Key(SDL_SCANCODE_RETURN, true);
                    Key(SDL_SCANCODE_RETURN, false);
                    Step(1);
                    break;
                case How::Pointer: Tap({640, 600}); break;
            }
        };
        // The pointer round also serves as the lost fight, so both titles are seen without a
        // fourth round.
        bool won = how != How::Pointer;
        // The round before ended with this flag set, and the check after the early press would
        // fail on the old value.
        gui->leaveRequested = false;
        battle->battleWon = won;
        gui->openedMenu = MenuId::RewardMenu;  // what the end-of-fight sequence records
        Step(1);
        ASSERT_TRUE(end->shown());
        EXPECT_TRUE(BattleEndScreenUp());
        EXPECT_EQ(end->title()->text(), won ? "YOU WIN" : "YOU LOSE");
        EXPECT_NE(end->row(0)->text().find("RENDO"), std::string::npos) << end->row(0)->text();
        EXPECT_NE(end->row(1)->text().find("JEXA"), std::string::npos) << end->row(1)->text();
        EXPECT_FALSE(controlsView->drawn());
        press();  // too soon: the last mashed button of the fight does not skip it
        EXPECT_FALSE(gui->leaveRequested) << static_cast<int>(how);
        // The wait has to start again each time the screen appears: in rounds two and three the
        // early press is refused just as in the first.
        Step(30);
        press();
        EXPECT_TRUE(gui->leaveRequested) << static_cast<int>(how);
        EXPECT_TRUE(BattleLeft());
        gui->openedMenu = MenuId::None;  // as a rebirth would
        Step(1);
        EXPECT_FALSE(end->shown());
    }
}

// Opens the menu, moves the focus down and up again, and at each stop compares the focused button
// with the other one.
TEST_F(BattleScreenTest, ThePauseMenusFocusedItemStandsOutByColourSizeAndMarker) {
    Fight();
    ASSERT_TRUE(pause->Open());
    Step(1);
    auto look = [](const engine::Ref<engine::Button>& b) { return b->gameObject()->GetComponent<hud::FocusLook>(); };
    auto fill = [](const engine::Ref<engine::Button>& b) {
        return b->gameObject()->GetComponent<engine::UIImage>()->drawColor();
    };
    auto label = [](const engine::Ref<engine::Button>& b) {
        return b->gameObject()->GetComponentInChildren<engine::Text>(true)->color;
    };
    ASSERT_NE(look(pause->ResumeButton), nullptr);
    ASSERT_NE(look(pause->ExitButton), nullptr);
    // Within this test the name now means this struct and no longer the fixture's method that runs
    // frames. From here on frames pass only through PressKey.
    struct Step {
        int key;  // 0: as opened
        const engine::Ref<engine::Button>* focused;
        const engine::Ref<engine::Button>* other;
    } steps[] = {{0, &pause->ResumeButton, &pause->ExitButton},
                 {SDL_SCANCODE_DOWN, &pause->ExitButton, &pause->ResumeButton},
                 {SDL_SCANCODE_UP, &pause->ResumeButton, &pause->ExitButton}};
    for (const Step& st : steps) {
        // The first row looks at the menu as it opened. The keys of the other two move the focus
        // to Exit and back, so each button is seen both with and without it.
        if (st.key != 0) PressKey(st.key);
        const auto& on = *st.focused;
        const auto& off = *st.other;
        const char* name = on->gameObject()->name().c_str();
        EXPECT_TRUE(look(on)->focused()) << name;
        EXPECT_FALSE(look(off)->focused()) << name;
        // Not a few RGB levels: the fills differ by a strong contrast, each label reads on its own fill.
        EXPECT_GE(hud::Contrast(fill(on), fill(off)), 3.0f) << name;
        EXPECT_GE(hud::Contrast(label(on), fill(on)), 4.5f) << name;
        EXPECT_GE(hud::Contrast(label(off), fill(off)), 4.5f) << name;
        // The focused button must be at least 8 percent larger, measured against the other one. If
        // the other is drawn at 1.0, this one needs 1.08.
        EXPECT_GE(on->transform()->localScale().x, off->transform()->localScale().x * 1.08f) << name;
        // Both sides are checked, so a marker left behind on one side of the button that lost the
        // focus is noticed.
        for (int side = 0; side < 2; ++side) {
            EXPECT_TRUE(look(on)->marker(side)->gameObject()->activeInHierarchy()) << name;
            EXPECT_FALSE(look(off)->marker(side)->gameObject()->activeInHierarchy()) << name;
        }
    }
    // Enter presses the marked item: Resume.
    PressKey(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(pause->isOpen());
    EXPECT_FALSE(gui->leaveRequested);
}

// Raises the first player's ki step by step and checks after each step which buttons are shown as
// ready. The amounts come from the fighter's own states, so a change of costs needs no change
// here.
TEST_F(BattleScreenTest, KiTeleportAndChargeShowWhenTheirActionIsPossible) {
    Fight();
    BaseCharacter* p1 = P1();
    // The lookup gives a general state; the cast yields null if the fighter has another type under
    // that id, which the assertions catch before the costs are read.
    auto* ultimate = dynamic_cast<FighterUltimateMoveState*>(p1->FindState(StateID::UltimateMoveStateID));
    auto* blast = dynamic_cast<FighterNormalMoveState*>(p1->FindState(StateID::NormalMoveStateID));
    ASSERT_NE(ultimate, nullptr);
    ASSERT_NE(blast, nullptr);
    // The rows only mean something if blast, ultimate and full ki are three rising amounts. If the
    // first two were equal, the blast row would make the charge button ready too.
    ASSERT_LT(blast->stateData.kiCost, ultimate->kiCost());
    ASSERT_LT(ultimate->kiCost(), p1->maxKI);
    auto state = [this](InputButton b) { return controlsView->buttonState(b); };
    struct Case {
        const char* what;
        float ki;
        bool kiReady, chargeReady;
        // Empty while the button is not ready. At full ki it depends on the fighter: TRANSFORM if
        // a higher form is left, else the ultimate's caption.
        const char* chargeCaption;
    } cases[] = {
        {"no ki", 0.0f, false, false, ""},
        {"enough for a blast", blast->stateData.kiCost, true, false, ""},
        {"enough for the ultimate", ultimate->kiCost(), true, true, "+KI = ULT"},
        {"full, a form above", p1->maxKI, true, true, p1->isMaxPowerLevel() ? "+KI = ULT" : "TRANSFORM"},
    };
    for (const Case& c : cases) {
        // Sets exactly the cost, so a button must become ready when the ki equals the price, not
        // only when it exceeds it.
        p1->SetKI(c.ki);
        Step(1);
        EXPECT_EQ(state(InputButton::KI).ready, c.kiReady) << c.what;
        EXPECT_EQ(state(InputButton::CHARGE).ready, c.chargeReady) << c.what;
        EXPECT_EQ(state(InputButton::CHARGE).caption, c.chargeCaption) << c.what;
        // A standing opponent cannot be teleported to, whatever the ki.
        if (!P2()->canBeDashAtk) {
            EXPECT_FALSE(state(InputButton::TELEPORT).ready) << c.what;
        }
        // Attacking needs no ki, so this holds in the first row too.
        EXPECT_TRUE(state(InputButton::ATK).ready) << c.what;
        // The line shows ki as a share of the maximum and stops at a full line.
        EXPECT_FLOAT_EQ(view->kiLineFill(true), std::min(1.0f, p1->KI() / p1->maxKI)) << c.what;
    }
}

TEST_F(BattleScreenTest, AControlFadesWhileAFighterIsBeneathIt) {
    Fight();
    const float covered = HudLayout::Get().coveredAlpha;
    EXPECT_FLOAT_EQ(controlsView->joystickFade(), 1.0f);
    // A copy of the rectangle, so the same spot is used for the whole loop.
    const engine::CanvasRect stick = Controls().virtualControls().layout().joystick;
    // Held under the stick as the camera sees it, frame after frame.
    for (int i = 0; i < 12; ++i) {
        // The camera moves with the fighters, so the world point under the stick changes from
        // frame to frame and has to be worked out again. A fighter placed once would drift out
        // from under it.
        engine::Vector3 p = engine::Camera::main()->CanvasToWorldPoint(stick.Center());
        P1()->transform()->SetPosition({p.x, p.y, 0});
        Step(1);
    }
    // The fade moves gradually towards its target, hence a margin of 0.1 and not an exact value.
    EXPECT_LT(controlsView->joystickFade(), covered + 0.1f);
    // Each control fades by itself: a fighter under the stick must leave ATK fully visible.
    EXPECT_FLOAT_EQ(controlsView->buttonState(InputButton::ATK).fade, 1.0f);
    // Both fighters are moved, since either of them could cover the stick, and 20 frames give the
    // fade time to return to full.
    P1()->transform()->SetPosition({0, 25, 0});
    P2()->transform()->SetPosition({80, 25, 0});
    Step(20);
    EXPECT_FLOAT_EQ(controlsView->joystickFade(), 1.0f);
}

TEST_F(BattleScreenTest, TheEndScreensPanelHidesTheBannerBehindIt) {
    Fight();
    gui->WinFX();
    // 200 frames are more than six seconds, well past the change from the K.O. banner, number 3,
    // to the result, number 4.
    Step(200);  // the win banner is up
    ASSERT_EQ(view->shownBanner(), 4);
    auto* end = gui->gameObject()->GetComponent<EndScreen>();
    gui->openedMenu = MenuId::RewardMenu;
    Step(2);
    ASSERT_TRUE(end->shown());
    EXPECT_EQ(view->shownBanner(), 0);  // its own title says it
    // Full opacity matters as well: through a translucent panel the fight behind would show among
    // the results.
    EXPECT_FLOAT_EQ(end->panel()->drawColor().a, 1.0f);
}

}  // namespace
