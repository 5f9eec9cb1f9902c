/*
 * Checks the record layer, which maps structs to JSON and back from a list of members given to a
 * macro. Reading starts from the values already in the struct: absent members are left alone, and
 * bad ones are logged with their full path while the rest is still read. A per-type check can then
 * clamp values, and the strict reader turns any logged problem into a false result. Writing
 * follows the order of the macro list, and its output must read back to an equal record. The load
 * tests run the same reading on files under a temporary content root.
 */
#include "engine/resources/Records.h"

#include "engine/core/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <limits>

namespace kestrix::engine::test_records {

// The underlying type sets the range accepted from JSON: a direction of 256 is refused as outside
// 0 to 255. The gap before Up shows that the number itself is stored, not a position in the list.
enum class Direction : uint8_t { Left = 0, Right = 1, Up = 7 };
// An unscoped enum with a negative value, so reading and writing must keep the sign.
enum Plain { kZero = 0, kMinus = -3 };

// The defaults are not zero, so a kept default can be told from a zeroed field. The memberwise
// comparison lets tests check a whole record at once.
struct HitRecord {
    int damage = 10;
    float push = 1.5f;
    std::string sound = "hit_1";
    Direction direction = Direction::Right;
    bool operator==(const HitRecord&) const = default;
};
KX_RECORD(HitRecord, damage, push, sound, direction)

struct FighterRecord {
    int32_t id = -1;
    std::string name = "unnamed";
    bool unlocked = true;
    uint8_t tier = 2;
    // Too large for 32 bits, so passing it through an int anywhere would change it.
    int64_t power = 5000000000LL;
    double scale = 1.25;
    Plain plain = kZero;
    HitRecord normal;
    std::vector<HitRecord> hits;
    // Not empty by default, so a test can tell an absent member, which leaves 1 and 2, from an
    // empty array, which clears them.
    std::vector<int> costs{1, 2};
    std::vector<bool> flags;
    std::array<float, 3> ki{1.0f, 2.0f, 3.0f};
    std::optional<int> trialDays;
    std::map<std::string, int> bonus;
    bool operator==(const FighterRecord&) const = default;
};
// The order of this list is the order of keys in written JSON and also the order in which problems
// are logged. A member left out of the list would be neither read nor written.
KX_RECORD(FighterRecord, id, name, unlocked, tier, power, scale, plain, normal, hits, costs, flags, ki, trialDays,
          bonus)

struct Inline {
    int a = 1;
    std::vector<std::string> tags{"x"};
    // The same kind of member list as KX_RECORD, given inside the class body.
    KX_RECORD_FRIEND(Inline, a, tags)
    bool operator==(const Inline&) const = default;
};

// Its one member is deliberately absent from the list below, so it is written as {} and JSON that
// names the member does not change it.
struct Empty {
    int untouched = 4;
};
KX_RECORD(Empty)

enum class Blend : uint8_t { Additive, Normal };

struct LookRecord {
    Blend blend = Blend::Additive;
    int count = 4;
    float alpha = 1.0f;
    std::vector<Blend> layers;
    bool operator==(const LookRecord&) const = default;
};
KX_RECORD(LookRecord, blend, count, alpha, layers)

void KxCheckRecord(LookRecord& r, RecordCheck& check) {
    // The check sees the record after its members were read. A count of -5 becomes 0 and 1000
    // becomes 64, each with a log line that names the field.
    check.Clamp("count", r.count, 0, 64);
    check.Clamp("alpha", r.alpha, 0.0f, 1.0f);
}

// Holds records that have their own check, to show that a check inside a list reports its full
// path, as in looks[1].count.
struct LookSet {
    std::vector<LookRecord> looks;
};
KX_RECORD(LookSet, looks)

}  // namespace kestrix::engine::test_records

// With this table Blend is read and written by name, and a plain number is refused. Direction has
// no such table and stays an integer. An unknown name is answered with the names in the order
// given here.
KX_RECORD_ENUM(kestrix::engine::test_records::Blend, {kestrix::engine::test_records::Blend::Additive, "additive"},
               {kestrix::engine::test_records::Blend::Normal, "normal"})

namespace kestrix::engine {
namespace {

using namespace test_records;
namespace fs = std::filesystem;

nlohmann::json Parse(const char* text) { return nlohmann::json::parse(text); }

TEST(RecordsTest, MissingMembersKeepTheirDefaults) {
    FighterRecord record;
    LogCapture log;
    // The nested object changes only damage and leaves its siblings at their defaults. The unknown
    // member is ignored without a log line.
    ASSERT_TRUE(ParseRecord(Parse(R"({"id": 7, "normal": {"damage": 30}, "unknownMember": [1]})"), record, "t"));
    EXPECT_TRUE(log.Lines().empty());

    FighterRecord expected;
    expected.id = 7;
    expected.normal.damage = 30;
    EXPECT_EQ(record, expected);
    EXPECT_EQ(record.normal.sound, "hit_1");
    EXPECT_EQ(record.costs, (std::vector<int>{1, 2}));
}

TEST(RecordsTest, ReadsEveryFieldKind) {
    FighterRecord record;
    // The values differ from the defaults wherever a default could hide a member that was not
    // read. A whole number such as push 2 is accepted for a float field.
    ASSERT_TRUE(ParseRecord(Parse(R"({
        "id": 3, "name": "Vell", "unlocked": false, "tier": 255, "power": -9000000000, "scale": 0.5,
        "plain": -3, "normal": {"damage": 1, "push": 2, "sound": "s", "direction": 7},
        "hits": [{"damage": 5}, {"direction": 0}], "costs": [], "flags": [true, false],
        "ki": [4.5, 5.5, 6.5], "trialDays": 3, "bonus": {"fire": 2, "ice": -1}
    })"),
                            record, "t"));
    EXPECT_EQ(record.id, 3);
    EXPECT_EQ(record.name, "Vell");
    EXPECT_FALSE(record.unlocked);
    EXPECT_EQ(record.tier, 255);
    EXPECT_EQ(record.power, -9000000000LL);
    EXPECT_EQ(record.scale, 0.5);
    EXPECT_EQ(record.plain, kMinus);
    EXPECT_EQ(record.normal, (HitRecord{1, 2.0f, "s", Direction::Up}));
    ASSERT_EQ(record.hits.size(), 2u);
    // The first element gives only damage, so the rest comes from the defaults of HitRecord.
    EXPECT_EQ(record.hits[0], (HitRecord{5, 1.5f, "hit_1", Direction::Right}));
    EXPECT_EQ(record.hits[1].direction, Direction::Left);
    EXPECT_TRUE(record.costs.empty());
    EXPECT_EQ(record.flags, (std::vector<bool>{true, false}));
    EXPECT_EQ(record.ki, (std::array<float, 3>{4.5f, 5.5f, 6.5f}));
    EXPECT_EQ(record.trialDays, 3);
    EXPECT_EQ(record.bonus, (std::map<std::string, int>{{"fire", 2}, {"ice", -1}}));
}

TEST(RecordsTest, MistypedMemberLogsOneLineNamingItAndKeepsItsDefault) {
    struct Case {
        const char* json;
        const char* line;  // the whole expected log line
    };
    // Whole lines are compared, so the wording is fixed too. A value of the wrong kind is reported
    // by its kind, while a number that does not fit is reported by its value. 4294967296 is 2 to
    // the 32nd and would turn into 0 if simply cut to 32 bits.
    const Case cases[] = {
        {R"({"id": "7"})", "CharacterInfo/hero_1: field 'id' expected integer, got string"},
        {R"({"id": 2.5})", "CharacterInfo/hero_1: field 'id' expected integer, got 2.5"},
        {R"({"id": 4294967296})",
         "CharacterInfo/hero_1: field 'id' expected integer in [-2147483648, 2147483647], got 4294967296"},
        {R"({"tier": -1})", "CharacterInfo/hero_1: field 'tier' expected integer in [0, 255], got -1"},
        {R"({"tier": 256})", "CharacterInfo/hero_1: field 'tier' expected integer in [0, 255], got 256"},
        {R"({"name": 12})", "CharacterInfo/hero_1: field 'name' expected string, got number"},
        {R"({"unlocked": 0})", "CharacterInfo/hero_1: field 'unlocked' expected boolean, got number"},
        {R"({"scale": "big"})", "CharacterInfo/hero_1: field 'scale' expected number, got string"},
        {R"({"plain": true})", "CharacterInfo/hero_1: field 'plain' expected integer, got boolean"},
        {R"({"normal": [1]})", "CharacterInfo/hero_1: field 'normal' expected object, got array"},
        {R"({"normal": {"push": null}})", "CharacterInfo/hero_1: field 'normal.push' expected number, got null"},
        {R"({"normal": {"direction": 256}})",
         "CharacterInfo/hero_1: field 'normal.direction' expected integer in [0, 255], got 256"},
        {R"({"costs": {"a": 1}})", "CharacterInfo/hero_1: field 'costs' expected array, got object"},
        {R"({"trialDays": "3"})", "CharacterInfo/hero_1: field 'trialDays' expected integer, got string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        FighterRecord record;
        LogCapture log;
        EXPECT_TRUE(ParseRecord(Parse(c.json), record, "CharacterInfo/hero_1"));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], c.line);
        // Comparing with a new record proves that the bad member changed nothing, nested fields
        // included.
        EXPECT_EQ(record, FighterRecord{});
    }
}

TEST(RecordsTest, BadElementsBecomeDefaultElementsAndOtherFieldsStillRead) {
    FighterRecord record;
    LogCapture log;
    // A bad element is replaced, not dropped, so later elements keep their index: the costs become
    // 5, 0, 7. A bad field inside a hit falls back to that record's default of 10, and its sound
    // is still read.
    ASSERT_TRUE(ParseRecord(
        Parse(R"({"id": 9, "costs": [5, "x", 7], "hits": [{"damage": 1}, {"damage": "a", "sound": "ok"}]})"), record,
        "DataTable/ConfigFighter"));
    ASSERT_EQ(log.Lines().size(), 2u);
    // The hits line comes first because hits precedes costs in the member list; their order in the
    // JSON text has no effect.
    EXPECT_EQ(log.Lines()[0], "DataTable/ConfigFighter: field 'hits[1].damage' expected integer, got string");
    EXPECT_EQ(log.Lines()[1], "DataTable/ConfigFighter: field 'costs[1]' expected integer, got string");
    EXPECT_EQ(record.id, 9);
    EXPECT_EQ(record.costs, (std::vector<int>{5, 0, 7}));
    ASSERT_EQ(record.hits.size(), 2u);
    EXPECT_EQ(record.hits[1].damage, 10);
    EXPECT_EQ(record.hits[1].sound, "ok");
}

TEST(RecordsTest, ShortArrayAndBadMapEntryAreLoggedAndFilledWithDefaults) {
    FighterRecord record;
    LogCapture log;
    // The two numbers given are used and the third slot keeps the 3 of the field's default. The
    // map keeps the key fire with 0, the default of an int.
    ASSERT_TRUE(ParseRecord(Parse(R"({"ki": [7, 8], "bonus": {"fire": "hot", "ice": 2}})"), record, "t"));
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "t: field 'ki' expected 3 elements, got 2");
    EXPECT_EQ(log.Lines()[1], "t: field 'bonus.fire' expected integer, got string");
    EXPECT_EQ(record.ki, (std::array<float, 3>{7.0f, 8.0f, 3.0f}));
    EXPECT_EQ(record.bonus, (std::map<std::string, int>{{"fire", 0}, {"ice", 2}}));
}

TEST(RecordsTest, WrongTopLevelFailsAndLeavesTheRecordAlone) {
    FighterRecord record;
    // Not the default of -1, so a reader that reset the record before failing would be caught.
    record.id = 42;
    LogCapture log;
    EXPECT_FALSE(ParseRecord(Parse("[1, 2]"), record, "CharacterInfo/x"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "CharacterInfo/x: expected object, got array");
    EXPECT_EQ(record.id, 42);
}

TEST(RecordsTest, IntegralFloatsAreAcceptedForIntegers) {
    FighterRecord record;
    LogCapture log;
    ASSERT_TRUE(ParseRecord(Parse(R"({"id": 12.0, "power": -4.0})"), record, "t"));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(record.id, 12);
    EXPECT_EQ(record.power, -4);
}

TEST(RecordsTest, NullClearsAnOptional) {
    FighterRecord record;
    // Set first, so the null must actively clear it. For an optional, null is a proper value,
    // whereas a plain integer field refuses it with a log line.
    record.trialDays = 5;
    ASSERT_TRUE(ParseRecord(Parse(R"({"trialDays": null})"), record, "t"));
    EXPECT_FALSE(record.trialDays.has_value());
}

// Builds a record from values that are easy to damage in text: quotes inside a name, the smallest
// int64_t, the smallest and the most negative float, and an empty list whose default is not empty.
FighterRecord Sample() {
    FighterRecord r;
    r.id = 17;
    r.name = "Vell \"the\" Quick";
    r.unlocked = false;
    r.tier = 200;
    r.power = std::numeric_limits<int64_t>::min();
    r.scale = 0.1;
    r.plain = kMinus;
    r.normal = {3, 0.1f, "n", Direction::Up};
    r.hits = {{1, 2.5f, "a", Direction::Left}, {2, -0.3f, "", Direction::Right}};
    r.costs = {};
    r.flags = {true, false, true};
    // Includes a float whose shortest text would read back differently via double.
    r.ki = {std::bit_cast<float>(0x15ae43fdU), std::numeric_limits<float>::denorm_min(),
            -std::numeric_limits<float>::max()};
    // Zero is not the same as absent, so a writer that tests the value instead of its presence
    // would fail the round trip.
    r.trialDays = 0;
    r.bonus = {{"fire", 1}};
    return r;
}

TEST(RecordsTest, NestedRecordsAndVectorsRoundTrip) {
    const FighterRecord original = Sample();
    const std::string text = WriteRecordText(original);
    FighterRecord back;
    back.hits = {{}, {}, {}, {}};  // leftovers must be replaced, not merged
    back.trialDays.reset();
    LogCapture log;
    ASSERT_TRUE(ParseRecord(nlohmann::json::parse(text), back, "roundtrip"));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(back, original);
    // And straight from the ordered form, without text in between.
    FighterRecord direct;
    // WriteRecord returns an ordered_json, which is a different type from json, so the reader has
    // to accept both.
    ASSERT_TRUE(ParseRecord(WriteRecord(original), direct, "roundtrip"));
    EXPECT_EQ(direct, original);

    Inline in{5, {"a", "b"}};
    Inline inBack;
    ASSERT_TRUE(ParseRecord(WriteRecord(in), inBack, "inline"));
    EXPECT_EQ(inBack, in);
}

TEST(RecordsTest, WriterKeepsDeclarationOrderAndPlainForms) {
    // The ordered form keeps keys as they were inserted; a plain json object would sort them by
    // name and hide the order being checked.
    const nlohmann::ordered_json written = WriteRecord(Sample());
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "unlocked", "tier", "power", "scale", "plain", "normal",
                                              "hits", "costs", "flags", "ki", "trialDays", "bonus"}));

    const HitRecord hit{3, 0.1f, "n\\m", Direction::Up};
    // Compact, enums as integers, floats in their shortest form.
    EXPECT_EQ(WriteRecordText(hit), R"({"damage":3,"push":0.1,"sound":"n\\m","direction":7})");

    FighterRecord r;
    r.flags = {true};
    const std::string text = WriteRecordText(r);
    EXPECT_NE(text.find(R"("unlocked":true,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("flags":[true])"), std::string::npos) << text;
    // An empty optional is written as null, not left out, which the reader turns back into empty.
    EXPECT_NE(text.find(R"("trialDays":null)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("plain":0)"), std::string::npos) << text;
    // None of the default strings in this record contains a space, so a space found here could
    // only come from formatting.
    EXPECT_EQ(text.find(' '), std::string::npos) << text;

    EXPECT_EQ(WriteRecordText(Empty{}), "{}");
    Empty empty;
    EXPECT_TRUE(ParseRecord(Parse(R"({"untouched": 9})"), empty, "t"));
    EXPECT_EQ(empty.untouched, 4);
}

TEST(RecordsTest, VectorOfRecordsAtTheTopLevel) {
    std::vector<HitRecord> rows;
    // A vector of records may itself be the top level, and then an array is expected where a
    // single record needs an object. Each row starts from the defaults of HitRecord.
    ASSERT_TRUE(ParseRecord(Parse(R"([{"damage": 1}, {"damage": 2, "sound": "b"}])"), rows, "DataTable/Hits"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (HitRecord{2, 1.5f, "b", Direction::Right}));
}

class RecordsLoadTest : public ::testing::Test {
protected:
    void SetUp() override { Resources::SetContentRoot(root_.Path()); }
    // The content root is static, so it must not stay set to this test's directory after root_ is
    // gone.
    void TearDown() override { Resources::SetContentRoot({}); }
    test::TempDir root_;
};

TEST_F(RecordsLoadTest, LoadRecordReadsAnAssetAndNamesItInLogLines) {
    fs::create_directories(root_.Path() / "CharacterInfo");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // LoadRecord opens it.
    std::ofstream(root_.Path() / "CharacterInfo" / "hero_1.json") << R"({"id": 1, "name": 5})";
    FighterRecord record;
    LogCapture log;
    // The bad name does not make the load fail. The asset path given here also becomes the prefix
    // of the log line.
    ASSERT_TRUE(LoadRecord("CharacterInfo/hero_1", record));
    EXPECT_EQ(record.id, 1);
    EXPECT_EQ(record.name, "unnamed");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "CharacterInfo/hero_1: field 'name' expected string, got number");
}

TEST_F(RecordsLoadTest, LoadRecordOfAMissingAssetFails) {
    FighterRecord record;
    record.id = 5;
    LogCapture log;
    // A missing file returns false after one log line and leaves the caller's record as it was,
    // here with id 5.
    EXPECT_FALSE(LoadRecord("CharacterInfo/nobody", record));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(record.id, 5);
}

// ---- enumerations by name, checks after reading, strict reads ----

struct CheckCase {
    const char* what;
    const char* json;
    // The whole record after reading, with kept defaults and clamped values in place, so a side
    // effect on another field also fails the case.
    LookRecord expected;
    const char* logged;  // part of the one log line; empty: none
};

class RecordCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(RecordCheckTest, ReadsOrClampsWithOneLineNamingFileAndField) {
    const CheckCase& c = GetParam();
    LookRecord r;
    LogCapture log;
    std::string first;
    // The strict reader still fills the record, so the comparison below holds even when it returns
    // false. It also hands back the first logged line through the pointer.
    const bool strict = ParseRecordStrict(Parse(c.json), r, "Effects/Spark", &first);
    EXPECT_EQ(r, c.expected) << c.what;
    // An empty text marks a case without problems, where strict reading must succeed and log
    // nothing.
    if (c.logged[0] == '\0') {
        EXPECT_TRUE(strict) << c.what;
        EXPECT_TRUE(log.Lines().empty()) << c.what;
        return;
    }
    EXPECT_FALSE(strict) << c.what;
    ASSERT_EQ(log.Lines().size(), 1u) << c.what;
    // The text handed back must equal the logged line exactly; the two searches below then check
    // only the parts that differ from case to case.
    EXPECT_EQ(first, log.Lines()[0]);
    EXPECT_NE(first.find("Effects/Spark"), std::string::npos) << first;
    EXPECT_NE(first.find(c.logged), std::string::npos) << first;
}

// Empty braces as the expected record mean that all defaults are kept. In the list case the
// unknown "glow" becomes Additive, the enum's zero value, and keeps its place after Normal. The
// limits themselves are what clamping leaves: 0 or 64 for count, 1 for alpha.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordCheckTest,
    ::testing::Values(CheckCase{"names",
                                R"({"blend": "normal", "count": 3, "layers": ["normal", "additive"]})",
                                {Blend::Normal, 3, 1.0f, {Blend::Normal, Blend::Additive}},
                                ""},
                      CheckCase{"unknown name keeps the default",
                                R"({"blend": "screen"})",
                                {},
                                "field 'blend' is \"screen\", expected \"additive\" or \"normal\""},
                      CheckCase{"a number is not a name", R"({"blend": 1})", {}, "field 'blend' expected string"},
                      CheckCase{"bad element of a list",
                                R"({"layers": ["normal", "glow"]})",
                                {Blend::Additive, 4, 1.0f, {Blend::Normal, Blend::Additive}},
                                "field 'layers[1]'"},
                      CheckCase{"negative count clamped",
                                R"({"count": -5})",
                                {Blend::Additive, 0, 1.0f, {}},
                                "field 'count' = -5 is outside 0..64"},
                      CheckCase{"count above the cap clamped",
                                R"({"count": 1000})",
                                {Blend::Additive, 64, 1.0f, {}},
                                "field 'count' = 1000 is outside 0..64"},
                      CheckCase{"alpha clamped",
                                R"({"alpha": 2.5})",
                                {Blend::Additive, 4, 1.0f, {}},
                                "field 'alpha' = 2.5 is outside 0..1"}));

TEST(RecordsTest, ChecksOfNestedRecordsNameTheirPath) {
    LookSet set;
    LogCapture log;
    std::string first;
    // Clamping counts as a problem for the strict reader, so it returns false although the set
    // already holds the usable 64.
    EXPECT_FALSE(ParseRecordStrict(Parse(R"({"looks": [{}, {"count": 99}]})"), set, "Effects/Set", &first));
    ASSERT_EQ(set.looks.size(), 2u);
    EXPECT_EQ(set.looks[1].count, 64);
    EXPECT_NE(first.find("field 'looks[1].count'"), std::string::npos) << first;
    // The lenient reader keeps the clamped value and says it clamped.
    LookSet lenient;
    // A second capture, so the line from the strict read above is not counted again.
    LogCapture lenientLog;
    EXPECT_TRUE(ParseRecord(Parse(R"({"looks": [{"count": 99}]})"), lenient, "Effects/Set"));
    EXPECT_EQ(lenient.looks[0].count, 64);
    ASSERT_EQ(lenientLog.Lines().size(), 1u);
    EXPECT_NE(lenientLog.Lines()[0].find("field 'looks[0].count' = 99 is outside 0..64, clamped"), std::string::npos)
        << lenientLog.Lines()[0];
}

TEST(RecordsTest, NamedEnumsAreWrittenByName) {
    // The count of 2 and the alpha of 0.5 lie within the limits, so the check changes nothing and
    // the strict read of the written text can succeed.
    LookRecord r{Blend::Normal, 2, 0.5f, {Blend::Additive}};
    EXPECT_EQ(WriteRecordText(r), R"({"blend":"normal","count":2,"alpha":0.5,"layers":["additive"]})");
    LookRecord back;
    EXPECT_TRUE(ParseRecordStrict(nlohmann::json::parse(WriteRecordText(r)), back, "round trip"));
    EXPECT_EQ(back, r);
}

}  // namespace
}  // namespace kestrix::engine
