/*
 * Checks the text format of input scripts, one event per line with a frame, a control and a value,
 * which becomes a list ordered by frame. Parse takes text and reports a problem through an error
 * string that starts with the given file name and the line; Load takes a file and logs the problem
 * instead. Both return an empty optional on failure, so a script is accepted whole or not at all.
 */
#include "engine/input/InputScript.h"

#include "engine/core/Log.h"
#include "support/HostileFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

#include <string>

namespace kestrix::engine {
namespace {

TEST(InputScriptTest, ParsesEventsCommentsAndBlankLinesOrderedByFrame) {
    // The lines are out of frame order and mix tabs, repeated spaces, a CRLF ending, a plus sign
    // and a last line without a newline. Seven lines give five events, since the comment and the
    // blank line give none.
    std::string error;
    auto s = InputScript::Parse(
        "# header\n"
        "\n"
        "  10\tATK   down  # trailing comment\n"
        "5 Vertical +0.25\r\n"
        "10 ATK up\n"
        "0 PAUSE down\n"
        "7 Horizontal -1",
        "t.txt", &error);
    ASSERT_TRUE(s) << error;
    const auto& e = s->events();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].frame, 0);
    // The kind decides how index is read: as a MenuSignal, an InputAxis or an InputButton.
    EXPECT_EQ(e[0].kind, InputScriptEvent::Kind::Menu);
    EXPECT_EQ(e[0].index, static_cast<uint8_t>(MenuSignal::Pause));
    EXPECT_EQ(e[1].frame, 5);
    EXPECT_EQ(e[1].kind, InputScriptEvent::Kind::Axis);
    EXPECT_EQ(e[1].index, static_cast<uint8_t>(InputAxis::Vertical));
    EXPECT_FLOAT_EQ(e[1].value, 0.25f);
    EXPECT_EQ(e[2].frame, 7);
    EXPECT_FLOAT_EQ(e[2].value, -1.0f);
    // Same frame keeps file order: down before up.
    EXPECT_EQ(e[3].frame, 10);
    EXPECT_TRUE(e[3].down);
    EXPECT_EQ(e[4].frame, 10);
    EXPECT_FALSE(e[4].down);
    EXPECT_EQ(e[4].index, static_cast<uint8_t>(InputButton::ATK));
}

TEST(InputScriptTest, ErrorsNameFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"1 ATK down\n2 ATK\n", "demo.txt:2: expected \"frame control down|up\" or \"frame axis value\""},
        {"1 ATK down now\n", "demo.txt:1: expected"},
        {"# c\nx ATK down\n", "demo.txt:2: bad frame number \"x\""},
        {"-3 ATK down\n", "demo.txt:1: bad frame number \"-3\""},
        {"1.5 ATK down\n", "demo.txt:1: bad frame number \"1.5\""},
        {"1 atk down\n", "demo.txt:1: unknown control \"atk\""},
        {"\n\n\n4 KI pressed\n", "demo.txt:4: expected down or up, got \"pressed\""},
        {"1 Horizontal fast\n", "demo.txt:1: bad axis value \"fast\""},
        {"1 Horizontal 1.5\n", "demo.txt:1: axis value 1.5 outside -1..1"},
        {"1 Vertical nan\n", "demo.txt:1: bad axis value \"nan\""},
        {"1 Vertical 0.5x\n", "demo.txt:1: bad axis value \"0.5x\""},
        {"99999999999999999999 ATK down\n", "demo.txt:1: bad frame number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "demo.txt", &error));
        // rfind from position 0 can match only at the start, so this is a prefix test and rows may
        // leave off the end of a message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(InputScriptTest, EmptyScriptIsValid) {
    auto s = InputScript::Parse("# nothing yet\n\n", "e.txt");
    // No events is not a failure: the optional holds a script whose list is empty.
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->events().empty());
}

TEST(InputScriptTest, AScriptThatCannotBeReadIsRefusedWithOneLine) {
    for (const test::HostileCase& c : test::HostileCases()) {
        if (!test::HostileCaseApplies(c.kind)) continue;
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto file = dir.Path() / "script.txt";
        ASSERT_TRUE(test::MakeHostile(file, c.kind));
        // Capturing starts once the file is in place, so the count covers only what Load logs.
        LogCapture log;
        EXPECT_FALSE(InputScript::Load(file));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count("input script " + file.string()), 1u) << log.Lines()[0];
        EXPECT_EQ(log.Count(c.says), 1u) << log.Lines()[0];
    }
}

TEST(InputScriptTest, LoadedFilesAreParsedWholeOrRefused) {
    struct Case {
        const char* name;
        std::string text;
        const char* logged;  // nullptr: loads
    };
    // In the truncated row the first line is good, yet nothing is loaded. The binary row passes
    // its length, 9, to keep the two zero bytes at the end, and splits the literal because an E
    // right after \x7f would be read as part of the hex escape.
    const Case cases[] = {
        {"good", "10 ATK down\n12 ATK up\n", nullptr},
        {"truncated mid-line", "10 ATK down\n12 AT", ":2: expected"},
        {"a value for a button", "10 ATK 0.5\n", ":1: expected down or up"},
        {"a word for an axis", "10 Horizontal left\n", ":1: bad axis value"},
        {"binary bytes",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0",
                     9),
         ":1: expected"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.Path() / (std::string(c.name) + ".txt");
        // The temporary stream closes at the end of this statement, so the text is written out
        // before Load opens the file.
        std::ofstream(file, std::ios::binary) << c.text;
        LogCapture log;
        const auto script = InputScript::Load(file);
        EXPECT_EQ(script.has_value(), c.logged == nullptr);
        if (c.logged == nullptr) {
            EXPECT_TRUE(log.Lines().empty());
            continue;
        }
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count(file.string() + c.logged), 1u) << log.Lines()[0];
    }
}

}  // namespace
}  // namespace kestrix::engine
