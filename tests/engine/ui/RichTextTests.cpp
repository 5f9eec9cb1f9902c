/*
 * Drives the rich-text parser with a table of markup strings and the spans each should give, then
 * checks tag stripping and the reuse of an output vector. A row is parsed under its name as a
 * trace and compared span by span on text, packed colour and size. Rows with malformed, unknown or
 * unmatched tags expect the markup back as literal text, so a rejected tag stays visible.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestrix::engine;

namespace {

// One expected span: text, then colour as 0xRRGGBBAA (0 = none) and size (0 = none).
struct Want {
    std::string text;
    uint32_t rgba = 0;
    float size = 0.0f;
};

struct Case {
    const char* name;
    std::string markup;
    std::vector<Want> spans;
};

// Folds "no colour" into 0, the default of Want::rgba. A row that expects an explicit #00000000
// could not be told from an uncoloured span here.
uint32_t Rgba(const TextSpan& s) { return s.hasColor ? s.color.ToRGBA8() : 0u; }

TEST(RichText, ParsesTagsIntoSpans) {
    const Case cases[] = {
        {"plain", "Hello world", {{"Hello world"}}},
        {"empty", "", {}},
        {"colour rgba", "<color=#ff0000ff>Red</color> rest", {{"Red", 0xff0000ffu}, {" rest"}}},
        {"colour rgb gets full alpha", "<color=#00ff00>G</color>", {{"G", 0x00ff00ffu}}},
        {"size", "a<size=30>B</size>c", {{"a"}, {"B", 0, 30}, {"c"}}},
        {"nested colour and size (tutorial text)",
         "<color=#ff0000ff><size=30>Drag</size></color> the left control",
         {{"Drag", 0xff0000ffu, 30}, {" the left control"}}},
        {"inner colour wins, outer comes back",
         "<color=#ffffffff>a<color=#0000ffff>b</color>c</color>",
         {{"a", 0xffffffffu}, {"b", 0x0000ffffu}, {"c", 0xffffffffu}}},
        {"closing tags end their own kind",
         "<size=20><color=#ff0000ff>x</size>y</color>z",
         {{"x", 0xff0000ffu, 20}, {"y", 0xff0000ffu}, {"z"}}},
        {"unclosed tag runs to the end", "a<color=#112233ff>bc", {{"a"}, {"bc", 0x112233ffu}}},
        {"unknown tag is text", "<b>bold</b>", {{"<b>bold</b>"}}},
        {"colour name is not supported", "<color=red>x</color>", {{"<color=red>x</color>"}}},
        {"bad hex is text", "<color=#ff00zz>x</color>", {{"<color=#ff00zz>x</color>"}}},
        {"wrong hex length is text", "<color=#fff>x", {{"<color=#fff>x"}}},
        {"zero size is text", "<size=0>x</size>", {{"<size=0>x</size>"}}},
        {"negative size is text", "<size=-4>x</size>", {{"<size=-4>x</size>"}}},
        {"closing with nothing open is text", "a</color>b</size>", {{"a</color>b</size>"}}},
        {"lone angle brackets", "1 < 2 > 0", {{"1 < 2 > 0"}}},
        {"tag after a lone '<'", "a < <size=10>b</size>", {{"a < "}, {"b", 0, 10}}},
        {"unterminated tag", "x<color=#ff0000ff", {{"x<color=#ff0000ff"}}},
        {"quoted value", "<size=\"12\">q</size>", {{"q", 0, 12}}},
        {"tag names ignore case", "<COLOR=#000000ff>k</Color>", {{"k", 0x000000ffu}}},
        {"same look merges", "<size=10>a</size><size=10>b</size>", {{"ab", 0, 10}}},
        {"empty spans dropped", "<size=10></size>x", {{"x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TextSpan> got;
        RichText::Parse(c.markup, got);
        // Must be an ASSERT: the loop below indexes c.spans by got's size, so a longer result
        // would read past the expected spans.
        ASSERT_EQ(got.size(), c.spans.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].text, c.spans[i].text);
            EXPECT_EQ(Rgba(got[i]), c.spans[i].rgba);
            // The flag is checked both ways, but the size value only when it is set, so a span
            // without a size may hold any number there.
            EXPECT_EQ(got[i].hasSize, c.spans[i].size > 0.0f);
            if (got[i].hasSize) {
                EXPECT_FLOAT_EQ(got[i].size, c.spans[i].size);
            }
        }
    }
}

TEST(RichText, StripKeepsWhatIsShown) {
    EXPECT_EQ(RichText::Strip("<color=#ff0000ff><size=30>Hold</size></color> Block Button"), "Hold Block Button");
    // An unknown tag counts as shown text, in line with the "unknown tag is text" row above.
    EXPECT_EQ(RichText::Strip("a<b>c"), "a<b>c");
}

TEST(RichText, ReusesOutputStorage) {
    // Two stale spans go in and one must come out, which proves that Parse replaces the contents
    // and does not append.
    std::vector<TextSpan> out{{"stale", {}, 0, false, false}, {"more", {}, 0, false, false}};
    RichText::Parse("x", out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, "x");
}

}  // namespace
