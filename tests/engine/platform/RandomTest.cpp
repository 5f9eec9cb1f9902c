/*
 * Pins the generator's exact output for fixed seeds and checks the bounds and spread of its
 * integer and float draws. Each test builds its own generators from constant seeds, so results
 * repeat between runs and no state passes from one test to another. A draw advances the generator,
 * so where exact values are expected the number and order of calls matter.
 */
#include "engine/platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace kestrix::engine {
namespace {

// Taken from an independent implementation of xoshiro128** seeded by
// SplitMix64; a change here means every recorded seed replays differently.
TEST(RandomTest, SeedOneGivesPinnedSequence) {
    Random random(1);
    const std::array<uint32_t, 5> expected{0x650941baU, 0x54d30301U, 0x25d2f321U, 0x3fabdca9U, 0x2ab8e0a6U};
    for (uint32_t value : expected) EXPECT_EQ(random.NextU32(), value);

    // A fresh generator restarts the stream, so the first range value comes from the first raw
    // value. 0x650941ba is about 0.3947 of 2^32, which scales to 39 in 0..100, and to 3 - 5 = -2
    // in -5..5 below.
    Random ranged(1);
    const std::array<int, 8> expectedRange{39, 33, 14, 24, 16, 97, 87, 63};
    for (int value : expectedRange) EXPECT_EQ(ranged.Range(0, 100), value);

    Random negative(1);
    const std::array<int, 8> expectedNegative{-2, -2, -4, -3, -4, 4, 3, 1};
    for (int value : expectedNegative) EXPECT_EQ(negative.Range(-5, 5), value);

    // 0x650941 is the top 24 bits of the first raw value. Dividing by 16777215, which is 2^24 - 1,
    // lets the largest draw reach exactly 1.
    Random unit(1);
    EXPECT_EQ(unit.Value(), static_cast<float>(0x650941) / 16777215.0f);
}

TEST(RandomTest, MixIsPinnedAndOrderSensitive) {
    EXPECT_EQ(Random::Mix(1, 2), 0x275e7f13e00fa3b4ULL);
    EXPECT_EQ(Random::Mix(2, 1), 0x57e7b069fff1380aULL);
    EXPECT_EQ(Random::Mix(0, 0), 0x397ab29740681d9ULL);
}

TEST(RandomTest, SameSeedSameSequenceAndReseedRestarts) {
    Random a(0xC0FFEE);
    Random b(0xC0FFEE);
    std::vector<uint32_t> first;
    for (int i = 0; i < 1000; ++i) {
        first.push_back(a.NextU32());
        ASSERT_EQ(first.back(), b.NextU32()) << "at " << i;
    }
    a.Seed(0xC0FFEE);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.NextU32(), first[static_cast<size_t>(i)]) << "at " << i;

    // The seeds differ in one bit. Equal values at the same position should be very rare, so the
    // limit of 5 leaves room for chance.
    Random other(0xC0FFEF);
    int same = 0;
    for (int i = 0; i < 1000; ++i) same += other.NextU32() == first[static_cast<size_t>(i)] ? 1 : 0;
    EXPECT_LT(same, 5);
}

TEST(RandomTest, IntRangeStaysInBounds) {
    struct Case {
        int min;
        int max;
    };
    // The full int range spans 2^32 - 1, which overflows a signed subtraction. {0, 1} and the last
    // case each allow a single value, because max is excluded.
    const Case cases[] = {
        {0, 1},
        {0, 2},
        {-3, 3},
        {10, 11},
        {-100, -90},
        {0, 7},
        {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
        {std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max()},
    };
    Random random(42);
    for (const Case& c : cases) {
        for (int i = 0; i < 2000; ++i) {
            const int v = random.Range(c.min, c.max);
            ASSERT_GE(v, c.min) << c.min << ".." << c.max;
            ASSERT_LT(v, c.max) << c.min << ".." << c.max;
        }
    }
}

TEST(RandomTest, IntRangeWithMaxNotAboveMinReturnsMin) {
    struct Case {
        int min;
        int max;
    };
    const Case cases[] = {{5, 5}, {5, 4}, {0, -10}, {std::numeric_limits<int>::max(), 0}};
    Random random(7);
    for (const Case& c : cases) EXPECT_EQ(random.Range(c.min, c.max), c.min) << c.min << ".." << c.max;
}

TEST(RandomTest, IntRangeReachesEveryValue) {
    Random random(3);
    // 7000 draws over 7 values average 1000 per slot. Indexing relies on 7 itself never being
    // drawn, as it would run past the array.
    std::array<int, 7> counts{};
    for (int i = 0; i < 7000; ++i) ++counts[static_cast<size_t>(random.Range(0, 7))];
    for (int count : counts) {
        EXPECT_GT(count, 800);
        EXPECT_LT(count, 1200);
    }
}

TEST(RandomTest, FloatRangeIsInclusiveAndOrderFree) {
    struct Case {
        float min;
        float max;
    };
    // Reversed bounds are accepted here, unlike in the int overload. In the last case max - min
    // overflows to infinity, so interpolating on the plain difference would leave the range.
    const Case cases[] = {{0.0f, 1.0f},
                          {-2.5f, 2.5f},
                          {3.0f, 3.0f},
                          {5.0f, -5.0f},
                          {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()}};
    Random random(11);
    for (const Case& c : cases) {
        const float lo = std::min(c.min, c.max);
        const float hi = std::max(c.min, c.max);
        for (int i = 0; i < 2000; ++i) {
            const float v = random.Range(c.min, c.max);
            ASSERT_GE(v, lo) << c.min << ".." << c.max;
            ASSERT_LE(v, hi) << c.min << ".." << c.max;
        }
    }
}

TEST(RandomTest, ValueCoversUnitInterval) {
    Random random(5);
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // About 20 of the 20000 draws should fall within 0.001 of each end.
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
}

}  // namespace
}  // namespace kestrix::engine
