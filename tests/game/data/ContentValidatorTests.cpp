/*
 * Runs the content validator over the shipped data and over deliberately damaged copies of it,
 * then checks the lookups of a config table. A damaged case copies the content tree into a
 * temporary directory, rewrites one file there, points the engine at the copy and searches the
 * reported problems for expected fragments. The content root is static state shared by the whole
 * process, so tests that read content clear it first, and those that redirect it clear it again on
 * the way out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/ConfigRecords.h"
#include "data/ContentValidator.h"
#include "engine/resources/Resources.h"
#include "support/TempDir.h"

using namespace kestrix;
namespace fs = std::filesystem;

namespace {

bool AnyContains(const std::vector<std::string>& lines, const std::string& needle) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// The destructor clears the root even when a fatal assertion returns early. A guard local to a
// test body also ends before the fixture's members do, so the root stops pointing at the copy
// before the temporary directory goes.
struct ContentRootGuard {
    explicit ContentRootGuard(const fs::path& root) { engine::Resources::SetContentRoot(root); }
    ~ContentRootGuard() { engine::Resources::SetContentRoot({}); }
};

TEST(ContentValidatorTest, ShippedContentIsValid) {
    engine::Resources::SetContentRoot({});
    auto problems = ValidateContent();
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << Join(problems);
}

// A copy of the shipped content with a few deliberate faults.
class BrokenContent : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing the root first makes the copy start from the default content, whatever an
        // earlier test had set.
        engine::Resources::SetContentRoot({});
        fs::copy(engine::Resources::ContentRoot(), dir.Path() / "content", fs::copy_options::recursive);
        root = dir.Path() / "content";
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }

    kestrix::test::TempDir dir;
    fs::path root;
};

TEST_F(BrokenContent, ReportsMistypedFieldsMissingFormsAndRosterRules) {
    // Two records cover several rules at once: a string where a price belongs, a repeated name, an
    // unknown form, an unknown image and an index of 9. Since this replaces the whole table, Boss2
    // drops out of the roster too.
    Write("DataTable/ConfigFighter.json",
          R"({"primaryKeyName":"name","records":[
              {"name":"A","display_name":"A","skin_name":"Stickman","skeleton_set_index":0,"image":"nope",
               "level_data":"Missing_1","unlock_price":"free","price_type":0},
              {"name":"A","display_name":"B","skeleton_set_index":9,"image":"black","level_data":"Rendo_1",
               "unlock_price":0,"price_type":0}]})");
    ContentRootGuard guard(root);
    auto problems = ValidateContent();
    std::string all = Join(problems);
    EXPECT_TRUE(AnyContains(problems, "unlock_price")) << all;  // mistyped member
    EXPECT_TRUE(AnyContains(problems, "duplicate name")) << all;
    EXPECT_TRUE(AnyContains(problems, "CharacterInfo/Missing_1")) << all;
    EXPECT_TRUE(AnyContains(problems, "need at least 40")) << all;
    EXPECT_TRUE(AnyContains(problems, "skeleton_set_index 9")) << all;
    EXPECT_TRUE(AnyContains(problems, "UI/MenuAvatar/nope")) << all;
    EXPECT_TRUE(AnyContains(problems, "'Boss2' is not in the roster")) << all;
}

TEST_F(BrokenContent, ReportsBadFormData) {
    std::ifstream in(root / "CharacterInfo/Rendo_1.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Changes the first match only. A failed ASSERT_NE leaves just this lambda, so the test goes
    // on with the text unchanged and the failure recorded.
    auto replace = [&](const std::string& from, const std::string& to) {
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("\"index\": 1,", "\"index\": 0,");  // drops ATK_COMBO_1
    replace("\"clip\": \"Sounds/Fighter/teleport_", "\"clip\": \"Sounds/Fighter/nothing_");
    Write("CharacterInfo/Rendo_1.json", text);
    ContentRootGuard guard(root);
    auto problems = ValidateContent();
    std::string all = Join(problems);
    EXPECT_TRUE(AnyContains(problems, "CharacterInfo/Rendo_1: no HitData for index 1")) << all;
    EXPECT_TRUE(AnyContains(problems, "Sounds/Fighter/nothing_")) << all;
}

TEST(DataTableTest, SearchesAndLevelDataSplitting) {
    ConfigAI ai;
    ai.primaryKeyName = "id";
    for (int id : {1, 3, 3, 5}) {
        ConfigAIRecord r;
        r.id = id;
        r.diffcult = id == 5 ? 2 : 0;
        // Stores the insertion position, 0 to 3, so that the two records sharing id 3 can be told
        // apart.
        r.melee_range = static_cast<float>(ai.records.size());
        ai.records.push_back(r);
    }
    ASSERT_NE(ai.GetRecord(3), nullptr);
    EXPECT_FLOAT_EQ(ai.GetRecord(3)->melee_range, 1.0f);  // first in table order
    EXPECT_EQ(ai.GetRecord(4), nullptr);
    // A miss returns the complement of the insertion point: 4 belongs before the 5 at index 3,
    // hence ~3, which is -4.
    EXPECT_EQ(ai.BinarySearch(0, 4, TableKey{int64_t{4}}), ~3);
    EXPECT_FALSE(ai.GetRecords(4).has_value());
    auto run = ai.GetRecords(3);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->size(), 2u);
    EXPECT_EQ(ai.GetAiLevel(2).size(), 1u);
    EXPECT_TRUE(ai.GetAiLevel(3).empty());
    // Start -1 lies before the table, and 2 with 5 reaches past its four records; both must answer
    // -1.
    EXPECT_EQ(ai.NormalSearch(-1, 1, TableKey{int64_t{1}}), -1);
    EXPECT_EQ(ai.NormalSearch(2, 5, TableKey{int64_t{1}}), -1);

    ConfigFighterRecord f;
    f.level_data = "a, b";
    // Only the comma separates, so the blank after it stays in the second name.
    EXPECT_EQ(f.GetLevelData(), (std::vector<std::string>{"a", " b"}));
    f.level_data = "solo";
    EXPECT_EQ(f.GetLevelData().size(), 1u);
}

}  // namespace
