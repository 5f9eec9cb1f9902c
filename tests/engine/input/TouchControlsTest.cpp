/*
 * Exercises the input facade from the outside: each test feeds raw events, pointer calls, bot
 * calls or a script into a TouchControls service, steps its world, and then reads buttons, axes or
 * menu signals. Reads come from a snapshot taken by the step, so input shows up only after the
 * next Step, while control visibility and pointer counts react at once. The sources are merged: a
 * button is held while at least one source holds it, and axis values are summed and clamped. Tests
 * that loop over cases build a fresh World per case, so nothing held in one case leaks into the
 * next.
 */
#include "engine/input/TouchControls.h"

#include "InputTestEvents.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrix::engine {
namespace {

using test::FingerEvent;
using test::KeyEvent;
using test::MouseButtonEvent;
using test::MouseMotionEvent;
using test::PadAxisEvent;
using test::PadButtonEvent;

// Indexing works because the enum value of an on-screen button is also its slot in the layout
// array. The result is in canvas pixels.
Vector2 ButtonCenter(const TouchControls& in, InputButton b) {
    return in.virtualControls().layout().buttons[static_cast<int>(b)].Center();
}

Vector2 JoystickCenter(const TouchControls& in) { return in.virtualControls().layout().joystick.Center(); }

class TouchControlsTest : public test::WorldFixture {
protected:
    // The service belongs to the fixture's world, the one that Step() advances. A test that builds
    // its own World has to step that one instead, or its input never reaches a snapshot.
    TouchControls& In() { return world->Service<TouchControls>(); }
};

// One way per device to put ATK down and up.
struct DeviceCase {
    const char* name;
    // Only feeds the change; stepping is left to the caller, so that down and up can also be put
    // between the same two snapshots.
    std::function<void(TouchControls&, bool down)> set;
};

// Every driver ends up on the same button, so one test body can demand the same press and hold
// behaviour from all of them. Positions are looked up in the live layout at call time rather than
// hard-coded, so moving the ATK button does not break these cases.
std::vector<DeviceCase> AtkDrivers() {
    return {
        {"keyboard J", [](TouchControls& in, bool d) { in.HandleEvent(KeyEvent(SDL_SCANCODE_J, d)); }},
        {"keyboard Z", [](TouchControls& in, bool d) { in.HandleEvent(KeyEvent(SDL_SCANCODE_Z, d)); }},
        {"gamepad A", [](TouchControls& in, bool d) { in.HandleEvent(PadButtonEvent(7, SDL_CONTROLLER_BUTTON_A, d)); }},
        {"pointer",
         [](TouchControls& in, bool d) {
             in.OnPointer(42, d ? PointerPhase::Down : PointerPhase::Up, ButtonCenter(in, InputButton::ATK));
         }},
        {"mouse event",
         [](TouchControls& in, bool d) {
             Vector2 c = ButtonCenter(in, InputButton::ATK);
             // The cast drops the fraction of a pixel, which still leaves the point well inside
             // the button.
             in.HandleEvent(MouseButtonEvent(d, static_cast<int>(c.x), static_cast<int>(c.y)));
         }},
        {"finger event",
         [](TouchControls& in, bool d) {
             Vector2 c = ButtonCenter(in, InputButton::ATK);
             // SDL reports finger positions as fractions of the window from 0 to 1, so canvas
             // pixels are divided by 1280 and 720.
             in.HandleEvent(FingerEvent(d ? SDL_FINGERDOWN : SDL_FINGERUP, 3, c.x / 1280.0f, c.y / 720.0f));
         }},
        {"bot",
         [](TouchControls& in, bool d) {
             if (d) in.PressBotButton(InputButton::ATK);
             else in.ReleaseBotButton(InputButton::ATK);
         }},
    };
}

// Walks one button through idle, press, hold, release and second press. GetButtonDown is an edge,
// true for a single snapshot, and GetButton is a level, true in each snapshot while the device
// holds on.
TEST(TouchControlsDevicesTest, PressedOnlyInTheFrameItWentDownHeldWhileDown) {
    for (const auto& c : AtkDrivers()) {
        SCOPED_TRACE(c.name);
        World world;
        auto& in = world.Service<TouchControls>();
        auto step = [&world] { world.Step(1.0 / 30.0); };
        // One idle step first, so the press that follows is measured against a snapshot in which
        // ATK is known to be up.
        step();
        EXPECT_FALSE(in.GetButtonDown(InputButton::ATK));
        EXPECT_FALSE(in.GetButton(InputButton::ATK));

        c.set(in, true);
        // Not seen before the next snapshot.
        EXPECT_FALSE(in.GetButton(InputButton::ATK));
        step();
        EXPECT_TRUE(in.GetButtonDown(InputButton::ATK));
        EXPECT_TRUE(in.GetButton(InputButton::ATK));
        step();
        EXPECT_FALSE(in.GetButtonDown(InputButton::ATK));
        EXPECT_TRUE(in.GetButton(InputButton::ATK));
        step();
        EXPECT_TRUE(in.GetButton(InputButton::ATK));

        c.set(in, false);
        // Pad A also presses SCREEN_TAB, so the sweep over the other buttons below waits until the
        // release has been stepped. It starts at 1 because ATK is button 0.
        step();
        EXPECT_FALSE(in.GetButtonDown(InputButton::ATK));
        EXPECT_FALSE(in.GetButton(InputButton::ATK));

        // Only ATK moved.
        for (int b = 1; b < kInputButtonCount; ++b) EXPECT_FALSE(in.GetButton(static_cast<InputButton>(b))) << b;

        c.set(in, true);
        step();
        EXPECT_TRUE(in.GetButtonDown(InputButton::ATK)) << "second press";
        c.set(in, false);
    }
}

// Down and up both land between two snapshots, so the level is already up again when the step
// samples it. The press must be remembered separately: the step reports down = true with held =
// false, and the step after that reports neither.
TEST(TouchControlsDevicesTest, TapShorterThanAFrameIsStillOnePress) {
    for (const auto& c : AtkDrivers()) {
        SCOPED_TRACE(c.name);
        World world;
        auto& in = world.Service<TouchControls>();
        world.Step(1.0 / 30.0);
        c.set(in, true);
        c.set(in, false);
        world.Step(1.0 / 30.0);
        EXPECT_TRUE(in.GetButtonDown(InputButton::ATK));
        EXPECT_FALSE(in.GetButton(InputButton::ATK));
        world.Step(1.0 / 30.0);
        EXPECT_FALSE(in.GetButtonDown(InputButton::ATK));
    }
}

// The press edge belongs to the merged button, not to a device. BLOCK counts as newly pressed only
// when it goes from held by nobody to held by somebody, so devices may join and leave freely while
// another one keeps it down.
TEST_F(TouchControlsTest, TwoDevicesHoldingOneButtonPressItOnce) {
    auto& in = In();
    in.HandleEvent(KeyEvent(SDL_SCANCODE_I, true));  // BLOCK
    Step();
    EXPECT_TRUE(in.GetButtonDown(InputButton::BLOCK));

    in.HandleEvent(PadButtonEvent(1, SDL_CONTROLLER_BUTTON_B, true));  // BLOCK too
    in.OnPointer(9, PointerPhase::Down, ButtonCenter(in, InputButton::BLOCK));
    Step();
    EXPECT_FALSE(in.GetButtonDown(InputButton::BLOCK));
    EXPECT_TRUE(in.GetButton(InputButton::BLOCK));

    in.HandleEvent(KeyEvent(SDL_SCANCODE_I, false));
    // Two of the three holders leave here, the key and the pointer, which leaves pad 1 alone on
    // BLOCK.
    in.OnPointer(9, PointerPhase::Up, ButtonCenter(in, InputButton::BLOCK));
    Step();
    EXPECT_TRUE(in.GetButton(InputButton::BLOCK)) << "the pad still holds it";
    EXPECT_FALSE(in.GetButtonDown(InputButton::BLOCK));

    // The keyboard coming back while the pad holds on is no new press either.
    in.HandleEvent(KeyEvent(SDL_SCANCODE_I, true));
    Step();
    EXPECT_FALSE(in.GetButtonDown(InputButton::BLOCK));

    in.HandleEvent(KeyEvent(SDL_SCANCODE_I, false));
    // The last holder leaves, and only now may the button read as up.
    in.HandleEvent(PadButtonEvent(1, SDL_CONTROLLER_BUTTON_B, false));
    Step();
    EXPECT_FALSE(in.GetButton(InputButton::BLOCK));
}

// KI is held in both snapshots, so comparing snapshots alone would miss the press. The bot lets go
// before K goes down, which leaves a moment with no holder, and that gap is what makes it a new
// press. It also shows that the gap counts when the two halves come from different devices.
TEST_F(TouchControlsTest, ReleaseAndPressAgainBetweenFramesIsANewPress) {
    auto& in = In();
    in.PressBotButton(InputButton::KI);
    Step();
    in.ReleaseBotButton(InputButton::KI);
    in.HandleEvent(KeyEvent(SDL_SCANCODE_K, true));
    Step();
    EXPECT_TRUE(in.GetButtonDown(InputButton::KI));
    EXPECT_TRUE(in.GetButton(InputButton::KI));
}

TEST_F(TouchControlsTest, KeyRepeatIsNotAPress) {
    auto& in = In();
    in.HandleEvent(KeyEvent(SDL_SCANCODE_K, true));
    Step();
    EXPECT_TRUE(in.GetButtonDown(InputButton::KI));
    // The system sends further down events while a key is held, with the repeat flag set. Counting
    // them would fire KI again and again for one long press.
    in.HandleEvent(KeyEvent(SDL_SCANCODE_K, true, /*repeat=*/true));
    Step();
    EXPECT_FALSE(in.GetButtonDown(InputButton::KI));
    EXPECT_TRUE(in.GetButton(InputButton::KI));
}

// The horizontal axis is the sum of keyboard, stick and bot, limited to -1..1. For example, key
// left and bot left give -1 + -0.6 = -1.6, which reads as -1, while key left and bot +0.5 give
// -0.5 and need no clamp.
TEST_F(TouchControlsTest, AxesOfAllDevicesAddUpAndClamp) {
    struct Case {
        const char* name;
        bool keyLeft;
        int16_t stickX;
        float bot;
        float expected;
    };
    const Case cases[] = {
        {"keyboard left alone", true, 0, 0.0f, -1.0f},
        {"stick right alone", false, 32767, 0.0f, 1.0f},
        {"keyboard left + stick right cancel", true, 32767, 0.0f, 0.0f},
        {"keyboard left + bot left clamp", true, 0, -0.6f, -1.0f},
        {"keyboard left + bot right half", true, 0, 0.5f, -0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        auto& in = w.Service<TouchControls>();
        if (c.keyLeft) in.HandleEvent(KeyEvent(SDL_SCANCODE_LEFT, true));
        // The stick event is sent in each case, also with 0, so a resting pad must add nothing to
        // the other sources.
        in.HandleEvent(PadAxisEvent(2, SDL_CONTROLLER_AXIS_LEFTX, c.stickX));
        in.SetBotAxis(InputAxis::Horizontal, c.bot);
        w.Step(1.0 / 30.0);
        EXPECT_NEAR(in.GetAxis(InputAxis::Horizontal), c.expected, 1e-5f);
        EXPECT_FLOAT_EQ(in.GetAxis(InputAxis::Vertical), 0.0f);
    }
}

// W and Down belong to opposite directions of one axis, so together they give 1 - 1 = 0, and
// letting go of W leaves Down's -1. Neither key overrides the other, whichever came first.
TEST_F(TouchControlsTest, KeyboardAxesOpposingKeysCancelAndVerticalIsPositiveUp) {
    auto& in = In();
    in.HandleEvent(KeyEvent(SDL_SCANCODE_W, true));
    Step();
    EXPECT_FLOAT_EQ(in.GetAxis(InputAxis::Vertical), 1.0f);
    in.HandleEvent(KeyEvent(SDL_SCANCODE_DOWN, true));
    Step();
    EXPECT_FLOAT_EQ(in.GetAxis(InputAxis::Vertical), 0.0f);
    in.HandleEvent(KeyEvent(SDL_SCANCODE_W, false));
    Step();
    EXPECT_FLOAT_EQ(in.GetAxis(InputAxis::Vertical), -1.0f);
    // Two keys for one direction: releasing one keeps the other's.
    in.HandleEvent(KeyEvent(SDL_SCANCODE_S, true));
    in.HandleEvent(KeyEvent(SDL_SCANCODE_DOWN, false));
    Step();
    EXPECT_FLOAT_EQ(in.GetAxis(InputAxis::Vertical), -1.0f);
}

// The string overloads must give the same answers as the enum ones. Names are case-sensitive:
// "CHARGE" is a button and "charge" is not. An unknown name reads as up, or as 0 for an axis,
// instead of failing.
TEST_F(TouchControlsTest, ReadsByNameMatchReadsByIdAndUnknownNamesLogOnce) {
    auto& in = In();
    in.HandleEvent(KeyEvent(SDL_SCANCODE_U, true));  // CHARGE
    in.HandleEvent(KeyEvent(SDL_SCANCODE_RIGHT, true));
    Step();
    EXPECT_TRUE(in.GetButton("CHARGE"));
    EXPECT_TRUE(in.GetButtonDown("CHARGE"));
    EXPECT_FALSE(in.GetButton("ATK"));
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1.0f);
    LogCapture log;
    EXPECT_FALSE(in.GetButton("charge"));
    // The same wrong name goes through a second method, yet the count below stays at one. The
    // record of names already reported is therefore shared by both button reads, which keeps a
    // lookup done every frame from flooding the log.
    EXPECT_FALSE(in.GetButtonDown("charge"));
    EXPECT_FLOAT_EQ(in.GetAxis("Sideways"), 0.0f);
    // A null name is accepted as well and reads as not pressed.
    EXPECT_FALSE(in.GetButton(nullptr));
    EXPECT_EQ(log.Count("\"charge\""), 1u);
    EXPECT_EQ(log.Count("\"Sideways\""), 1u);
}

// Each finger keeps its own role from down to up, so steering and attacking work at once and
// lifting one finger leaves the other's control alone.
TEST_F(TouchControlsTest, MultiTouchJoystickFingerAndButtonFingerAtOnce) {
    auto& in = In();
    const Vector2 stick = JoystickCenter(in);
    const float radius = in.virtualControls().layout().ThrowRadius();
    in.HandleEvent(FingerEvent(SDL_FINGERDOWN, 1, stick.x / 1280.0f, stick.y / 720.0f));
    // Moving the finger by exactly the throw radius is a full push, so the axis reads 1. The
    // tolerance covers rounding on the way from pixels to fractions and back.
    in.HandleEvent(FingerEvent(SDL_FINGERMOTION, 1, (stick.x + radius) / 1280.0f, stick.y / 720.0f));
    Vector2 atk = ButtonCenter(in, InputButton::ATK);
    in.HandleEvent(FingerEvent(SDL_FINGERDOWN, 2, atk.x / 1280.0f, atk.y / 720.0f));
    Step();
    EXPECT_NEAR(in.GetAxis(InputAxis::Horizontal), 1.0f, 1e-3f);
    EXPECT_TRUE(in.GetButtonDown(InputButton::ATK));
    // Both fingers landed on a control, so neither may count as a tap on the open screen.
    EXPECT_FALSE(in.GetButton(InputButton::SCREEN_TAB));

    // The stick finger lets go; the button finger holds on.
    in.HandleEvent(FingerEvent(SDL_FINGERUP, 1, (stick.x + radius) / 1280.0f, stick.y / 720.0f));
    Step();
    EXPECT_FLOAT_EQ(in.GetAxis(InputAxis::Horizontal), 0.0f);
    EXPECT_TRUE(in.GetButton(InputButton::ATK));
    EXPECT_FALSE(in.GetButtonDown(InputButton::ATK));

    // A third finger on open ground is a screen tap, alongside the held button.
    in.HandleEvent(FingerEvent(SDL_FINGERDOWN, 3, 0.5f, 0.2f));
    Step();
    EXPECT_TRUE(in.GetButtonDown(InputButton::SCREEN_TAB));
    EXPECT_TRUE(in.GetButton(InputButton::ATK));
    in.HandleEvent(FingerEvent(SDL_FINGERUP, 2, atk.x / 1280.0f, atk.y / 720.0f));
    in.HandleEvent(FingerEvent(SDL_FINGERUP, 3, 0.5f, 0.2f));
    Step();
    EXPECT_EQ(in.virtualControls().activePointers(), 0);
    EXPECT_FALSE(in.GetButton(InputButton::ATK));
    EXPECT_FALSE(in.GetButton(InputButton::SCREEN_TAB));
}

// SDL can send a mouse event for a touch and marks it with SDL_TOUCH_MOUSEID. Taking both would
// track one finger as two pointers.
TEST_F(TouchControlsTest, MouseEventsMadeFromTouchesAreNotCountedTwice) {
    auto& in = In();
    Vector2 atk = ButtonCenter(in, InputButton::ATK);
    in.HandleEvent(FingerEvent(SDL_FINGERDOWN, 4, atk.x / 1280.0f, atk.y / 720.0f));
    // Refused events return false. No matching mouse up is sent later, so if this one had been
    // accepted, ATK would still be held at the end of the test.
    EXPECT_FALSE(
        in.HandleEvent(MouseButtonEvent(true, static_cast<int>(atk.x), static_cast<int>(atk.y), SDL_TOUCH_MOUSEID)));
    EXPECT_EQ(in.virtualControls().activePointers(), 1);
    in.HandleEvent(FingerEvent(SDL_FINGERUP, 4, atk.x / 1280.0f, atk.y / 720.0f));
    Step();
    EXPECT_TRUE(in.GetButtonDown(InputButton::ATK));
    EXPECT_FALSE(in.GetButton(InputButton::ATK));
}

TEST_F(TouchControlsTest, MouseDragsTheJoystickThroughTheCanvasMapping) {
    auto& in = In();
    // A window twice the canvas size, no letterbox.
    in.SetWindowToCanvas([](Vector2 p) { return p * 0.5f; });
    const Vector2 stick = JoystickCenter(in);
    in.HandleEvent(MouseButtonEvent(true, static_cast<int>(stick.x * 2), static_cast<int>(stick.y * 2)));
    // 400 window pixels upwards become 200 canvas pixels, enough for a full push. Screen y grows
    // downwards while Vertical is positive up, so the smaller y has to read as +1. The x is the
    // same as in the down event, so Horizontal stays at 0.
    in.HandleEvent(MouseMotionEvent(static_cast<int>(stick.x * 2), static_cast<int>(stick.y * 2 - 400)));
    Step();
    EXPECT_NEAR(in.GetAxis(InputAxis::Vertical), 1.0f, 1e-3f);
    EXPECT_NEAR(in.GetAxis(InputAxis::Horizontal), 0.0f, 1e-3f);
    // Where the button comes up does not matter; the release ends the drag even in the window's
    // corner.
    in.HandleEvent(MouseButtonEvent(false, 0, 0));
    // Motion without a held button moves nothing.
    EXPECT_FALSE(in.HandleEvent(MouseMotionEvent(10, 10)));
    Step();
    EXPECT_FLOAT_EQ(in.GetAxis(InputAxis::Vertical), 0.0f);
}

// Two states work together here. One is automatic: bound keys and pad use hide the controls, and a
// touch or WakeControls brings them back. The other is explicit: HideControls and ShowControls,
// reported by controlsShown. The controls are visible only if both agree. No Step is needed, since
// visibility changes while the event is handled.
TEST_F(TouchControlsTest, KeyboardOrPadHideTheControlsAndATouchOrWakeShowsThem) {
    auto& in = In();
    std::vector<bool> changes;
    // Records each notification, so the final comparison also proves that calls which change
    // nothing stay silent.
    in.controlsVisibilityChanged.Add([&](bool v) { changes.push_back(v); });
    EXPECT_TRUE(in.controlsVisible());

    // A key bound to nothing is not "using the keyboard".
    in.HandleEvent(KeyEvent(SDL_SCANCODE_F7, true));
    EXPECT_TRUE(in.controlsVisible());
    in.HandleEvent(KeyEvent(SDL_SCANCODE_J, true));
    EXPECT_FALSE(in.controlsVisible());
    in.OnPointer(1, PointerPhase::Down, {640, 100});
    EXPECT_TRUE(in.controlsVisible());
    in.OnPointer(1, PointerPhase::Up, {640, 100});

    // A stick inside the dead zone is resting, not use.
    in.HandleEvent(PadAxisEvent(3, SDL_CONTROLLER_AXIS_LEFTX, 2000));
    EXPECT_TRUE(in.controlsVisible());
    in.HandleEvent(PadAxisEvent(3, SDL_CONTROLLER_AXIS_LEFTX, 30000));
    EXPECT_FALSE(in.controlsVisible());
    in.WakeControls();
    EXPECT_TRUE(in.controlsVisible());

    in.HideControls();
    EXPECT_FALSE(in.controlsVisible());
    EXPECT_FALSE(in.controlsShown());
    in.WakeControls();  // waking does not undo hiding
    EXPECT_FALSE(in.controlsVisible());
    in.ShowControls();
    EXPECT_TRUE(in.controlsVisible());
    // In order: J hides, the touch shows, the pushed stick hides, WakeControls shows, HideControls
    // hides, ShowControls shows. F7, the resting stick and the wake while hidden add no entry.
    EXPECT_EQ(changes, (std::vector<bool>{false, true, false, true, false, true}));
}

// Hiding has to release on-screen buttons as well, or a finger resting on BLOCK would keep the
// fighter blocking through a control the player no longer sees.
TEST_F(TouchControlsTest, HiddenControlsTakeNoTouchesAndLetGoOfHeldOnes) {
    auto& in = In();
    in.OnPointer(1, PointerPhase::Down, ButtonCenter(in, InputButton::BLOCK));
    Step();
    EXPECT_TRUE(in.GetButton(InputButton::BLOCK));
    in.HideControls();
    Step();
    EXPECT_FALSE(in.GetButton(InputButton::BLOCK));
    // A touch on where ATK was drawn is now just a tap on the screen.
    in.OnPointer(2, PointerPhase::Down, ButtonCenter(in, InputButton::ATK));
    Step();
    EXPECT_FALSE(in.GetButton(InputButton::ATK));
    EXPECT_TRUE(in.GetButtonDown(InputButton::SCREEN_TAB));
    // Both fingers lift while the controls are still hidden. Pointer 1 lost its button when they
    // were hidden, so its late up must change nothing.
    in.OnPointer(1, PointerPhase::Up, ButtonCenter(in, InputButton::BLOCK));
    in.OnPointer(2, PointerPhase::Up, ButtonCenter(in, InputButton::ATK));
    in.ShowControls();
    // Showing the controls again makes the same spot a button again for a new touch.
    in.OnPointer(3, PointerPhase::Down, ButtonCenter(in, InputButton::ATK));
    Step();
    EXPECT_TRUE(in.GetButtonDown(InputButton::ATK));
}

// Menu signals follow the same edge and level rules as buttons: GetMenuDown for one snapshot,
// GetMenu while held. One key may raise several signals at once, so Escape and the Android back
// key appear twice, as Back and as Pause, and each row checks one of them.
TEST_F(TouchControlsTest, MenuSignalsFromKeyboardAndPad) {
    struct Case {
        const char* name;
        SDL_Event down;
        SDL_Event up;
        MenuSignal signal;
    };
    const Case cases[] = {
        {"Return", KeyEvent(SDL_SCANCODE_RETURN, true), KeyEvent(SDL_SCANCODE_RETURN, false), MenuSignal::Confirm},
        {"Escape back", KeyEvent(SDL_SCANCODE_ESCAPE, true), KeyEvent(SDL_SCANCODE_ESCAPE, false), MenuSignal::Back},
        {"Escape pause", KeyEvent(SDL_SCANCODE_ESCAPE, true), KeyEvent(SDL_SCANCODE_ESCAPE, false), MenuSignal::Pause},
        {"Android back", KeyEvent(SDL_SCANCODE_AC_BACK, true), KeyEvent(SDL_SCANCODE_AC_BACK, false), MenuSignal::Back},
        {"Android back pauses", KeyEvent(SDL_SCANCODE_AC_BACK, true), KeyEvent(SDL_SCANCODE_AC_BACK, false),
         MenuSignal::Pause},
        {"Up arrow", KeyEvent(SDL_SCANCODE_UP, true), KeyEvent(SDL_SCANCODE_UP, false), MenuSignal::Up},
        {"A key", KeyEvent(SDL_SCANCODE_A, true), KeyEvent(SDL_SCANCODE_A, false), MenuSignal::Left},
        {"pad A", PadButtonEvent(1, SDL_CONTROLLER_BUTTON_A, true), PadButtonEvent(1, SDL_CONTROLLER_BUTTON_A, false),
         MenuSignal::Confirm},
        {"pad B", PadButtonEvent(1, SDL_CONTROLLER_BUTTON_B, true), PadButtonEvent(1, SDL_CONTROLLER_BUTTON_B, false),
         MenuSignal::Back},
        {"pad Back", PadButtonEvent(1, SDL_CONTROLLER_BUTTON_BACK, true),
         PadButtonEvent(1, SDL_CONTROLLER_BUTTON_BACK, false), MenuSignal::Back},
        {"pad Start", PadButtonEvent(1, SDL_CONTROLLER_BUTTON_START, true),
         PadButtonEvent(1, SDL_CONTROLLER_BUTTON_START, false), MenuSignal::Pause},
        {"d-pad right", PadButtonEvent(1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true),
         PadButtonEvent(1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false), MenuSignal::Right},
        {"stick down", PadAxisEvent(1, SDL_CONTROLLER_AXIS_LEFTY, 32000), PadAxisEvent(1, SDL_CONTROLLER_AXIS_LEFTY, 0),
         MenuSignal::Down},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        auto& in = w.Service<TouchControls>();
        in.HandleEvent(c.down);
        w.Step(1.0 / 30.0);
        EXPECT_TRUE(in.GetMenuDown(c.signal));
        EXPECT_TRUE(in.GetMenu(c.signal));
        // No event arrives before this step, so the edge must end by itself while the level stays.
        w.Step(1.0 / 30.0);
        EXPECT_FALSE(in.GetMenuDown(c.signal));
        EXPECT_TRUE(in.GetMenu(c.signal));
        in.HandleEvent(c.up);
        w.Step(1.0 / 30.0);
        EXPECT_FALSE(in.GetMenu(c.signal));
    }
}

// Start and Backspace act on menus only. The sweep covers each InputButton, SCREEN_TAB included,
// so pausing cannot also attack or count as a tap.
TEST_F(TouchControlsTest, PauseIsNotABattleButtonAndMenuKeysAreNotFighterButtons) {
    auto& in = In();
    in.HandleEvent(PadButtonEvent(1, SDL_CONTROLLER_BUTTON_START, true));
    in.HandleEvent(KeyEvent(SDL_SCANCODE_BACKSPACE, true));
    Step();
    EXPECT_TRUE(in.GetMenuDown(MenuSignal::Pause));
    EXPECT_TRUE(in.GetMenuDown(MenuSignal::Back));
    for (int b = 0; b < kInputButtonCount; ++b) EXPECT_FALSE(in.GetButton(static_cast<InputButton>(b))) << b;
}

// A pad that is unplugged sends no up events for what it held. Its button and its stick must be
// dropped on removal, otherwise CHARGE would stay down and the fighter would keep walking left.
TEST_F(TouchControlsTest, PadRemovedLetsGoOfWhatItHeld) {
    auto& in = In();
    in.HandleEvent(PadButtonEvent(5, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true));
    // -32768 is one step further out than the positive end at 32767, yet the axis must still read
    // exactly -1.
    in.HandleEvent(PadAxisEvent(5, SDL_CONTROLLER_AXIS_LEFTX, -32768));
    Step();
    EXPECT_TRUE(in.GetButton(InputButton::CHARGE));
    EXPECT_FLOAT_EQ(in.GetAxis(InputAxis::Horizontal), -1.0f);
    // The pad was never announced as added; its first events alone are enough for it to be
    // counted.
    EXPECT_EQ(in.gamepads().count(), 1u);
    in.HandleEvent(test::PadRemovedEvent(5));
    Step();
    EXPECT_FALSE(in.GetButton(InputButton::CHARGE));
    EXPECT_FLOAT_EQ(in.GetAxis(InputAxis::Horizontal), 0.0f);
    EXPECT_EQ(in.gamepads().count(), 0u);
}

// Checks the pad mapping row by row. It is not one to one: A presses both ATK and SCREEN_TAB,
// while B, LB and LT all press BLOCK, and RB and RT both press CHARGE. Triggers are axes in SDL,
// so they become buttons by passing a threshold.
TEST_F(TouchControlsTest, PadTriggersAndShouldersAndFaceButtons) {
    struct Case {
        const char* name;
        SDL_Event down;
        InputButton button;
    };
    const Case cases[] = {
        {"A", PadButtonEvent(1, SDL_CONTROLLER_BUTTON_A, true), InputButton::ATK},
        {"A taps the screen", PadButtonEvent(1, SDL_CONTROLLER_BUTTON_A, true), InputButton::SCREEN_TAB},
        {"B", PadButtonEvent(1, SDL_CONTROLLER_BUTTON_B, true), InputButton::BLOCK},
        {"X", PadButtonEvent(1, SDL_CONTROLLER_BUTTON_X, true), InputButton::KI},
        {"Y", PadButtonEvent(1, SDL_CONTROLLER_BUTTON_Y, true), InputButton::TELEPORT},
        {"LB", PadButtonEvent(1, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true), InputButton::BLOCK},
        {"RB", PadButtonEvent(1, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true), InputButton::CHARGE},
        {"LT", PadAxisEvent(1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000), InputButton::BLOCK},
        {"RT", PadAxisEvent(1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000), InputButton::CHARGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        auto& in = w.Service<TouchControls>();
        in.HandleEvent(c.down);
        w.Step(1.0 / 30.0);
        EXPECT_TRUE(in.GetButtonDown(c.button));
    }
    // A trigger pulled less than half way is not a press.
    World w;
    auto& in = w.Service<TouchControls>();
    // 12000 of 32767 is about 0.37, below the half-way mark, whereas the 30000 used in the table
    // is about 0.92.
    in.HandleEvent(PadAxisEvent(1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 12000));
    w.Step(1.0 / 30.0);
    EXPECT_FALSE(in.GetButton(InputButton::CHARGE));
}

// Events are enough to read a pad, but rumble needs an opened device. Without one, the vibration
// calls report false and cancelling is a harmless no-op.
TEST_F(TouchControlsTest, VibrationWithoutAPadDoesNothing) {
    auto& in = In();
    in.HandleEvent(PadButtonEvent(1, SDL_CONTROLLER_BUTTON_A, true));  // known from events only, never opened
    EXPECT_FALSE(in.Vibrate(1.0f, 10000));
    EXPECT_FALSE(in.VibrateLight());
    in.CancelVibration();
    EXPECT_EQ(in.gamepads().openedCount(), 0u);
}

// Once the window loses focus, the matching up events may never arrive, so all sources have to be
// released together. Keyboard, pad and pointer each hold a different button here, which shows
// which of them failed to let go.
TEST_F(TouchControlsTest, FocusLossLetsGoOfKeysPointersAndPads) {
    auto& in = In();
    in.HandleEvent(KeyEvent(SDL_SCANCODE_J, true));
    in.HandleEvent(PadButtonEvent(1, SDL_CONTROLLER_BUTTON_X, true));
    in.OnPointer(1, PointerPhase::Down, ButtonCenter(in, InputButton::TELEPORT));
    in.HandleEvent(KeyEvent(SDL_SCANCODE_RIGHT, true));
    Step();
    EXPECT_TRUE(in.GetButton(InputButton::ATK));
    EXPECT_TRUE(in.GetButton(InputButton::KI));
    EXPECT_TRUE(in.GetButton(InputButton::TELEPORT));
    in.HandleEvent(test::FocusLostEvent());
    Step();
    EXPECT_FALSE(in.GetButton(InputButton::ATK));
    EXPECT_FALSE(in.GetButton(InputButton::KI));
    EXPECT_FALSE(in.GetButton(InputButton::TELEPORT));
    EXPECT_FLOAT_EQ(in.GetAxis(InputAxis::Horizontal), 0.0f);
    // The up events that arrive later change nothing.
    in.HandleEvent(KeyEvent(SDL_SCANCODE_J, false));
    Step();
    EXPECT_FALSE(in.GetButtonDown(InputButton::ATK));
}

// Bot axis values are cleaned before they join the sum. 5.0 is limited to 1, and NaN becomes 0,
// because a NaN would survive the addition and spoil the axis for the other devices as well.
TEST_F(TouchControlsTest, BotFeedsLikeADeviceAndCleansItsAxes) {
    auto& in = In();
    in.SetBotAxis(InputAxis::Vertical, 5.0f);
    in.SetBotAxis(InputAxis::Horizontal, std::nanf(""));
    in.PressBotButton(InputButton::TELEPORT);
    Step();
    EXPECT_FLOAT_EQ(in.GetAxis(InputAxis::Vertical), 1.0f);
    EXPECT_FLOAT_EQ(in.GetAxis(InputAxis::Horizontal), 0.0f);
    EXPECT_TRUE(in.GetButtonDown(InputButton::TELEPORT));
    // Clears the bot's buttons and axes in one call; the test checks one of each.
    in.ReleaseBot();
    Step();
    EXPECT_FALSE(in.GetButton(InputButton::TELEPORT));
    EXPECT_FLOAT_EQ(in.GetAxis(InputAxis::Vertical), 0.0f);
}

// ---- scripts -------------------------------------------------------------------

TEST_F(TouchControlsTest, ScriptEventsApplyAtTheStartOfTheirFrame) {
    auto& in = In();
    std::string error;
    // Each line holds a frame number, a control and a value, with # starting a comment. Frame 4 is
    // deliberately listed before frame 3, so events have to be applied by frame number and not by
    // their order in the text.
    auto script = InputScript::Parse(
        "# a short fight\n"
        "2 ATK down\n"
        "4 ATK up   # let go\n"
        "3 Horizontal -0.5\n"
        "5 KI down\n"
        "5 KI up\n"
        "6 MENU_CONFIRM down\n",
        "fight.txt", &error);
    // Parse returns an empty result on bad text, so this has to stop the test before the script is
    // dereferenced below.
    ASSERT_TRUE(script) << error;
    in.SetInputScript(std::move(*script));
    struct Frame {
        bool atkDown, atkHeld;
        float x;
        bool kiDown, confirm;
    };
    // One row per step, counted from 1. ATK goes down in frame 2, is only held in frame 3 and is
    // up in frame 4. Horizontal keeps its last value, so -0.5 set in frame 3 still reads in frame
    // 6.
    const Frame frames[] = {
        {false, false, 0.0f, false, false},   // 1
        {true, true, 0.0f, false, false},     // 2
        {false, true, -0.5f, false, false},   // 3
        {false, false, -0.5f, false, false},  // 4
        {false, false, -0.5f, true, false},   // 5: down and up in one frame is a press
        {false, false, -0.5f, false, true},   // 6
    };
    for (int f = 0; f < 6; ++f) {
        Step();
        SCOPED_TRACE("frame " + std::to_string(world->time().frameCount));
        EXPECT_EQ(in.GetButtonDown(InputButton::ATK), frames[f].atkDown);
        EXPECT_EQ(in.GetButton(InputButton::ATK), frames[f].atkHeld);
        EXPECT_FLOAT_EQ(in.GetAxis(InputAxis::Horizontal), frames[f].x);
        EXPECT_EQ(in.GetButtonDown(InputButton::KI), frames[f].kiDown);
        EXPECT_EQ(in.GetMenuDown(MenuSignal::Confirm), frames[f].confirm);
    }
    // Finished means that no events are left to apply; the axis and MENU_CONFIRM are still held by
    // the script at this point.
    EXPECT_TRUE(in.scriptFinished());
}

// Loading is all or nothing. A script with an error leaves the one loaded before in place, and the
// log names the file and line so the author can find the mistake.
TEST_F(TouchControlsTest, ScriptFileErrorsNameFileAndLineAndAreRefusedWhole) {
    test::TempDir dir;
    auto good = dir.Path() / "good.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load reads it.
    std::ofstream(good) << "1 BLOCK down\n";
    auto& in = In();
    ASSERT_TRUE(in.LoadInputScript(good));

    auto bad = dir.Path() / "bad.txt";
    std::ofstream(bad) << "1 ATK down\n\n3 ATTACK down\n";
    LogCapture log;
    EXPECT_FALSE(in.LoadInputScript(bad));
    EXPECT_EQ(log.Count(bad.string() + ":3: unknown control \"ATTACK\""), 1u);
    EXPECT_EQ(log.Lines().size(), 1u);
    // The good script still runs; nothing of the bad one got in.
    Step();
    EXPECT_TRUE(in.GetButton(InputButton::BLOCK));
    EXPECT_FALSE(in.GetButton(InputButton::ATK));

    EXPECT_FALSE(in.LoadInputScript(dir.Path() / "missing.txt"));
    EXPECT_EQ(log.Count("missing.txt"), 1u);
}

// A script is one more source in the merge, so its down in frame 2 joins a button that the
// keyboard already holds and makes no second press.
TEST_F(TouchControlsTest, ScriptAndKeyboardTogetherStillPressOnce) {
    auto& in = In();
    auto script = InputScript::Parse("2 ATK down\n", "s", nullptr);
    ASSERT_TRUE(script);
    in.SetInputScript(std::move(*script));
    in.HandleEvent(KeyEvent(SDL_SCANCODE_J, true));
    Step();  // frame 1: keyboard press
    EXPECT_TRUE(in.GetButtonDown(InputButton::ATK));
    Step();  // frame 2: the script joins in
    EXPECT_FALSE(in.GetButtonDown(InputButton::ATK));
    EXPECT_TRUE(in.GetButton(InputButton::ATK));
    // This script has no up line, so clearing it must also release its ATK. Otherwise the button
    // would stay held after J comes up.
    in.ClearInputScript();
    in.HandleEvent(KeyEvent(SDL_SCANCODE_J, false));
    Step();
    EXPECT_FALSE(in.GetButton(InputButton::ATK));
}

// ---- keyboard layout file --------------------------------------------------------

TEST_F(TouchControlsTest, ControlsFileRemapsKeysForTheFacade) {
    test::TempDir dir;
    auto file = dir.Path() / "controls.json";
    // J belongs to ATK by default. Listing it under KI has to move it there, not make one key
    // press both buttons.
    std::ofstream(file) << R"({"ATK": ["F"], "KI": ["Q", "J"]})";
    auto& in = In();
    in.LoadControlsFile(file);
    in.HandleEvent(KeyEvent(SDL_SCANCODE_F, true));
    Step();
    EXPECT_TRUE(in.GetButtonDown(InputButton::ATK));
    in.HandleEvent(KeyEvent(SDL_SCANCODE_F, false));
    in.HandleEvent(KeyEvent(SDL_SCANCODE_J, true));
    Step();
    EXPECT_TRUE(in.GetButtonDown(InputButton::KI));
    EXPECT_FALSE(in.GetButton(InputButton::ATK)) << "J went to KI";
}

// The held state is kept per physical key and translated through the current layout. J stays down
// throughout: after the change ATK has no keys and reads up, while BLOCK gains a held key and
// reports a fresh press.
TEST_F(TouchControlsTest, ChangingTheLayoutWhileAKeyIsDownFollowsTheNewLayout) {
    auto& in = In();
    in.HandleEvent(KeyEvent(SDL_SCANCODE_J, true));
    Step();
    EXPECT_TRUE(in.GetButton(InputButton::ATK));
    KeyboardLayout l = KeyboardLayout::Default();
    l.SetKeys(KeyBinding::ATK, {});
    l.SetKeys(KeyBinding::BLOCK, {SDL_SCANCODE_J});
    in.SetKeyboardLayout(l);
    Step();
    EXPECT_FALSE(in.GetButton(InputButton::ATK));
    EXPECT_TRUE(in.GetButtonDown(InputButton::BLOCK));
}

}  // namespace
}  // namespace kestrix::engine
