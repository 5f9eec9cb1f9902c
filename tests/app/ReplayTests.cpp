/*
 * Checks saving and loading of replay files, and how the battle rules recorded in one replace the
 * rules prepared for playback. Most file tests start from one sample replay, save it, read the
 * JSON back, damage a part of it and load it again, expecting a refusal whose message names the
 * cause. The last tests call RestoreReplayRules directly, without touching the disk.
 */
#include "kestrix/Replay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "support/HostileFiles.h"
#include "support/TempDir.h"

namespace kestrix::app {
namespace {

using nlohmann::json;

// Tests compare against this whole value after a round trip or a restore, so both sides of those
// comparisons come from here. Changing an id or the mode also means changing the tests that spell
// them out.
BattleRules SomeRules() {
    BattleRules r;
    r.mode = GameMode::TOWER;
    r.matchDifficulty = GameDifficult::HARD;
    r.savedDifficulty = GameDifficult::HELL;
    r.playerId = 4;
    r.npcId = 7;
    r.mapId = 2;
    r.boostHp = true;
    r.enemyAILevel = 11;
    r.towerStage = 3;
    r.towerDamageBonus = 6;
    r.unlockedFighterCount = 6;
    r.carriedHP = 420;
    r.soundOn = false;
    r.closeUpOn = false;
    return r;
}

// The setup holds the choices as made, with -1 for npc and map, while the rules hold the ids those
// choices became: npc 7 and map 2. Player 4, the mode and tower stage 3 agree in both.
Replay SomeReplay() {
    Replay r;
    r.seed = 77;
    r.setup.mode = GameMode::TOWER;
    r.setup.player = 4;
    r.setup.npc = -1;
    r.setup.map = -1;
    r.setup.towerStage = 3;
    r.frames = 90;
    r.input = {{5, 1.0f, 0.0f, 1, 1}, {9, 0.0f, -0.5f, 0, 0}};
    r.finalHash = 0x0123456789abcdefULL;
    r.rules = SomeRules();
    return r;
}

class ReplayFileTest : public ::testing::Test {
protected:
    std::filesystem::path Path(const char* name) const { return dir_.Path() / name; }
    // Writes the replay and parses what landed on disk, so tests see the file's real members. It
    // leaves a.replay in place for a test to load again. A failed save is reported with EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    json Saved(const Replay& r) {
        std::string error;
        EXPECT_TRUE(SaveReplay(Path("a.replay"), r, error)) << error;
        std::ifstream in(Path("a.replay"));
        return json::parse(in);
    }
    std::optional<Replay> LoadText(const std::string& text, std::string& error) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before LoadReplay opens the file. Binary mode keeps the bytes as given.
        std::ofstream(Path("b.replay"), std::ios::binary) << text;
        return LoadReplay(Path("b.replay"), error);
    }
    test::TempDir dir_;
};

TEST_F(ReplayFileTest, RulesRoundTripInTheHeader) {
    const Replay r = SomeReplay();
    const json doc = Saved(r);
    // The version follows the content: 2 when rules are recorded, 1 when they are not, as the next
    // test shows.
    EXPECT_EQ(doc["version"], 2);
    EXPECT_EQ(doc["rules"]["mode"], "TOWER");
    EXPECT_EQ(doc["rules"]["carriedHP"], 420);
    std::string error;
    const auto back = LoadReplay(Path("a.replay"), error);
    ASSERT_TRUE(back) << error;
    ASSERT_TRUE(back->rules);
    EXPECT_EQ(*back->rules, SomeRules());
    // Loading keeps the choice as it was made and does not overwrite it with the npc id from the
    // rules.
    EXPECT_EQ(back->setup.npc, -1);
    EXPECT_EQ(back->input.size(), 2u);
}

TEST_F(ReplayFileTest, AFileWithoutRulesStillLoads) {
    Replay r = SomeReplay();
    r.rules.reset();
    json doc = Saved(r);
    EXPECT_EQ(doc["version"], 1);
    EXPECT_FALSE(doc.contains("rules"));
    std::string error;
    const auto back = LoadText(doc.dump(), error);
    ASSERT_TRUE(back) << error;
    // The absence of rules survives loading as an empty optional, which RestoreReplayRules treats
    // as nothing to restore.
    EXPECT_FALSE(back->rules);
}

struct BadRules {
    const char* what;
    // When the member is removed this is its plain name, such as "mapId", not a path with slashes.
    const char* pointer;  // JSON pointer of the value to replace; empty: the member is removed
    // A discarded value marks removal, since null has to stay usable as a replacement: the last
    // case sets the rules to null.
    json value;
    const char* message;
};

class BadRulesTest : public ReplayFileTest, public ::testing::WithParamInterface<BadRules> {};

// Each case starts from a valid version 2 file and changes one thing, so the refusal can be traced
// to that change.
TEST_P(BadRulesTest, IsRefusedNamingTheField) {
    json doc = Saved(SomeReplay());
    const BadRules& c = GetParam();
    // Removal goes through erase on the rules object, which takes a key, while replacement goes
    // through a JSON pointer from the document root.
    if (c.value.is_discarded()) {
        doc["rules"].erase(c.pointer);
    } else {
        doc[json::json_pointer(c.pointer)] = c.value;
    }
    std::string error;
    engine::LogCapture quiet;
    EXPECT_FALSE(LoadText(doc.dump(), error)) << c.what;
    EXPECT_NE(error.find("not a valid replay"), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

// The wrapped id is 2^32 + 4, which cut down to 32 bits would be 4, the player id the sample
// really has. It has to be refused by its full value, before any narrowing.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRulesTest,
    ::testing::Values(BadRules{"unknown mode", "/rules/mode", "BRAWL", "field 'mode'"},
                      BadRules{"mode as a number", "/rules/mode", 5, "field 'mode'"},
                      BadRules{"negative npc", "/rules/npcId", -1, "field 'npcId' = -1 is outside"},
                      BadRules{"negative carried HP", "/rules/carriedHP", -30, "field 'carriedHP'"},
                      BadRules{"wrapped id", "/rules/playerId", 4294967300LL, "field 'playerId'"},
                      BadRules{"mistyped switch", "/rules/soundOn", "yes", "field 'soundOn'"},
                      BadRules{"missing member", "mapId", json(json::value_t::discarded), "rules.mapId missing"},
                      BadRules{"rules not an object", "/rules", json::array(), "(rules)"},
                      BadRules{"version 2 without rules", "/rules", nullptr, "(rules)"}));

TEST_F(ReplayFileTest, AnEntryThatIsNoReadableFileIsRefusedNamingIt) {
    for (const test::HostileCase& c : test::HostileCases()) {
        // Kinds of entry that do not apply where the test runs are passed over.
        if (!test::HostileCaseApplies(c.kind)) continue;
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that one odd entry cannot get in the way of the next.
        test::TempDir dir;
        const auto file = dir.Path() / "x.replay";
        ASSERT_TRUE(test::MakeHostile(file, c.kind));
        std::string error;
        EXPECT_FALSE(LoadReplay(file, error));
        // The message has to begin with the path, followed by the reason checked below.
        EXPECT_EQ(error.rfind("replay " + file.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(LoadReplay(dir_.Path() / "none.replay", error));
    EXPECT_NE(error.find("no such file"), std::string::npos) << error;
}

TEST_F(ReplayFileTest, DamagedContentIsRefusedWithAReason) {
    const std::string good = Saved(SomeReplay()).dump();
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // The nested case drops the closing brace of a good file, adds a deep member and closes it
    // again, so the text is still valid JSON and depth is the reason for refusal. The hand-written
    // cases use version 1, which needs no rules. The binary case passes its length, 6, because the
    // string constructor would otherwise stop at the first zero byte.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "(not JSON)"},
        {"nested 5000 deep in the input",
         good.substr(0, good.size() - 1) + ",\"extra\":" + test::NestedArrays(5000) + "}", "nested deeper than 64"},
        {"input entries as objects",
         R"({"format":"kestrix-replay","version":1,"seed":1,"mode":0,"player":0,"npc":1,"map":0,
           "difficulty":0,"stage":0,"boost":[false,false,false],"frames":5,"final_hash":"0000000000000000",
           "input":[{"frame":1}]})",
         "(an input entry)"},
        {"seed as text", R"({"format":"kestrix-replay","version":1,"seed":"1"})", "(seed)"},
        {"binary bytes", std::string("\x1f\x8b\x08\0\0\0", 6), "(not JSON)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        engine::LogCapture quiet;
        EXPECT_FALSE(LoadText(c.text, error));
        EXPECT_NE(error.find("not a valid replay"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST_F(ReplayFileTest, SavingIntoAFolderThatIsNotThereFailsWithAReason) {
    std::string error;
    EXPECT_FALSE(SaveReplay(dir_.Path() / "gone" / "x.replay", SomeReplay(), error));
    // The message names the absent folder, and saving does not create it.
    EXPECT_NE(error.find(dir_.Path().string() + "/gone"), std::string::npos) << error;
}

TEST(ReplayRulesTest, RecordedRulesReplaceThePreparedOnes) {
    Replay r = SomeReplay();
    // Mode and the three ids match the recording, which a restore requires. The saved difficulty
    // and unlocked count differ on purpose: EASY and 1 must become HELL and 6.
    BattleRules prepared;  // what this profile made of the same choices
    prepared.mode = GameMode::TOWER;
    prepared.playerId = 4;
    prepared.npcId = 7;
    prepared.mapId = 2;
    prepared.savedDifficulty = GameDifficult::EASY;
    prepared.unlockedFighterCount = 1;
    std::string error;
    ASSERT_TRUE(RestoreReplayRules(r, prepared, error)) << error;
    // Comparing whole values shows that each compared field was taken over, not just the two set
    // differently above.
    EXPECT_EQ(prepared, SomeRules());
}

TEST(ReplayRulesTest, DisagreeingIdsAreRefusedAndLeaveThePreparedRules) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*change)(BattleRules&);
    };
    const Case cases[] = {
        {"player", [](BattleRules& b) { b.playerId = 5; }},
        {"npc", [](BattleRules& b) { b.npcId = 0; }},
        {"map", [](BattleRules& b) { b.mapId = 1; }},
        {"mode", [](BattleRules& b) { b.mode = GameMode::VERSUS; }},
    };
    for (const Case& c : cases) {
        BattleRules prepared = SomeRules();
        c.change(prepared);
        // Copied after the change, so that a refused restore can be shown to leave the caller's
        // rules exactly as they were.
        const BattleRules before = prepared;
        std::string error;
        EXPECT_FALSE(RestoreReplayRules(SomeReplay(), prepared, error)) << c.what;
        // The message lists the recorded ids whichever one disagrees, and also when the mode is
        // what differs.
        EXPECT_NE(error.find("player 4, npc 7, map 2"), std::string::npos) << error;
        EXPECT_EQ(prepared, before) << c.what;
    }
}

TEST(ReplayRulesTest, WithoutRecordedRulesThePreparedOnesStay) {
    Replay r = SomeReplay();
    r.rules.reset();
    BattleRules prepared;
    prepared.playerId = 9;
    std::string error;
    // Missing rules count as success, so a version 1 replay plays with what was prepared.
    EXPECT_TRUE(RestoreReplayRules(r, prepared, error));
    EXPECT_EQ(prepared.playerId, 9);
}

}  // namespace
}  // namespace kestrix::app
