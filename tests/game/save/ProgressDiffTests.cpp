/*
 * Checks how two snapshots of the saved state become a list of change tokens and then one printed
 * line. A snapshot holds the progress record and the named records side by side, and changes in
 * the first are listed before those in the second. The table test feeds hand-written JSON to the
 * diff, while the last test builds its snapshots from live objects, changes those objects in
 * between and compares again. Token lists are compared as whole vectors, so order counts as much
 * as content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "save/DateTimeHelper.h"
#include "save/GameSaveData.h"
#include "save/ProgressDiff.h"
#include "save/SaveGameManager.h"

using namespace kestrix;

namespace {

using Json = nlohmann::ordered_json;

// Builds by hand the same two-part document that ProgressSnapshot returns, so a case can state
// just the members it is about.
Json Snapshot(const char* progress, const char* records) {
    return Json{{"progress_record", Json::parse(progress)}, {"records", Json::parse(records)}};
}

struct DiffCase {
    const char* name;
    const char* progressBefore;
    const char* progressAfter;
    const char* recordsBefore;
    const char* recordsAfter;
    // Expected result in exact order; empty means the two snapshots count as equal.
    std::vector<std::string> tokens;
};

// A member missing on one side is compared as the zero value of its kind: 0, false or an empty
// string. That is why a first-time record with ShowedNotify false yields no token for it, while
// CurrentTower gives 0->1. Lists are compared by how often an element occurs, additions before
// removals: Pell going from two entries to one gives a single "-=Pell". Members of a named record
// carry its name in front, and nested objects add a dot for each level.
const DiffCase kCases[] = {
    {"nothing changed",
     R"({"vire":5,"dt":{"1":{"n":1,"ic":false}}})",
     R"({"vire":5,"dt":{"1":{"n":1,"ic":false}}})",
     R"({"tower":{"CurrentTower":3}})",
     R"({"tower":{"CurrentTower":3}})",
     {}},
    {"scalar change, progress first then records",
     R"({"cv":1,"vire":120,"diamond":3})",
     R"({"cv":1,"vire":270,"diamond":4})",
     R"({"game_data":{"A":true},"tower":{"CurrentTower":3}})",
     R"({"game_data":{"A":false},"tower":{"CurrentTower":4}})",
     {"vire=120->270", "diamond=3->4", "game_data.A=true->false", "tower.CurrentTower=3->4"}},
    {"declared order wins over the order of the earlier snapshot",
     R"({"diamond":1,"vire":1})",
     R"({"vire":2,"diamond":2})",
     "{}",
     "{}",
     {"vire=1->2", "diamond=1->2"}},
    {"list additions and removals, one per element",
     R"({"unlockCharacter":["Rendo","Pell","Pell"]})",
     R"({"unlockCharacter":["Rendo","Pell","Lirra","Tibbi"]})",
     "{}",
     "{}",
     {"unlockCharacter+=Lirra", "unlockCharacter+=Tibbi", "unlockCharacter-=Pell"}},
    {"list in a record",
     "{}",
     "{}",
     R"({"tournament":{"ResultList":[1,0]}})",
     R"({"tournament":{"ResultList":[1,0,1]}})",
     {"tournament.ResultList+=1"}},
    {"daily task entry changed",
     R"({"dt":{"3":{"n":1,"ic":false}}})",
     R"({"dt":{"3":{"n":2,"ic":true}}})",
     "{}",
     "{}",
     {"dt.3.n=1->2", "dt.3.ic=false->true"}},
    {"new daily task entry starts from zero",
     R"({"dt":{"3":{"n":1,"ic":false}}})",
     R"({"dt":{"3":{"n":1,"ic":false},"7":{"n":4,"ic":false}}})",
     "{}",
     "{}",
     {"dt.7.n=0->4"}},
    {"daily tasks cleared",
     R"({"dt":{"3":{"n":2,"ic":true}}})",
     R"({"dt":{}})",
     "{}",
     "{}",
     {"dt.3.n=2->0", "dt.3.ic=true->false"}},
    {"date-time as stored, in ISO 8601",
     R"({"lastLogin":"2027-01-01T00:00:00.0000000"})",
     R"({"lastLogin":"2027-01-02T09:30:00.0000000"})",
     "{}",
     "{}",
     {"lastLogin=2027-01-01T00:00:00.0000000->2027-01-02T09:30:00.0000000"}},
    {"nested record member flattened",
     "{}",
     "{}",
     R"({"tower":{"Stage":{"Index":2,"Seen":[1]}}})",
     R"({"tower":{"Stage":{"Index":3,"Seen":[1,2]}}})",
     {"tower.Stage.Index=2->3", "tower.Stage.Seen+=2"}},
    {"a record saved for the first time",
     "{}",
     "{}",
     R"({"tower":{}})",
     R"({"tower":{"CurrentTower":1,"ShowedNotify":false,"Name":"a"}})",
     {"tower.CurrentTower=0->1", "tower.Name=\"\"->a"}},
    {"strings with spaces are quoted, numbers as written",
     R"({"name":"Ki Master","rate":1.5})",
     R"({"name":"Rendo","rate":2.25})",
     "{}",
     "{}",
     {"name=\"Ki Master\"->Rendo", "rate=1.5->2.25"}},
    {"a value changing kind", R"({"x":null})", R"({"x":[1]})", "{}", "{}", {"x=null->[1]"}},
};

TEST(ProgressDiffTest, TokensForEachKindOfChange) {
    for (const DiffCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgressDiff(Snapshot(c.progressBefore, c.recordsBefore), Snapshot(c.progressAfter, c.recordsAfter)),
                  c.tokens);
    }
}

TEST(ProgressDiffTest, LineListsTheTokensOrSaysNone) {
    EXPECT_EQ(FormatProgressLine({}), "progress: none");
    EXPECT_EQ(FormatProgressLine({"vire=120->270", "tower.CurrentTower=3->4"}),
              "progress: vire=120->270 tower.CurrentTower=3->4");
    // A snapshot that is not a document at all changes nothing rather than failing.
    EXPECT_TRUE(ProgressDiff(Json(), Json::array()).empty());
}

// A record whose saved text the test sets directly, so the diff can be tried without a real game
// mode behind it. It registers nowhere; the test passes it in through a dictionary of plain
// pointers, so it must outlive that dictionary's use.
class TextRecord : public ISaveData {
public:
    explicit TextRecord(std::string text) : text_(std::move(text)) {}
    std::string GetData() override { return text_; }
    void SetData(const std::string& data) override { text_ = data; }
    void RegisterSaveData() override {}

private:
    std::string text_;
};

TEST(ProgressDiffTest, SnapshotsOfLiveRecordsDiffByJsonNamesInRegistrationOrder) {
    GameSaveData progress;
    TextRecord tower(R"({"CurrentTower":3,"ShowedNotify":false})");
    TextRecord gifts(R"({"Codes":["A"]})");
    TextRecord unsaved("");
    // Alphabetical order would put gift_code before tower. The expected tokens list tower first,
    // so sorting the names anywhere on the way would fail the test.
    const SaveGameDictionary records = {{"tower", &tower}, {"gift_code", &gifts}, {"noel_gift", &unsaved}};
    const Json before = ProgressSnapshot(progress, records);
    // A record with empty text appears as an empty object instead of being left out or failing to
    // parse. It stays empty on both sides and so adds no token.
    EXPECT_EQ(before["records"]["noel_gift"], Json::object());

    progress.vire = 270;
    progress.playedDay = 2;
    // Indexing creates the entry, which the first snapshot did not have, so its count is reported
    // as 0->2. Its claimed flag is still false and gives no token.
    progress.dailyTask[4].number = 2;
    progress.gameDifficult = GameDifficult::HARD;
    // Taken now because the parse below writes straight into lastLogin, and the expected token
    // needs the earlier text.
    const std::string oldLogin = progress.lastLogin.ToIso();
    ASSERT_TRUE(DateTime::ParseIso("2027-03-04T05:06:07", progress.lastLogin));
    tower.SetData(R"({"CurrentTower":4,"ShowedNotify":false})");
    gifts.SetData(R"({"Codes":["A","B"]})");

    const std::vector<std::string> want = {"vire=0->270",
                                           "playedDay=0->2",
                                           "playedDay_=0->2",  // the record stores it twice
                                           "dt.4.n=0->2",
                                           "gameDifficult=" +
                                               std::to_string(static_cast<int32_t>(GameDifficult::EASY)) + "->" +
                                               std::to_string(static_cast<int32_t>(GameDifficult::HARD)),
                                           "lastLogin=" + oldLogin + "->" + progress.lastLogin.ToIso(),
                                           "tower.CurrentTower=3->4",
                                           "gift_code.Codes+=B"};
    EXPECT_EQ(ProgressDiff(before, ProgressSnapshot(progress, records)), want);
}

}  // namespace
