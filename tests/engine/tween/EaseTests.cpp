/*
 * Checks the easing functions in two ways: rules that hold for all curves, and single values
 * worked out from the formulas. The first test walks the whole enum, the second a table of chosen
 * points.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrix::engine;

namespace {

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Count marks the end of the enum, so a curve added before it is covered here without further
    // changes.
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
        const auto ease = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(EaseName(ease)));
        // The ends are compared exactly, so rounding in a formula must not leave a curve just
        // short of 0 or 1.
        EXPECT_EQ(EaseValue(ease, 0.0f), 0.0f);
        EXPECT_EQ(EaseValue(ease, 1.0f), 1.0f);
        // Progress outside [0, 1] is clamped, never extrapolated.
        EXPECT_EQ(EaseValue(ease, -0.5f), 0.0f);
        EXPECT_EQ(EaseValue(ease, 1.5f), 1.0f);
        // Just inside the ends the curve is close to them (no jump at the ends;
        // circ is the steepest there, sqrt(2e-4) = 0.014).
        EXPECT_NEAR(EaseValue(ease, 1e-4f), 0.0f, 0.02f);
        EXPECT_NEAR(EaseValue(ease, 1.0f - 1e-4f), 1.0f, 0.02f);
    }
}

TEST(Ease, MidValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(3.14159265f / 4.0f)},
        {Ease::OutSine, 0.5f, std::sin(3.14159265f / 4.0f)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InExpo, 0.5f, 0.03125f},  // 2^(10 * (0.5 - 1))
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        // back-out overshoots its end before settling
        {Ease::OutBack, 0.7f, 1.0f + 0.09f * (2.70158f * -0.3f + 1.70158f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)));
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-4f);
    }
    // Only progress is clamped, not the result: back-out reaches about 1.08 here, and back-in
    // mirrors it with about -0.08.
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0.0f);
}

}  // namespace
