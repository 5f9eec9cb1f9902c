/*
 * Checks the command lines of kestrix and kestrix-sim, and the option table helpers beneath them.
 * Tables of cases feed argument lists to each parser and compare the success flag, the exact error
 * text and the parsed fields. Other tests compare the usage text with the rows it is built from,
 * then pin the layout and the missing-value handling on small tables made in place.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/OptionTable.h"
#include "kestrix-sim/SimOptions.h"
#include "kestrix/Options.h"

namespace kestrix::test {
namespace {

struct GameCase {
    std::vector<std::string> args;
    std::string error;  // "" when it parses
    // Left null in the failing cases, where the message is the whole expectation; the loop calls
    // it when it is set.
    std::function<bool(const app::Options&)> check;
};

TEST(KestrixOptions, EachCaseParsesOrFailsWithItsMessage) {
    // The first case is the empty command line, so it pins defaults: no battle, frames -1 and seed
    // 1. In the failing cases the wording tells the kinds of row apart: a number row without a
    // value says "needs a value", while --mode and --player-skill give their usual complaint with
    // nothing after the colon. An empty --data-dir counts as a missing one.
    const std::vector<GameCase> cases = {
        {{}, "", [](const app::Options& o) { return !o.battle && o.host.frames == -1 && o.host.seed == 1; }},
        {{"--frames", "30", "--seed", "7", "--headless", "--fast"},
         "",
         [](const app::Options& o) {
             return o.host.frames == 30 && o.host.seed == 7 && o.host.headless && o.host.fast;
         }},
        {{"-h"}, "", [](const app::Options& o) { return o.help; }},
        {{"--data-dir", "/d", "--screenshot", "s.png", "--screenshot-frame", "3", "--input-script", "in.txt"},
         "",
         [](const app::Options& o) {
             return o.host.dataDir == "/d" && o.host.screenshotPath == "s.png" && o.host.screenshotFrame == 3 &&
                    o.host.inputScript == "in.txt";
         }},
        {{"--viewer", "heavy", "--skin", "Ash", "--animation", "Run"},
         "",
         [](const app::Options& o) {
             return o.viewer && o.viewerOptions.skeleton == "heavy" && o.viewerOptions.skin == "Ash" &&
                    o.viewerOptions.animation == "Run";
         }},
        // The skeleton is optional: an option after --viewer is not taken as its name.
        {{"--viewer", "--headless"},
         "",
         [](const app::Options& o) { return o.viewer && o.viewerOptions.skeleton.empty() && o.host.headless; }},
        {{"--battle",
          "--mode",
          "TOWER",
          "--stage",
          "2",
          "--player",
          "-1",
          "--npc",
          "44",
          "--map",
          "-1",
          "--difficulty",
          "HELL",
          "--boost-hp",
          "--autoplay",
          "--player-skill",
          "HARD",
          "--print-hash",
          "--print-events",
          "--record",
          "r.replay"},
         "",
         [](const app::Options& o) {
             // The battle options land in a BattleSetup. Here -1 is a legal player and map, while
             // -2 is refused among the cases below, and npc 44 parses because the parser does not
             // compare ids with the fighter table. boostKi is checked as false to show that
             // --boost-hp sets its own switch and no other.
             const BattleSetup& s = o.battleSetup;
             return o.battle && s.mode == GameMode::TOWER && s.towerStage == 2 && s.player == -1 && s.npc == 44 &&
                    s.map == -1 && s.difficulty == GameDifficult::HELL && s.boostHp && !s.boostKi && s.autoplay &&
                    s.playerSkill == GameDifficult::HARD && o.printHashes && o.printEvents &&
                    o.recordPath == "r.replay";
         }},
        {{"--battle"}, "", [](const app::Options& o) { return o.battle && !o.printEvents; }},
        // Missing values.
        {{"--frames"}, "--frames needs a value", nullptr},
        {{"--data-dir"}, "--data-dir needs a folder", nullptr},
        {{"--data-dir", ""}, "--data-dir needs a folder", nullptr},
        {{"--screenshot"}, "--screenshot needs a file name", nullptr},
        {{"--animation"}, "--animation needs a name", nullptr},
        {{"--record"}, "--record needs a file", nullptr},
        {{"--mode"}, "--mode: not a game mode: ", nullptr},
        {{"--player-skill"}, "--player-skill: not a difficulty: ", nullptr},
        // Bad numbers and words; what follows a value option is its value, even an option.
        {{"--frames", "lots"}, "--frames: not a valid number: lots", nullptr},
        {{"--frames", "12x"}, "--frames: not a valid number: 12x", nullptr},
        {{"--frames", "--headless"}, "--frames: not a valid number: --headless", nullptr},
        {{"--seed", "-1"}, "--seed: not a valid number: -1", nullptr},
        {{"--screenshot-frame", "0"}, "--screenshot-frame: not a valid number: 0", nullptr},
        {{"--player", "-2"}, "--player: not a valid number: -2", nullptr},
        {{"--npc", "1048577"}, "--npc: not a valid number: 1048577", nullptr},
        {{"--player", "two"}, "--player: not a valid number: two", nullptr},
        {{"--mode", "NOPE"}, "--mode: not a game mode: NOPE", nullptr},
        {{"--difficulty", "easy"}, "--difficulty: not a difficulty: easy", nullptr},
        // Unknown options; the first failure is the one reported.
        {{"--no-such-option"}, "unknown option: --no-such-option", nullptr},
        {{"--headless", "-x", "--frames"}, "unknown option: -x", nullptr},
        {{"battle"}, "unknown option: battle", nullptr},
    };
    for (const GameCase& c : cases) {
        std::string line;
        // The joined arguments serve as the failure message, which tells which case of the table
        // broke.
        for (const auto& a : c.args) line += a + " ";
        app::ParseResult r = app::ParseOptions(c.args);
        // Success and an empty error must go together: a result with ok set and a message, or with
        // neither, fails one of these two checks.
        EXPECT_EQ(r.ok, c.error.empty()) << line;
        EXPECT_EQ(r.error, c.error) << line;
        // An empty std::function would throw when called, so the failing cases are skipped here.
        if (c.check) {
            EXPECT_TRUE(c.check(r.options)) << line;
        }
    }
}

struct SimCase {
    std::vector<std::string> args;
    std::string error;
    // Same role as in GameCase, but over the simulator's own options type.
    std::function<bool(const sim::SimOptions&)> check;
};

TEST(SimOptions, EachCaseParsesOrFailsWithItsMessage) {
    // The simulator's rules differ from the game's for options of the same name. A random fighter
    // is written as the word "random" and stored as -1, yet a literal -1 is refused. --mode takes
    // ARCADE or SURVIVAL, so TOWER fails here though the game accepts it. --threads takes "all",
    // whose result depends on the machine and is therefore checked as at least 1.
    const std::vector<SimCase> cases = {
        {{},
         "",
         [](const sim::SimOptions& o) {
             // These are the defaults with no arguments, so changing one in SimOptions means
             // changing it here too.
             return o.matches == 100 && o.seed == 1 && o.threads == 1 && o.maxFrames == 9000 && o.player == -1 &&
                    o.dataDir.empty() && !o.json;
         }},
        {{"--matches", "8", "--seed", "3", "--threads", "4", "--max-frames", "1", "--json", "--data-dir", "/d"},
         "",
         [](const sim::SimOptions& o) {
             return o.matches == 8 && o.seed == 3 && o.threads == 4 && o.maxFrames == 1 && o.json && o.dataDir == "/d";
         }},
        {{"--threads", "all"}, "", [](const sim::SimOptions& o) { return o.threads >= 1; }},
        {{"--player", "5", "--npc", "random", "--map", "0", "--mode", "SURVIVAL", "--difficulty", "HARD",
          "--player-skill", "EASY"},
         "",
         [](const sim::SimOptions& o) {
             return o.player == 5 && o.npc == -1 && o.map == 0 && o.mode == GameMode::SURVIVAL &&
                    o.difficulty == GameDifficult::HARD && o.playerSkill == GameDifficult::EASY;
         }},
        {{"--help"}, "", [](const sim::SimOptions& o) { return o.help; }},
        {{"--matches"}, "--matches needs a value", nullptr},
        {{"--threads"}, "--threads needs a value", nullptr},
        {{"--player"}, "--player needs a value", nullptr},
        {{"--data-dir"}, "--data-dir needs a folder", nullptr},
        {{"--mode"}, "--mode: ARCADE or SURVIVAL, not: ", nullptr},
        {{"--difficulty"}, "--difficulty: not a difficulty: ", nullptr},
        {{"--matches", "0"}, "--matches: not a valid number: 0", nullptr},
        {{"--threads", "none"}, "--threads: not a valid number: none", nullptr},
        {{"--threads", "1025"}, "--threads: not a valid number: 1025", nullptr},
        {{"--max-frames", "1e3"}, "--max-frames: not a valid number: 1e3", nullptr},
        {{"--player", "-1"}, "--player: not an id or \"random\": -1", nullptr},
        {{"--npc", "1048576"}, "--npc: not an id or \"random\": 1048576", nullptr},
        {{"--mode", "TOWER"}, "--mode: ARCADE or SURVIVAL, not: TOWER", nullptr},
        {{"--no-such-option"}, "unknown option: --no-such-option", nullptr},
        {{"--battle"}, "unknown option: --battle", nullptr},
    };
    for (const SimCase& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        // Both parsers report through the same pair of ok and error, so this loop mirrors the one
        // for the game's options.
        sim::SimParse r = sim::ParseSimOptions(c.args);
        EXPECT_EQ(r.ok, c.error.empty()) << line;
        EXPECT_EQ(r.error, c.error) << line;
        if (c.check) {
            EXPECT_TRUE(c.check(r.options)) << line;
        }
    }
}

// Every row of a table is in its usage, with the first line of its help when it has one.
void ExpectUsageListsEveryRow(const app::OptionTable& table, const std::string& usage) {
    // Without this an empty table would pass, because the loop below would have nothing to check.
    ASSERT_FALSE(table.empty());
    for (const app::OptionRow& row : table) {
        // Rebuilds the label as the usage prints it: the name alone for a row without a value, or
        // name, space and value name, as in "--n N".
        std::string label = row.name + (row.valueName.empty() ? "" : " " + row.valueName);
        // First on its line, or after the names it shares a line with.
        EXPECT_TRUE(usage.find("\n  " + label) != std::string::npos || usage.find(", " + label) != std::string::npos)
            << label;
        // Help may hold several lines, and the usage indents the later ones, so the whole text
        // would not be found. The part before the first newline is compared; without a newline
        // find gives npos and substr keeps the whole string.
        if (!row.help.empty()) {
            EXPECT_NE(usage.find(row.help.substr(0, row.help.find('\n'))), std::string::npos) << label;
        }
    }
}

TEST(KestrixOptions, TheUsageListsEveryRow) {
    // The rows are built over an options object, but nothing is parsed into it; their names and
    // help are what is needed.
    app::Options o;
    const std::string usage = app::Usage();
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // test.
    EXPECT_EQ(usage.rfind("Usage: kestrix [options]\n", 0), 0u);
    ExpectUsageListsEveryRow(app::OptionRows(o), usage);
    // Spells out the spaces between name and help, so it fails when the help column moves, which
    // the row check above would not notice.
    EXPECT_NE(usage.find("  --print-events         print every battle event"), std::string::npos) << usage;
}

TEST(SimOptions, TheUsageListsEveryRow) {
    sim::SimOptions o;
    const std::string usage = sim::SimUsage();
    // The heading carries the program's own name, which keeps the two usage texts from being
    // swapped.
    EXPECT_EQ(usage.rfind("Usage: kestrix-sim [options]\n", 0), 0u);
    ExpectUsageListsEveryRow(sim::SimOptionRows(o), usage);
    EXPECT_NE(usage.find("  --max-frames F          stop a match"), std::string::npos) << usage;
}

TEST(OptionTable, TheUsageLaysOutNamesHelpGroupsAndContinuations) {
    bool a = false, b = false;
    int n = 0;
    // A row with empty help shares its line with the row after it, so "--a" joins "--b" ahead of
    // "a and b". The rows with help cover a label that fits the column, one that fills it and one
    // that overruns it.
    app::OptionTable table = {
        app::Switch("--a", "", a),
        app::Switch("--b", "a and b", b),
        app::IntOption("--n", "N", "a number\nsecond line", 0, 9, [&n](long long v) { n = static_cast<int>(v); }),
        app::Switch("--a-rather-long-name", "long", a),
    };
    // The width of 8 counts from after the two-space indent. "--n N" is 5 characters and gets 3
    // spaces, so help starts at column 10, counted from 0, and the second line is indented by 10.
    // "--a, --b" already fills 8 and the long name exceeds it, so both are followed by two spaces
    // instead of padding.
    EXPECT_EQ(app::UsageFromTable("Head\n", table, 8),
              "Head\n"
              "\n"
              "Options:\n"
              "  --a, --b  a and b\n"
              "  --n N   a number\n"
              "          second line\n"
              "  --a-rather-long-name  long\n");
}

TEST(OptionTable, AWordRowHearsAMissingValueAsNull) {
    std::vector<std::string> seen;
    // The callback receives a pointer so that it can tell a missing value from an empty one, and
    // its returned text is the error, empty for success. Recording each call shows which values
    // reached it.
    app::OptionTable table = {app::WordOption("--w", "W", "w", [&seen](const std::string* v) {
        seen.push_back(v != nullptr ? *v : "<none>");
        return v != nullptr && *v == "bad" ? std::string("--w: bad") : std::string();
    })};
    // The last "--w" has nothing after it, so the callback hears null. It returns an empty string
    // for that, and the parse succeeds: whether a missing value is an error is up to the callback.
    EXPECT_EQ(app::ParseWithTable(table, {"--w", "x", "--w"}), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"x", "<none>"}));
    // The error returned for "bad" ends the parse, so "y" is not recorded and "bad" remains the
    // last entry.
    EXPECT_EQ(app::ParseWithTable(table, {"--w", "bad", "--w", "y"}), "--w: bad");
    EXPECT_EQ(seen.back(), "bad") << "parsing stops at the first failure";
}

}  // namespace
}  // namespace kestrix::test
