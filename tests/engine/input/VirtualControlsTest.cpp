/*
 * Tests the on-screen joystick and buttons by themselves, in canvas pixels, with no events, world
 * or snapshot involved. OnPointer gives a finger its target on Down, and that target stays with
 * the pointer id through Move until Up or Cancel, wherever the finger goes. Held buttons, the axis
 * and the pointer count can be read right after each call.
 */
#include "engine/input/VirtualControls.h"

#include <gtest/gtest.h>

namespace kestrix::engine {
namespace {

using Target = VirtualControls::Target;

// Guards the default layout against edits that would make it unplayable. The canvas is 1280 x 720,
// so 640 and 360 are its middle: the joystick must sit in the lower left quarter and the buttons
// in the lower right.
TEST(VirtualControlsTest, DefaultLayoutFitsTheCanvasJoystickLeftButtonsRightNoOverlap) {
    const auto l = VirtualControlsLayout::Default();
    auto inside = [](const CanvasRect& r) {
        return r.x >= 0 && r.y >= 0 && r.x + r.w <= VirtualControlsLayout::kCanvasWidth &&
               r.y + r.h <= VirtualControlsLayout::kCanvasHeight;
    };
    EXPECT_TRUE(inside(l.joystickRegion));
    EXPECT_TRUE(inside(l.joystick));
    EXPECT_TRUE(l.joystickRegion.Contains(l.joystick.Center()));
    EXPECT_LT(l.joystick.Center().x, 640.0f);
    EXPECT_GT(l.joystick.Center().y, 360.0f);
    for (int i = 0; i < kOnScreenButtonCount; ++i) {
        const auto& a = l.buttons[i];
        SCOPED_TRACE(ButtonName(static_cast<InputButton>(i)));
        EXPECT_TRUE(inside(a));
        EXPECT_GT(a.Center().x, 640.0f);
        EXPECT_GT(a.Center().y, 360.0f);
        EXPECT_FALSE(l.joystickRegion.Contains(a.Center()));
        for (int j = i + 1; j < kOnScreenButtonCount; ++j) {
            const auto& b = l.buttons[j];
            float dist = Vector2::Distance(a.Center(), b.Center());
            // Buttons are round, so two of them stay apart when their centres are at least the sum
            // of their radii away from each other. Comparing the rects instead would reject
            // neighbours whose corners overlap but whose circles do not.
            EXPECT_GE(dist, a.w * 0.5f + b.w * 0.5f) << ButtonName(static_cast<InputButton>(j));
        }
    }
    // ATK is the big one.
    for (int i = 1; i < kOnScreenButtonCount; ++i) EXPECT_GT(l.buttons[0].w, l.buttons[i].w);
}

// Hit tests use the circle inside the rect. In a 100-pixel square, a point 2 pixels in from both
// edges is 48 right and 48 down of the centre, about 68 away, and so outside the radius of 50.
TEST(VirtualControlsTest, ButtonsAreHitTestedRound) {
    VirtualControls v;
    const CanvasRect atk = v.layout().buttons[static_cast<int>(InputButton::ATK)];
    // The rect's corner is outside the round button: a screen tap.
    EXPECT_EQ(v.OnPointer(1, PointerPhase::Down, {atk.x + atk.w - 2.0f, atk.y + atk.h - 2.0f}), Target::ScreenTab);
    // Also 2 pixels from the edge, but level with the centre, so the distance is just under the
    // radius and the button is hit.
    EXPECT_EQ(v.OnPointer(2, PointerPhase::Down, {atk.x + atk.w - 2.0f, atk.Center().y}), Target::Button);
    EXPECT_EQ(v.buttons(), ButtonBit(InputButton::ATK) | ButtonBit(InputButton::SCREEN_TAB));
}

// Offsets are measured from where the finger landed, since the joystick base moves there. Dividing
// by the throw radius gives the axis, with y flipped so that up is positive.
TEST(VirtualControlsTest, JoystickDeadZoneAndClampToUnitLength) {
    VirtualControls v;
    const float r = v.layout().ThrowRadius();
    const Vector2 start{150.0f, 500.0f};
    ASSERT_EQ(v.OnPointer(1, PointerPhase::Down, start), Target::Joystick);
    EXPECT_EQ(v.joystickCenter(), start) << "the base moves under the finger";
    struct Case {
        Vector2 offset;  // canvas pixels, y down
        Vector2 expected;
    };
    // Each row is a full offset from the start, not a step from the row before. The last one is 3r
    // left and 3r down, about 4.24r long, and is scaled back to length 1, which leaves 0.7071 per
    // component.
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{r * 0.05f, 0}, {0, 0}},                               // inside the dead zone
        {{r * 0.2f, 0}, {0.2f, 0}},                             // slight push: reads as is (the game normalises)
        {{0, -r * 0.5f}, {0, 0.5f}},                            // up on screen is +Vertical
        {{r * 3.0f, 0}, {1, 0}},                                // beyond the throw: clamped
        {{-r * 3.0f, r * 3.0f}, {-0.70710677f, -0.70710677f}},  // diagonal, length 1
    };
    for (const auto& c : cases) {
        v.OnPointer(1, PointerPhase::Move, start + c.offset);
        Vector2 a = v.axis();
        EXPECT_NEAR(a.x, c.expected.x, 1e-4f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(a.y, c.expected.y, 1e-4f) << c.offset.x << "," << c.offset.y;
        EXPECT_LE(a.Magnitude(), 1.0f + 1e-5f);
        // The drawn knob is limited as well and stays within the throw radius however far the
        // finger goes.
        EXPECT_LE(Vector2::Distance(v.knobPosition(), v.joystickCenter()), r + 1e-3f);
    }
    v.OnPointer(1, PointerPhase::Up, start);
    EXPECT_EQ(v.axis(), Vector2{});
    EXPECT_EQ(v.joystickCenter(), v.layout().joystick.Center()) << "back at rest";
}

// The joystick takes one finger at a time. Another one in its region becomes a screen tap, and
// moving or lifting it must not disturb the stick.
TEST(VirtualControlsTest, SecondFingerInTheJoystickRegionIsAScreenTap) {
    VirtualControls v;
    EXPECT_EQ(v.OnPointer(1, PointerPhase::Down, {100, 500}), Target::Joystick);
    EXPECT_EQ(v.OnPointer(2, PointerPhase::Down, {300, 600}), Target::ScreenTab);
    v.OnPointer(2, PointerPhase::Move, {300, 100});
    v.OnPointer(1, PointerPhase::Move, {100 + v.layout().ThrowRadius(), 500});
    EXPECT_NEAR(v.axis().x, 1.0f, 1e-4f);
    // Up returns the target the pointer was given on Down, not what lies under it now.
    EXPECT_EQ(v.OnPointer(2, PointerPhase::Up, {300, 100}), Target::ScreenTab);
    EXPECT_TRUE(v.joystickActive());
}

// A thumb drifts during a fight, so a held button depends on the pointer and not on its position.
// Cancel, sent when the system takes a touch away, has to release just as Up does.
TEST(VirtualControlsTest, ButtonStaysHeldWhenTheFingerSlidesOff) {
    VirtualControls v;
    const Vector2 block = v.layout().buttons[static_cast<int>(InputButton::BLOCK)].Center();
    v.OnPointer(7, PointerPhase::Down, block);
    v.OnPointer(7, PointerPhase::Move, block + Vector2{0, -300});
    EXPECT_TRUE(v.IsHeld(InputButton::BLOCK));
    v.OnPointer(7, PointerPhase::Cancel, block);
    EXPECT_FALSE(v.IsHeld(InputButton::BLOCK));
}

TEST(VirtualControlsTest, PointerTableIsBoundedAndUnknownUpsAreIgnored) {
    VirtualControls v;
    for (int i = 0; i < VirtualControls::kMaxPointers; ++i) {
        EXPECT_EQ(v.OnPointer(100 + i, PointerPhase::Down, {640, 50}), Target::ScreenTab);
    }
    // With the table full, a further Down is refused with None and the pointers already tracked
    // stay as they are.
    EXPECT_EQ(v.OnPointer(999, PointerPhase::Down, {640, 50}), Target::None);
    EXPECT_EQ(v.activePointers(), VirtualControls::kMaxPointers);
    EXPECT_EQ(v.OnPointer(12345, PointerPhase::Up, {0, 0}), Target::None);
    EXPECT_EQ(v.OnPointer(12345, PointerPhase::Move, {0, 0}), Target::None);
    v.ReleaseAll();
    EXPECT_EQ(v.activePointers(), 0);
    EXPECT_EQ(v.buttons(), 0);
}

// A second Down without an Up in between means the Up was lost. The old role has to be dropped
// first, or the joystick would stay active with no finger left to release it.
TEST(VirtualControlsTest, RepeatedDownForALivePointerStartsItOver) {
    VirtualControls v;
    const Vector2 ki = v.layout().buttons[static_cast<int>(InputButton::KI)].Center();
    v.OnPointer(1, PointerPhase::Down, {100, 500});  // joystick
    EXPECT_EQ(v.OnPointer(1, PointerPhase::Down, ki), Target::Button);
    EXPECT_FALSE(v.joystickActive());
    EXPECT_EQ(v.activePointers(), 1);
    EXPECT_EQ(v.buttons(), ButtonBit(InputButton::KI));
}

TEST(VirtualControlsTest, CustomLayout) {
    VirtualControlsLayout l = VirtualControlsLayout::Default();
    l.buttons[static_cast<int>(InputButton::TELEPORT)] = {0, 0, 100, 100};
    VirtualControls v(l);
    EXPECT_EQ(v.OnPointer(1, PointerPhase::Down, {50, 50}), Target::Button);
    EXPECT_TRUE(v.IsHeld(InputButton::TELEPORT));
    // Held targets refer to the old positions, so changing the layout releases them instead of
    // carrying them over.
    v.SetLayout(VirtualControlsLayout::Default());
    EXPECT_EQ(v.buttons(), 0) << "a new layout lets go";
}

}  // namespace
}  // namespace kestrix::engine
