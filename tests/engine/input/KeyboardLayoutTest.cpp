/*
 * Checks how a KeyboardLayout maps SDL scancodes to controls, starting from the defaults and
 * laying a JSON file's entries over them. Bindings gives a bit mask, since one key may drive
 * several controls, and Drives tests one bit of it. FromJsonText takes text and Load a file; both
 * return a layout even for bad input, which leaves defaults in place and logs one line. The later
 * tests use J on ATK as the sign that defaults were kept, and Q on KI as the sign that a good
 * entry was applied.
 */
#include "engine/input/KeyboardLayout.h"

#include "engine/core/Log.h"
#include "support/HostileFiles.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>

namespace kestrix::engine {
namespace {

// The bit position is the enum value, so the order of KeyBinding is part of what a mask means, and
// values must stay below 32.
uint32_t Bit(KeyBinding b) { return 1u << static_cast<unsigned>(b); }

bool Drives(const KeyboardLayout& l, SDL_Scancode key, KeyBinding b) { return (l.Bindings(key) & Bit(b)) != 0; }

TEST(KeyboardLayoutTest, DefaultLayout) {
    const auto l = KeyboardLayout::Default();
    struct Case {
        SDL_Scancode key;
        KeyBinding binding;
    };
    // A control may have several keys, such as J and Z for ATK, and a key may serve several
    // controls, such as Escape for MenuBack and Pause.
    const Case cases[] = {
        {SDL_SCANCODE_J, KeyBinding::ATK},
        {SDL_SCANCODE_Z, KeyBinding::ATK},
        {SDL_SCANCODE_K, KeyBinding::KI},
        {SDL_SCANCODE_L, KeyBinding::TELEPORT},
        {SDL_SCANCODE_I, KeyBinding::BLOCK},
        {SDL_SCANCODE_U, KeyBinding::CHARGE},
        {SDL_SCANCODE_LSHIFT, KeyBinding::CHARGE},
        {SDL_SCANCODE_SPACE, KeyBinding::SCREEN_TAB},
        {SDL_SCANCODE_A, KeyBinding::HorizontalNeg},
        {SDL_SCANCODE_RIGHT, KeyBinding::HorizontalPos},
        {SDL_SCANCODE_W, KeyBinding::VerticalPos},
        {SDL_SCANCODE_DOWN, KeyBinding::VerticalNeg},
        {SDL_SCANCODE_RETURN, KeyBinding::MenuConfirm},
        {SDL_SCANCODE_ESCAPE, KeyBinding::MenuBack},
        {SDL_SCANCODE_ESCAPE, KeyBinding::Pause},
        {SDL_SCANCODE_P, KeyBinding::Pause},
    };
    for (const auto& c : cases) EXPECT_TRUE(Drives(l, c.key, c.binding)) << SDL_GetScancodeName(c.key);
    EXPECT_EQ(l.Bindings(SDL_SCANCODE_F7), 0u);
    // Values outside the key table give an empty mask, so callers need no range check of their
    // own.
    EXPECT_EQ(l.Bindings(-1), 0u);
    EXPECT_EQ(l.Bindings(100000), 0u);
    // No battle key drives two battle controls.
    for (int k = 0; k < KeyboardLayout::kKeyCount; ++k) {
        // 1 << 10 is 1024, and minus 1 it masks bits 0 to 9, the battle controls. A battle control
        // added to the enum needs a wider mask here. A count of 0 is fine, as most keys are
        // unbound.
        uint32_t battle = l.Bindings(k) & ((1u << 10) - 1);
        EXPECT_LE(__builtin_popcount(battle), 1) << KeyboardLayout::KeyName(k);
    }
}

TEST(KeyboardLayoutTest, KeyNamesAreSdlNamesAnyCase) {
    EXPECT_EQ(KeyboardLayout::ScancodeFromName("J"), SDL_SCANCODE_J);
    EXPECT_EQ(KeyboardLayout::ScancodeFromName("j"), SDL_SCANCODE_J);
    EXPECT_EQ(KeyboardLayout::ScancodeFromName("Left Shift"), SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(KeyboardLayout::ScancodeFromName("Return"), SDL_SCANCODE_RETURN);
    EXPECT_EQ(KeyboardLayout::ScancodeFromName("Keypad Enter"), SDL_SCANCODE_KP_ENTER);
    EXPECT_EQ(KeyboardLayout::ScancodeFromName("Space"), SDL_SCANCODE_SPACE);
    EXPECT_FALSE(KeyboardLayout::ScancodeFromName("NoSuchKey"));
    EXPECT_FALSE(KeyboardLayout::ScancodeFromName(""));
    // Lookup ignores case, but the name comes back in SDL's own spelling.
    EXPECT_EQ(KeyboardLayout::KeyName(SDL_SCANCODE_LSHIFT), "Left Shift");
}

TEST(KeyboardLayoutTest, FileEntriesReplaceDefaultsAndTakeTheKeyFromTheirGroup) {
    // A listed control swaps its default keys for the listed ones, and each listed key is taken
    // from other controls of the same group. Space thus leaves SCREEN_TAB, which keeps Return, but
    // stays on MenuConfirm in the menu group.
    const auto l = KeyboardLayout::FromJsonText(R"({"ATK": ["Space", "F"], "MENU_BACK": ["Q"]})", "controls.json");
    EXPECT_TRUE(Drives(l, SDL_SCANCODE_SPACE, KeyBinding::ATK));
    EXPECT_TRUE(Drives(l, SDL_SCANCODE_F, KeyBinding::ATK));
    EXPECT_FALSE(Drives(l, SDL_SCANCODE_J, KeyBinding::ATK)) << "the list replaces the default keys";
    EXPECT_FALSE(Drives(l, SDL_SCANCODE_SPACE, KeyBinding::SCREEN_TAB)) << "taken from a battle control";
    EXPECT_TRUE(Drives(l, SDL_SCANCODE_RETURN, KeyBinding::SCREEN_TAB));
    EXPECT_TRUE(Drives(l, SDL_SCANCODE_SPACE, KeyBinding::MenuConfirm)) << "menu keys are another group";
    EXPECT_TRUE(Drives(l, SDL_SCANCODE_Q, KeyBinding::MenuBack));
    EXPECT_FALSE(Drives(l, SDL_SCANCODE_ESCAPE, KeyBinding::MenuBack));
    EXPECT_TRUE(Drives(l, SDL_SCANCODE_ESCAPE, KeyBinding::Pause)) << "pause is its own group";
    // Untouched controls keep their defaults.
    EXPECT_TRUE(Drives(l, SDL_SCANCODE_K, KeyBinding::KI));
}

TEST(KeyboardLayoutTest, AnEmptyListUnbindsAControl) {
    // An empty list is a valid entry; leaving the control out of the file would keep its default
    // keys.
    const auto l = KeyboardLayout::FromJsonText(R"({"TELEPORT": []})", "controls.json");
    EXPECT_TRUE(l.KeysFor(KeyBinding::TELEPORT).empty());
}

TEST(KeyboardLayoutTest, BadEntriesLogOneLineEachAndKeepTheirDefaults) {
    struct Case {
        const char* name;
        const char* json;
        const char* logged;
    };
    // Each row puts one bad entry beside a good one for KI. A list with a single bad name is
    // dropped whole: "I" is valid in the first row, but BLOCK still gets its defaults and not just
    // that key.
    const Case cases[] = {
        {"unknown key name", R"({"BLOCK": ["I", "Blorp"], "KI": ["Q"]})", "unknown key \"Blorp\""},
        {"not a string", R"({"BLOCK": [5], "KI": ["Q"]})", "unknown key \"5\""},
        {"not a list", R"({"BLOCK": "I", "KI": ["Q"]})", "\"BLOCK\" is not a list"},
        {"unknown control", R"({"PUNCH": ["I"], "KI": ["Q"]})", "unknown control \"PUNCH\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const auto l = KeyboardLayout::FromJsonText(c.json, "/data/controls.json");
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count(c.logged), 1u);
        EXPECT_EQ(log.Count("/data/controls.json"), 1u);
        EXPECT_TRUE(Drives(l, SDL_SCANCODE_I, KeyBinding::BLOCK));
        EXPECT_TRUE(Drives(l, SDL_SCANCODE_V, KeyBinding::BLOCK));
        EXPECT_TRUE(Drives(l, SDL_SCANCODE_Q, KeyBinding::KI)) << "the good entry still applies";
    }
}

TEST(KeyboardLayoutTest, FilesThatAreNotAnObjectGiveTheDefaults) {
    // Broken JSON, empty text and valid JSON of another type are treated alike.
    for (const char* text : {"{not json", "[\"J\"]", "", "42"}) {
        SCOPED_TRACE(text);
        LogCapture log;
        const auto l = KeyboardLayout::FromJsonText(text, "controls.json");
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(Drives(l, SDL_SCANCODE_J, KeyBinding::ATK));
    }
}

TEST(KeyboardLayoutTest, LoadFromTheDataDir) {
    test::TempDir dir;
    const auto file = dir.Path() / KeyboardLayout::kFileName;
    {
        // Having no controls file is a normal state and logs nothing, unlike a file that exists
        // but cannot be read.
        LogCapture log;
        const auto l = KeyboardLayout::Load(file);  // missing: silent defaults
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_TRUE(Drives(l, SDL_SCANCODE_J, KeyBinding::ATK));
    }
    // The two directions of an axis are separate controls, with the sign as part of the name.
    std::ofstream(file) << R"({"Horizontal-": ["H"], "Horizontal+": [";"]})";
    const auto l = KeyboardLayout::Load(file);
    EXPECT_TRUE(Drives(l, SDL_SCANCODE_H, KeyBinding::HorizontalNeg));
    EXPECT_TRUE(Drives(l, SDL_SCANCODE_SEMICOLON, KeyBinding::HorizontalPos));
    EXPECT_FALSE(Drives(l, SDL_SCANCODE_LEFT, KeyBinding::HorizontalNeg));
    // Left lost its battle direction to the new list, but its menu direction is a control of its
    // own and stays.
    EXPECT_TRUE(Drives(l, SDL_SCANCODE_LEFT, KeyBinding::MenuLeft));
}

TEST(KeyboardLayoutTest, AControlsFileThatCannotBeReadGivesTheDefaultsWithOneLine) {
    for (const test::HostileCase& c : test::HostileCases()) {
        if (!test::HostileCaseApplies(c.kind)) continue;
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto file = dir.Path() / KeyboardLayout::kFileName;
        ASSERT_TRUE(test::MakeHostile(file, c.kind));
        LogCapture log;
        const auto l = KeyboardLayout::Load(file);
        // Fatal on failure, because the messages below read Lines()[0].
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count(file.string()), 1u) << log.Lines()[0];
        EXPECT_EQ(log.Count(c.says), 1u) << log.Lines()[0];
        EXPECT_TRUE(Drives(l, SDL_SCANCODE_J, KeyBinding::ATK));
    }
}

TEST(KeyboardLayoutTest, HostileContentIsRefusedOrCutInOneShortLine) {
    struct Case {
        const char* name;
        std::string json;
        const char* logged;
        bool kiRemapped;  // the good "KI" entry beside it still applies
    };
    // Sixty nested lists plus the object and the ATK list make 62 levels, under the limit of 64,
    // so that row parses and only its ATK entry fails. At 5000 levels the document is refused as a
    // whole, and the KI entry goes with it. The newline in a control name is logged as "?", which
    // keeps the message on one line.
    const Case cases[] = {
        {"nested 5000 deep in a list", "{\"ATK\": [" + test::NestedArrays(5000) + "], \"KI\": [\"Q\"]}",
         "nested deeper than 64", false},
        {"nested 5000 deep as the document", test::NestedArrays(5000), "nested deeper than 64", false},
        {"a long list shown as a key",
         "{\"ATK\": [" + test::NestedArrays(60, "\"" + std::string(100000, 's') + "\"") + "], \"KI\": [\"Q\"]}",
         "unknown key \"[[[[", true},
        {"a megabyte key name", "{\"ATK\": [\"" + std::string(1000000, 'x') + "\"], \"KI\": [\"Q\"]}",
         "unknown key \"xxxx", true},
        {"truncated", "{\"ATK\": [\"F\", ", "not a JSON object", false},
        {"a control as a number", "{\"ATK\": 5, \"KI\": [\"Q\"]}", "is not a list", true},
        {"an unknown control with a newline", "{\"AT\\nK\": [\"F\"], \"KI\": [\"Q\"]}", "unknown control \"AT?K\"",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const auto l = KeyboardLayout::FromJsonText(c.json, "/data/controls.json");
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count(c.logged), 1u) << log.Lines()[0].substr(0, 200);
        EXPECT_EQ(log.Count("/data/controls.json"), 1u);
        // Offending text must be cut before logging: the longest name here has a million
        // characters, while the line, path included, stays below 200.
        EXPECT_LT(log.Lines()[0].size(), 200u);
        EXPECT_TRUE(Drives(l, SDL_SCANCODE_J, KeyBinding::ATK));
        EXPECT_EQ(Drives(l, SDL_SCANCODE_Q, KeyBinding::KI), c.kiRemapped);
    }
}

}  // namespace
}  // namespace kestrix::engine
