/*
 * Feeds damaged numbers and paths to the table reader and to the content validator, and checks
 * both the message and the value that remains. The first tests parse small JSON documents in
 * memory. The last one damages a temporary copy of the shipped content and points the resource
 * root at it while validating. That root and the skeleton cache are shared by the whole process,
 * so the fixture sets them back before the next copy and after the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/BNDataTableLoad.h"
#include "data/ConfigRecords.h"
#include "data/ContentValidator.h"
#include "engine/core/Log.h"
#include "engine/resources/Records.h"
#include "engine/resources/Resources.h"
#include "engine/skeleton/SkeletonData.h"
#include "modes/TowerManager.h"
#include "support/TempDir.h"

using namespace kestrix;
namespace fs = std::filesystem;

namespace {

// Ends each message with a newline, so a search in the joined text cannot match across two
// messages.
std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// One faulty row with the message and the value it should lead to. The row type is a parameter so
// that the predicate can read the typed fields.
template <class Row>
struct RowCase {
    const char* name;
    const char* row;                        // one row of the table, as JSON
    const char* says;                       // what the log line names
    std::function<bool(const Row&)> holds;  // what the row holds after the read
};

// Each row alone, read as the tables are: one line naming "records[0].<field>", a value the game can use.
template <class Row>
void ExpectRows(const char* table, const std::vector<RowCase<Row>>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows and log capture are new for each case, so the single line expected below can only
        // come from this row.
        BNDataTableRows<Row> rows;
        engine::LogCapture log;
        // A bad field does not make the read fail: the call still returns true, and the fault
        // shows in the log and in the corrected value.
        ASSERT_TRUE(
            engine::ParseRecord(nlohmann::json::parse(std::string(R"({"records": [)") + c.row + "]}"), rows, table));
        ASSERT_EQ(rows.records.size(), 1u);
        ASSERT_EQ(log.Lines().size(), 1u) << Join(log.Lines());
        // The two searches are separate: this one checks that table and record are named, the next
        // one the field and the reason.
        EXPECT_NE(log.Lines()[0].find(std::string(table) + ": field 'records[0]."), std::string::npos)
            << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(c.says), std::string::npos) << log.Lines()[0];
        EXPECT_TRUE(c.holds(rows.records[0]));
    }
}

// Two different repairs are checked. A number outside its range moves to the nearer bound: -1
// becomes 0, 1e6 becomes 60, 5000 becomes 100. A value the type cannot hold leaves 0 instead, such
// as 1.5 for an integer or 1e39, which is beyond the largest float of about 3.4e38; it does not
// become 60.
TEST(TableNumbers, AIRowsKeepDelaysRatesAndLevelsUsable) {
    using R = ConfigAIRecord;
    ExpectRows<R>("DataTable/ConfigAI",
                  {
                      {"huge delay", R"({"action_delay": 1e39})", "action_delay' expected a number within float range",
                       [](const R& r) { return r.action_delay == 0.0f; }},
                      {"negative delay", R"({"action_delay": -1})", "action_delay' = -1 is outside 0..60",
                       [](const R& r) { return r.action_delay == 0.0f; }},
                      {"long delay", R"({"action_delay": 1e6})", "is outside 0..60",
                       [](const R& r) { return r.action_delay == 60.0f; }},
                      {"rate above 100", R"({"melee_rate": 5000})", "melee_rate' = 5000 is outside 0..100",
                       [](const R& r) { return r.melee_rate == 100; }},
                      {"negative rate", R"({"counter_tate": -7})", "counter_tate' = -7",
                       [](const R& r) { return r.counter_tate == 0; }},
                      {"level not whole", R"({"id": 1.5})", "id' expected integer, got 1.5",
                       [](const R& r) { return r.id == 0; }},
                      {"lowest level", R"({"id": -2147483648})", "id' = -2147483648 is outside 0..1048576",
                       [](const R& r) { return r.id == 0; }},
                      {"difficulty", R"({"diffcult": 9})", "diffcult' = 9 is outside 0..3",
                       [](const R& r) { return r.diffcult == 3; }},
                      {"range", R"({"melee_range": 1e30})", "melee_range' = 1e+30",
                       [](const R& r) { return r.melee_range == 100000.0f; }},
                  });
}

TEST(TableNumbers, FighterAndMapRowsKeepPricesIdsAndPathsUsable) {
    using F = ConfigFighterRecord;
    // Both a reserved and an unknown price type end up as COMMING_SOON, while numbers are brought
    // to a bound.
    ExpectRows<F>("DataTable/ConfigFighter",
                  {
                      {"ai level", R"({"ai_level": -2147483648})", "ai_level' = -2147483648 is outside",
                       [](const F& r) { return r.ai_level == 0; }},
                      // Charged by its absolute value, which the lowest int does not have.
                      {"price", R"({"unlock_price": -2147483648})", "unlock_price'",
                       [](const F& r) { return r.unlock_price == -1000000000; }},
                      {"reserved price type", R"({"price_type": 7})", "price_type' = 7 is reserved",
                       [](const F& r) { return r.price_type == CurrencyType::COMMING_SOON; }},
                      {"unknown price type", R"({"price_type": 99})", "price_type' = 99 is outside 0..8",
                       [](const F& r) { return r.price_type == CurrencyType::COMMING_SOON; }},
                      {"skeleton set", R"({"skeleton_set_index": -3})", "skeleton_set_index' = -3",
                       [](const F& r) { return r.skeleton_set_index == 0; }},
                  });
    using M = ConfigBattleMapRecord;
    // Paths are reported but left as written, unlike numbers, because there is no nearest valid
    // name to move to.
    ExpectRows<M>("DataTable/ConfigBattleMap",
                  {
                      {"escaping prefab", R"({"prefab": "../../etc/x"})",
                       "prefab' = \"../../etc/x\" must name a file in Map/",
                       [](const M& r) { return r.prefab == "../../etc/x"; }},  // kept: the battle refuses it
                      {"folder prefab", R"({"prefab": "sub/GaleHarbor"})", "must name a file in Map/",
                       [](const M&) { return true; }},
                      {"empty prefab", R"({"prefab": ""})", "must name a file in Map/", [](const M&) { return true; }},
                  });
    // The same rule asked directly: a plain name passes, while an empty one, dots, either kind of
    // slash and a drive prefix are refused.
    EXPECT_TRUE(IsMapPrefabName("GaleHarbor"));
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:x"}) EXPECT_FALSE(IsMapPrefabName(bad)) << bad;
}

TEST(TableNumbers, TowerStagesKeepRewardsAndDifficultiesUsable) {
    TowerConfig tower;
    engine::LogCapture log;
    // Four faults in one row have to give four lines; the valid enemy list adds none.
    ASSERT_TRUE(engine::ParseRecord(nlohmann::json::parse(R"({"Record": [
        {"Enemies": ["Rendo"], "Reward": {"Coin": 1e12, "Diamond": -4}, "NumFighterRequire": 2147483647,
         "Difficult": 9}]})"),
                                    tower, "Config/TowerConfig"));
    // Joined because the order of the messages is not part of the check.
    const std::string all = Join(log.Lines());
    EXPECT_EQ(log.Lines().size(), 4u) << all;
    EXPECT_NE(all.find("Config/TowerConfig: field 'Record[0].Reward.Coin' expected integer in"), std::string::npos)
        << all;
    EXPECT_NE(all.find("'Record[0].Reward.Diamond' = -4 is outside 0..1000000000"), std::string::npos) << all;
    EXPECT_NE(all.find("'Record[0].NumFighterRequire' = 2147483647 is outside"), std::string::npos) << all;
    EXPECT_NE(all.find("'Record[0].Difficult' = 9 is outside 0..3, read as 3"), std::string::npos) << all;
    ASSERT_EQ(tower.Record.size(), 1u);
    // The 9 was brought down to 3, the highest difficulty, and the reward of -4 up to 0.
    EXPECT_EQ(tower.Record[0].Difficult, GameDifficult::HELL);
    EXPECT_EQ(tower.Record[0].Reward.Diamond, 0);
}

// A copy of the shipped content with one fault each: the validator names the file and the field.
class DamagedContent : public ::testing::Test {
protected:
    // Also runs after a failed assertion and before the fixture's members are destroyed, so later
    // tests do not read from a temporary folder.
    void TearDown() override {
        engine::Resources::SetContentRoot({});
        engine::SkeletonData::ClearCache();
    }
    // A fresh copy of the shipped content.
    void Fresh() {
        // Has to come first: the loop below copies from the current root, which must be the
        // shipped content and not an earlier damaged copy.
        engine::Resources::SetContentRoot({});
        dir = std::make_unique<kestrix::test::TempDir>();
        root = dir->Path() / "content";
        // Documents are copied; sounds, music and pictures, which no case changes, are linked.
        fs::create_directories(root);
        for (const auto& entry : fs::directory_iterator(engine::Resources::ContentRoot())) {
            const std::string name = entry.path().filename().string();
            // A case must not change anything in these folders, since a write through the link
            // would land in the shipped files.
            if (name == "Sounds" || name == "Music" || name == "Art" || name == "UI") {
                fs::create_directory_symlink(entry.path(), root / name);
            } else {
                fs::copy(entry.path(), root / name, fs::copy_options::recursive);
            }
        }
    }
    // Changes one member of a document, by JSON pointer.
    void Set(const std::string& rel, const std::string& pointer, const nlohmann::json& value) {
        std::ifstream in(root / rel);
        nlohmann::json doc = nlohmann::json::parse(in);
        // A pointer to a member that does not exist creates it instead of failing, so a mistyped
        // path shows up as a missing message later on.
        doc[nlohmann::json::json_pointer(pointer)] = value;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the validator opens it.
        std::ofstream(root / rel) << doc.dump(1);
    }
    std::vector<std::string> Validate() {
        engine::Resources::SetContentRoot(root);
        // Cleared after the root has moved, so skeletons are read from the damaged copy and not
        // taken from memory.
        engine::SkeletonData::ClearCache();
        auto problems = ValidateContent();
        engine::Resources::SetContentRoot({});
        return problems;
    }

    std::unique_ptr<kestrix::test::TempDir> dir;
    // The content folder inside the temporary directory; it changes with each fresh copy.
    fs::path root;
};

TEST_F(DamagedContent, NamesEachBadNumberAndMapField) {
    struct Change {
        const char* file;
        // Counts records from 0, as the messages do: /records/2/action_delay is reported as
        // records[2].action_delay.
        const char* pointer;
        nlohmann::json value;
    };
    struct Case {
        const char* name;
        std::vector<Change> changes;
        // Every one of these has to appear somewhere in the joined messages; further messages are
        // allowed.
        std::vector<const char*> says;
    };
    // The first case damages two fields of one file and expects both to be named, so the validator
    // may not stop at the first fault.
    const std::vector<Case> cases = {
        {"map name and tag",
         {{"Map/GaleHarbor.json", "/name", 5}, {"Map/GaleHarbor.json", "/tag", nullptr}},
         {"Map/GaleHarbor: field 'name' expected string, got number",
          "Map/GaleHarbor: field 'tag' expected string, got null"}},
        {"map tag",
         {{"Map/GaleHarbor.json", "/tag", "FLOOR"}},
         {"Map/GaleHarbor: field 'tag' = \"FLOOR\" must be \"MAP\""}},
        {"map bounds", {{"Map/GaleHarbor.json", "/MapInfo/left", 1e30}}, {"Map/GaleHarbor: field 'MapInfo.left'"}},
        {"escaping prefab",
         {{"DataTable/ConfigBattleMap.json", "/records/0/prefab", "../../etc/x"}},
         {"DataTable/ConfigBattleMap: field 'records[0].prefab' = \"../../etc/x\" must name a file in Map/"}},
        {"missing prefab",
         {{"DataTable/ConfigBattleMap.json", "/records/1/prefab", "NoSuchMap"}},
         {"records[1].prefab 'NoSuchMap': Map/NoSuchMap does not exist"}},
        {"huge HP", {{"CharacterInfo/Rendo_1.json", "/maxHP", 2147483647}}, {"CharacterInfo/Rendo_1: field 'maxHP'"}},
        {"huge ki", {{"CharacterInfo/Rendo_1.json", "/maxKI", 1e39}}, {"CharacterInfo/Rendo_1: field 'maxKI'"}},
        {"particle count",
         {{"Effects/Smoke.json", "/shapes/0/count", 1e300}},
         {"Effects/Smoke: field 'shapes[0].count' expected integer in"}},
        {"skeleton radius",
         {{"Skeletons/standard.json", "/skins/0/attachments/pelvis/pelvis/radius", 1.6e16}},
         {"skeleton Skeletons/standard: ", "\"radius\" = 1.6e+16 is outside"}},
        {"AI delay",
         {{"DataTable/ConfigAI.json", "/records/2/action_delay", -1}},
         {"DataTable/ConfigAI: field 'records[2].action_delay' = -1 is outside 0..60"}},
        {"AI delay huge",
         {{"DataTable/ConfigAI.json", "/records/2/action_delay", 1e39}},
         {"DataTable/ConfigAI: field 'records[2].action_delay' expected a number within float range"}},
        {"fighter ai level",
         {{"DataTable/ConfigFighter.json", "/records/3/ai_level", -2147483648}},
         {"DataTable/ConfigFighter: field 'records[3].ai_level'"}},
        {"tower reward",
         {{"Config/TowerConfig.json", "/Record/4/Reward/Coin", 1e12}},
         {"Config/TowerConfig: field 'Record[4].Reward.Coin'"}},
        {"fighter body",
         {{"Config/FighterBodies.json", "/records/0/bodyBox/x", 1e9}},
         {"Config/FighterBodies: field 'records[0].bodyBox.x' = 1e+09 is outside 0..10000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, so a message can only stem from this case's own changes and
        // not from damage done by the one before.
        Fresh();
        for (const Change& ch : c.changes) Set(ch.file, ch.pointer, ch.value);
        const auto problems = Validate();
        const std::string all = Join(problems);
        for (const char* want : c.says) EXPECT_NE(all.find(want), std::string::npos) << all;
    }
}

}  // namespace
