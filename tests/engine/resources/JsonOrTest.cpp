/*
 * Checks that JsonOr returns a member only when it has the kind asked for, and the caller's
 * fallback otherwise. The type of the fallback picks the kind: 0 asks for an int, 0.0f for a
 * float.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/resources/Records.h"

namespace kestrix::engine {
namespace {

// A mistyped field in a content file must fall back, not throw as json::value does.
TEST(JsonOrTest, ReadsOnlyTheRightKindAndFallsBackOtherwise) {
    const nlohmann::json doc = nlohmann::json::parse(R"({"flag": true, "word": "beam", "count": 3,
        "ratio": 2.5, "wrongFlag": "yes", "wrongWord": 7, "wrongCount": "three", "none": null})");
    EXPECT_TRUE(JsonOr(doc, "flag", false));
    EXPECT_EQ(JsonOr(doc, "word", std::string("x")), "beam");
    EXPECT_EQ(JsonOr(doc, "count", 0), 3);
    EXPECT_FLOAT_EQ(JsonOr(doc, "ratio", 0.0f), 2.5f);
    EXPECT_FALSE(JsonOr(doc, "wrongFlag", false));
    EXPECT_EQ(JsonOr(doc, "wrongWord", std::string("x")), "x");
    EXPECT_EQ(JsonOr(doc, "wrongCount", 9), 9);
    EXPECT_EQ(JsonOr(doc, "none", 9), 9);
    EXPECT_EQ(JsonOr(doc, "missing", 4), 4);
    // An array or a null in place of the object also yields the fallback, without throwing.
    EXPECT_EQ(JsonOr(nlohmann::json::array({1, 2}), "count", 5), 5);
    EXPECT_EQ(JsonOr(nlohmann::json(), "count", 6), 6);
}

}  // namespace
}  // namespace kestrix::engine
