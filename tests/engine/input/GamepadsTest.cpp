/*
 * Checks how raw SDL pad input becomes one combined state: stick values pass a dead zone and a
 * clamp, D-pad and stick add up within a pad, and pads add up with each other. Events go straight
 * into OnAxis and OnButton under made-up pad ids, so no device is needed, and Combined() is read
 * back after each change.
 */
#include "engine/input/Gamepads.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

namespace kestrix::engine {
namespace {

TEST(GamepadsTest, StickDeadZoneRescaleAndClamp) {
    struct Case {
        int16_t x, y;
        float ex, ey;
    };
    const float dz = Gamepads::kDefaultDeadZone;
    // Nine tenths of the way to the zone's edge, so it still has to read as 0.
    const int16_t inZone = static_cast<int16_t>(32767 * dz * 0.9f);
    const Case cases[] = {
        {0, 0, 0, 0},
        {inZone, 0, 0, 0},  // resting thumb
        {32767, 0, 1, 0},
        {-32768, 0, -1, 0},  // -32768 would read below -1 unclamped
        {0, -32768, 0, 1},   // SDL y down: full up
        {0, 32767, 0, -1},
        {static_cast<int16_t>(32767 * (dz + (1 - dz) * 0.5f)), 0, 0.5f, 0},  // half way past the zone
        {32767, 32767, 0.70710677f, -0.70710677f},                           // corner of the square: length 1
    };
    for (const auto& c : cases) {
        // Starting from 9 shows that StickAxes writes both outputs, even where the result is 0.
        float x = 9, y = 9;
        Gamepads::StickAxes(c.x, c.y, dz, x, y);
        EXPECT_NEAR(x, c.ex, 2e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.ey, 2e-3f) << c.x << "," << c.y;
        EXPECT_LE(std::hypot(x, y), 1.0f + 1e-5f);
    }
}

TEST(GamepadsTest, DeadZoneSetting) {
    Gamepads pads;
    pads.OnAxis(1, SDL_CONTROLLER_AXIS_LEFTX, 16000);  // ~0.49
    EXPECT_GT(pads.Combined().axes[0], 0.0f);
    // A new zone also covers values already received: the 0.49 from before reads as 0 without
    // another axis event.
    pads.SetDeadZone(0.6f);
    EXPECT_EQ(pads.Combined().axes[0], 0.0f);
    pads.SetDeadZone(std::nanf(""));
    EXPECT_FLOAT_EQ(pads.deadZone(), Gamepads::kDefaultDeadZone);
    pads.SetDeadZone(5.0f);
    EXPECT_LT(pads.deadZone(), 1.0f) << "a full dead zone would divide by zero";
}

TEST(GamepadsTest, DpadAndStickAddUpPerPadAndPadsAddUp) {
    Gamepads pads;
    pads.OnButton(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pads.OnAxis(1, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // D-pad left is -1 and the full stick +1, so they cancel out.
    EXPECT_FLOAT_EQ(pads.Combined().axes[0], 0.0f);
    pads.OnButton(2, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    EXPECT_FLOAT_EQ(pads.Combined().axes[1], 1.0f);
    EXPECT_EQ(pads.count(), 2u);
    pads.OnDeviceRemoved(2);
    EXPECT_FLOAT_EQ(pads.Combined().axes[1], 0.0f);
    EXPECT_EQ(pads.count(), 1u);
}

TEST(GamepadsTest, OutOfRangeButtonsAndAxesAreIgnored) {
    Gamepads pads;
    EXPECT_FALSE(pads.OnButton(1, 40, true));
    EXPECT_FALSE(pads.OnButton(1, -1, true));
    EXPECT_FALSE(pads.OnAxis(1, 9, 30000));
    EXPECT_EQ(pads.Combined().buttons, 0);
    EXPECT_FALSE(pads.Rumble(1.0f, 100));
}

}  // namespace
}  // namespace kestrix::engine
