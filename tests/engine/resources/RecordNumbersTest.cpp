/*
 * Checks how JSON numbers are fitted into C++ fields that may be too narrow for them. ParseRecord
 * must log a number that does not fit and keep the field's default, while JsonOr quietly returns
 * its fallback. The last two tests take the conversions by themselves: SaturatingCast pins a value
 * to the nearest limit, and ToFloat reports failure and leaves its output alone. Most cases sit
 * right at a limit or one step past it, where a wrong comparison would show.
 */
#include "engine/resources/NumberCast.h"
#include "engine/resources/Records.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace kestrix::engine::test_numbers {

// Every default is 7, which no refused case would give, so a 7 after parsing means that the field
// was not written.
struct Numbers {
    int32_t i32 = 7;
    uint8_t u8 = 7;
    int64_t i64 = 7;
    float f = 7.0f;
    double d = 7.0;
};
KX_RECORD(Numbers, i32, u8, i64, f, d)

nlohmann::json Parse(const std::string& text) { return nlohmann::json::parse(text); }

// One hostile member at a time: refused with one line naming it, the default kept, never UB.
TEST(RecordNumbersTest, RefusesNumbersTheFieldCannotHold) {
    struct Case {
        const char* json;
        const char* field;
        const char* says;
    };
    // Two messages are told apart. A fraction such as 2.5 is not an integer at all, while
    // 2147483648.0 is whole but one above the int32_t maximum, so it gets the range message.
    // 9223372036854775808 is likewise one above the int64_t maximum.
    const Case cases[] = {
        {R"({"i32": 2147483648})", "i32", "expected integer in [-2147483648, 2147483647]"},
        {R"({"i32": -2147483649})", "i32", "expected integer in"},
        {R"({"i32": 1e300})", "i32", "expected integer in"},
        {R"({"i32": -1e39})", "i32", "expected integer in"},
        {R"({"i32": 2.5})", "i32", "expected integer, got 2.5"},
        {R"({"i32": 2147483648.0})", "i32", "expected integer in"},
        {R"({"u8": 256})", "u8", "expected integer in [0, 255]"},
        {R"({"u8": -1})", "u8", "expected integer in [0, 255]"},
        {R"({"i64": 9223372036854775808})", "i64", "expected integer in"},
        {R"({"i64": 9.3e18})", "i64", "expected integer in"},
        {R"({"f": 1e39})", "f", "expected a number within float range, got 1e+39"},
        {R"({"f": -3.5e38})", "f", "within float range"},
        {R"({"f": 1e300})", "f", "within float range"},
        {R"({"f": "3"})", "f", "expected number, got string"},
        {R"({"i32": null})", "i32", "expected integer, got null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Numbers n;
        // A new capture for each case, so the count of one line below belongs to this case alone.
        LogCapture log;
        // A refused member does not fail the parse: the result is still true and only that field
        // keeps its default.
        ASSERT_TRUE(ParseRecord(Parse(c.json), n, "Numbers/x"));
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string& line = log.Lines()[0];
        EXPECT_NE(line.find(std::string("Numbers/x: field '") + c.field + "'"), std::string::npos) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        EXPECT_EQ(n.i32, 7);
        EXPECT_EQ(n.u8, 7);
        EXPECT_EQ(n.i64, 7);
        EXPECT_EQ(n.f, 7.0f);
    }
}

TEST(RecordNumbersTest, KeepsEveryNumberTheFieldCanHold) {
    Numbers n;
    LogCapture log;
    // Both ends of each range are allowed. 1e300 is fine for the double d, though the test above
    // refuses it for the float f.
    ASSERT_TRUE(ParseRecord(Parse(R"({"i32": -2147483648, "u8": 255, "i64": -9223372036854775808,
                                      "f": 3.4028235e38, "d": 1e300})"),
                            n, "t"));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(n.i32, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(n.u8, 255);
    EXPECT_EQ(n.i64, std::numeric_limits<int64_t>::min());
    // The largest float as written ("3.4028235e+38" is a little above it as a double).
    EXPECT_EQ(n.f, std::numeric_limits<float>::max());
    EXPECT_EQ(n.d, 1e300);
    // And the same value as the plain cast gives, for an ordinary number.
    ASSERT_TRUE(ParseRecord(Parse(R"({"f": 0.1})"), n, "t"));
    EXPECT_EQ(n.f, static_cast<float>(0.1));
}

TEST(RecordNumbersTest, JsonOrFallsBackOnNumbersTheTypeCannotHold) {
    const nlohmann::json doc = Parse(R"({"huge": 1e300, "big": 2147483648, "half": 2.5, "whole": 12.0,
                                         "neg": -5, "over": 1e39, "fine": 0.25})");
    EXPECT_EQ(JsonOr(doc, "huge", 3), 3);
    EXPECT_EQ(JsonOr(doc, "big", 3), 3);
    // The same member that did not fit an int is returned once the fallback asks for 64 bits.
    EXPECT_EQ(JsonOr(doc, "big", int64_t{3}), int64_t{2147483648});
    EXPECT_EQ(JsonOr(doc, "half", 3), 3);
    // 12.0 has no fraction, so it is accepted as an integer, unlike 2.5 above.
    EXPECT_EQ(JsonOr(doc, "whole", 3), 12);
    // An unsigned fallback refuses -5 instead of wrapping it to a huge positive number.
    EXPECT_EQ(JsonOr(doc, "neg", 3u), 3u);
    EXPECT_EQ(JsonOr(doc, "neg", 3), -5);
    // 1e39 is above the largest float, about 3.4e38, but is an ordinary double, so only the float
    // read falls back.
    EXPECT_EQ(JsonOr(doc, "over", 1.5f), 1.5f);
    EXPECT_EQ(JsonOr(doc, "over", 1.5), 1e39);
    EXPECT_EQ(JsonOr(doc, "fine", 1.5f), 0.25f);
}

TEST(NumberCastTest, SaturatesOutOfRangeAndMatchesTheCastInside) {
    struct Case {
        double value;
        int32_t want;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // In range the cast cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. 2147483647.5 therefore
    // cuts to the maximum without leaving the range. Beyond the limits a plain static_cast would
    // be undefined behaviour, so the result is pinned, and NaN, which has no nearest limit, gives
    // 0.
    const Case cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {2147483647.0, kMax},
        {2147483647.5, kMax},
        {2147483648.0, kMax},
        {1e300, kMax},
        {-2147483648.0, kMin},
        {-2147483648.9, kMin},
        {-2147483649.0, kMin},
        {-1e300, kMin},
        {INFINITY, kMax},
        {-INFINITY, kMin},
        {NAN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SaturatingCast<int32_t>(c.value), c.want);
    }
    // Floats too, and every in-range value the fight scales exactly as static_cast would.
    EXPECT_EQ(SaturatingCast<int32_t>(2.0e9f * 1.5f), kMax);
    EXPECT_EQ(SaturatingCast<int32_t>(-3.0e38f), kMin);
    EXPECT_EQ(SaturatingCast<uint8_t>(-1.0f), 0);
    // 255.9 is above 255 but cuts to it, so it counts as in range.
    EXPECT_EQ(SaturatingCast<uint8_t>(255.9f), 255);
    EXPECT_EQ(SaturatingCast<int64_t>(9.3e18), std::numeric_limits<int64_t>::max());
    // These products all fit an int32_t, so the plain cast is defined and can serve as the
    // expected value: 1360.5 * 1.2 is about 1632.6 and gives 1632.
    for (float hp : {1.0f, 1050.0f, 1360.5f, 999999.0f, -17.25f}) {
        EXPECT_EQ(SaturatingCast<int32_t>(hp * 1.2f), static_cast<int32_t>(hp * 1.2f)) << hp;
    }
}

TEST(NumberCastTest, ToFloatTakesWhatRoundsToAFiniteFloat) {
    float out = -1.0f;
    EXPECT_TRUE(ToFloat(0.1, out));
    EXPECT_EQ(out, static_cast<float>(0.1));
    // As a double this is slightly above the largest float, yet it rounds to that float and is
    // accepted. 3.5e38 below lies too far out to round back to it.
    EXPECT_TRUE(ToFloat(3.4028235e38, out));
    EXPECT_EQ(out, std::numeric_limits<float>::max());
    EXPECT_TRUE(ToFloat(-3.4028235e38, out));
    EXPECT_EQ(out, -std::numeric_limits<float>::max());
    // Put back to a known value, so the loop can see that a failed call leaves the output
    // untouched.
    out = -1.0f;
    for (double bad : {3.5e38, -1e39, 1e300, static_cast<double>(INFINITY), static_cast<double>(NAN)}) {
        EXPECT_FALSE(ToFloat(bad, out)) << bad;
        EXPECT_EQ(out, -1.0f);
    }
}

}  // namespace kestrix::engine::test_numbers
