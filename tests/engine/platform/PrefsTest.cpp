/*
 * Checks a typed key-value store kept in one JSON file. The constructor loads the file and clears
 * temporaries of dead writers; sets and deletions stay in memory until Save replaces the file
 * through a temporary. Tests therefore open a second instance on the same folder to see what
 * really reached the disk. Files with bad content are moved aside and the store starts empty and
 * writable, while a file that cannot be read stays in place and blocks saving. A log capture
 * opened before the constructor or Save counts the lines each one produces.
 */
#include "engine/platform/Prefs.h"

#include "engine/core/Log.h"
#include "support/HostileFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kestrix::engine {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> FileNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted to make comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

class PrefsTest : public ::testing::Test {
protected:
    // The fail point is static and shared by all instances. Clearing it here keeps a failed
    // assertion from leaving it set for the next test.
    void TearDown() override { Prefs::SetFailPointForTests(Prefs::FailPoint::None); }
    test::TempDir dir_;
};

TEST_F(PrefsTest, MissingFileIsAnEmptyStoreWithoutLogging) {
    LogCapture log;
    Prefs prefs(dir_.Path());
    EXPECT_FALSE(prefs.HasKey("SoundOn"));
    EXPECT_EQ(prefs.GetInt("SoundOn", 1), 1);
    EXPECT_TRUE(log.Lines().empty());
    // Neither opening the store nor reading from it creates the file.
    EXPECT_FALSE(fs::exists(prefs.FilePath()));
}

TEST_F(PrefsTest, TypedValuesSurviveAFreshInstance) {
    // The value is itself JSON with escaped quotes and a non-ASCII letter, so it has to be escaped
    // when stored and come back unchanged.
    const std::string record = R"({"zeni":120,"name":"Héro \"1\"","list":[1,2]})";
    {
        Prefs prefs(dir_.Path());
        prefs.SetInt("SoundOn", 0);
        prefs.SetInt("min", std::numeric_limits<int>::min());
        prefs.SetInt("max", std::numeric_limits<int>::max());
        prefs.SetFloat("volume", 0.1f);
        prefs.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        prefs.SetFloat("big", -std::numeric_limits<float>::max());
        // JSON numbers have no NaN or infinity, so these two need a form of their own in the file.
        prefs.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        prefs.SetFloat("inf", std::numeric_limits<float>::infinity());
        prefs.SetString("SAVE_GAME_DATA", record);
        prefs.SetString("empty", "");
        ASSERT_TRUE(prefs.Save());
    }
    Prefs again(dir_.Path());
    EXPECT_EQ(again.GetInt("SoundOn", 1), 0);
    EXPECT_EQ(again.GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(again.GetInt("max"), std::numeric_limits<int>::max());
    // The comparison is exact: the text written for a float must lead back to the same float, down
    // to the smallest denormal.
    EXPECT_EQ(again.GetFloat("volume"), 0.1f);
    EXPECT_EQ(again.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(again.GetFloat("big"), -std::numeric_limits<float>::max());
    // NaN is not equal to itself, so an equality check could not pass.
    EXPECT_TRUE(std::isnan(again.GetFloat("nan")));
    EXPECT_EQ(again.GetFloat("inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(again.GetString("SAVE_GAME_DATA"), record);
    EXPECT_TRUE(again.HasKey("empty"));
    // A stored empty string is a value. Getting "x" here would mean that the key was taken as
    // missing.
    EXPECT_EQ(again.GetString("empty", "x"), "");
}

TEST_F(PrefsTest, ReadingAsAnotherTypeGivesTheDefault) {
    Prefs prefs(dir_.Path());
    prefs.SetInt("i", 3);
    prefs.SetFloat("f", 2.5f);
    prefs.SetString("s", "7");
    // Types are not converted: the integer 3 is not read as 3.0, nor the text "7" as 7.
    EXPECT_EQ(prefs.GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(prefs.GetString("i", "d"), "d");
    EXPECT_EQ(prefs.GetInt("f", -1), -1);
    EXPECT_EQ(prefs.GetInt("s", -1), -1);
    prefs.SetFloat("i", 1.5f);  // a set replaces the type as well
    EXPECT_EQ(prefs.GetFloat("i"), 1.5f);
    EXPECT_EQ(prefs.GetInt("i", -1), -1);
}

TEST_F(PrefsTest, DeletionsAreSaved) {
    {
        Prefs prefs(dir_.Path());
        prefs.SetInt("a", 1);
        prefs.SetInt("b", 2);
        ASSERT_TRUE(prefs.Save());
        prefs.DeleteKey("a");
        // Deleting a key that is not there does nothing and must not spoil the next save.
        prefs.DeleteKey("not-there");
        EXPECT_FALSE(prefs.HasKey("a"));
        ASSERT_TRUE(prefs.Save());
    }
    {
        Prefs prefs(dir_.Path());
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_EQ(prefs.GetInt("b"), 2);
        prefs.DeleteAll();
        EXPECT_FALSE(prefs.HasKey("b"));
        ASSERT_TRUE(prefs.Save());
    }
    // The third instance shows that the emptied store was written too, and that the old file did
    // not survive DeleteAll.
    Prefs prefs(dir_.Path());
    EXPECT_FALSE(prefs.HasKey("b"));
}

TEST_F(PrefsTest, InterruptedSaveLeavesTheOldValue) {
    // One point stops halfway through the temporary file, the other after it is written but before
    // it takes the real name. In both cases the real file has not been touched yet.
    for (auto point : {Prefs::FailPoint::MidTempWrite, Prefs::FailPoint::BeforeRename}) {
        SCOPED_TRACE(static_cast<int>(point));
        test::TempDir dir;
        {
            Prefs prefs(dir.Path());
            // Old and new values differ in letter and length, 5000 against 9000, so a partial or
            // mixed file would show.
            prefs.SetString("SAVE_GAME_DATA", std::string(5000, 'o'));
            ASSERT_TRUE(prefs.Save());
        }
        const std::string before = ReadText(dir.Path() / Prefs::kFileName);
        {
            Prefs prefs(dir.Path());
            prefs.SetString("SAVE_GAME_DATA", std::string(9000, 'n'));
            // Set after the first save has succeeded, so that it hits just the second one.
            Prefs::SetFailPointForTests(point);
            LogCapture log;
            EXPECT_FALSE(prefs.Save());
            EXPECT_EQ(log.Lines().size(), 1u);
            Prefs::SetFailPointForTests(Prefs::FailPoint::None);
        }
        EXPECT_EQ(ReadText(dir.Path() / Prefs::kFileName), before);
        // The crash left its temporary file behind; the next run must not mind.
        EXPECT_EQ(FileNames(dir.Path()).size(), 2u);
        LogCapture log;
        Prefs reopened(dir.Path());
        EXPECT_EQ(reopened.GetString("SAVE_GAME_DATA"), std::string(5000, 'o'));
        reopened.SetString("SAVE_GAME_DATA", "after");
        ASSERT_TRUE(reopened.Save());
        // The capture covers opening, setting and saving, so the leftover must not cause a log
        // line in any of them.
        EXPECT_TRUE(log.Lines().empty());
        Prefs last(dir.Path());
        EXPECT_EQ(last.GetString("SAVE_GAME_DATA"), "after");
    }
}

TEST_F(PrefsTest, CompletedSaveHoldsTheNewValueAndNoTempFile) {
    {
        Prefs prefs(dir_.Path());
        prefs.SetInt("MusicOn", 1);
        ASSERT_TRUE(prefs.Save());
        prefs.SetInt("MusicOn", 0);
        ASSERT_TRUE(prefs.Save());
    }
    // Two saves in a row leave exactly one file, so each temporary was renamed and not copied.
    EXPECT_EQ(FileNames(dir_.Path()), std::vector<std::string>{Prefs::kFileName});
    Prefs prefs(dir_.Path());
    EXPECT_EQ(prefs.GetInt("MusicOn", 1), 0);
}

TEST_F(PrefsTest, TempFileOfADeadWriterIsCleanedUp) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    int status = 0;
    // Reaping the child makes its pid count as dead; a zombie would still look like a running
    // process.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A leftover from a process that died mid-save, and one from this process.
    const fs::path dead = dir_.Path() / ("prefs.json.tmp-" + std::to_string(child) + "-abcdef");
    const fs::path live = dir_.Path() / ("prefs.json.tmp-" + std::to_string(getpid()) + "-abcdef");
    WriteText(dead, "{\"half");
    WriteText(live, "{\"half");

    // The constructor does the sweep, without waiting for a save.
    Prefs prefs(dir_.Path());
    EXPECT_FALSE(fs::exists(dead));
    // The name carries this process's pid, so the file could belong to a write still in progress
    // and has to stay.
    EXPECT_TRUE(fs::exists(live));
    EXPECT_FALSE(prefs.HasKey("half"));
}

TEST_F(PrefsTest, UnreadableFileIsMovedAsideLoggedOnceAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::string content;
    };
    // An entry is an object with a type tag "t" and a value "v", and one bad entry condemns the
    // whole file. 4294967296 is 2 to the power of 32: cut down to 32 bits it would quietly become
    // 0, so the range must be checked before narrowing.
    const Case cases[] = {
        {"truncated", R"({"SoundOn": {"t":"i","v":1}, "Mus)"},
        {"empty file", ""},
        {"not an object", R"([1,2,3])"},
        {"untyped entry", R"({"SoundOn": 1})"},
        {"unknown type tag", R"({"SoundOn": {"t":"x","v":1}})"},
        {"int tag with text", R"({"SoundOn": {"t":"i","v":"1"}})"},
        {"int tag out of range", R"({"SoundOn": {"t":"i","v":4294967296}})"},
        {"int tag with fraction", R"({"SoundOn": {"t":"i","v":1.5}})"},
        {"string tag with number", R"({"SAVE_GAME_DATA": {"t":"s","v":12}})"},
        {"float tag with bool", R"({"volume": {"t":"f","v":true}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir.Path() / Prefs::kFileName;
        WriteText(file, c.content);
        LogCapture log;
        Prefs prefs(dir.Path());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("moved aside to prefs.json.corrupt-1"), std::string::npos) << log.Lines()[0];
        EXPECT_FALSE(prefs.HasKey("SoundOn"));
        EXPECT_FALSE(fs::exists(file));
        // The bytes are kept unchanged under the new name, so the player's data can still be
        // looked at or recovered.
        EXPECT_EQ(ReadText(dir.Path() / "prefs.json.corrupt-1"), c.content);
    }
}

TEST_F(PrefsTest, SecondCorruptionGetsTheNextFreeName) {
    const fs::path file = dir_.Path() / Prefs::kFileName;
    WriteText(file, "first");
    { Prefs prefs(dir_.Path()); }
    // The first instance has moved "first" aside, so the usual name is free again and this makes a
    // new file.
    WriteText(file, "second");
    LogCapture log;
    Prefs prefs(dir_.Path());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(ReadText(dir_.Path() / "prefs.json.corrupt-1"), "first");
    EXPECT_EQ(ReadText(dir_.Path() / "prefs.json.corrupt-2"), "second");
    prefs.SetInt("a", 1);
    ASSERT_TRUE(prefs.Save());
    // Once the bad file is out of the way, saving works as in a new folder.
    EXPECT_EQ(Prefs(dir_.Path()).GetInt("a"), 1);
}

TEST_F(PrefsTest, SaveIntoAMissingFolderFailsWithOneLine) {
    const fs::path gone = dir_.Path() / "gone";
    fs::create_directories(gone);
    Prefs prefs(gone);
    // The folder goes after the store was opened, so it is Save that meets the error. Save does
    // not create the folder again, and reports the failure in one line.
    fs::remove_all(gone);
    prefs.SetInt("a", 1);
    LogCapture log;
    EXPECT_FALSE(prefs.Save());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("save failed"), std::string::npos) << log.Lines()[0];
}

TEST_F(PrefsTest, AFileThatCannotBeReadIsLeftAsItIsAndNeverSavedOver) {
    for (const test::HostileCase& c : test::HostileCases()) {
        // Oversize is judged as bad content and moved aside, which the next test covers.
        if (!test::HostileCaseApplies(c.kind) || c.kind == test::Hostile::Oversize) continue;
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir.Path() / Prefs::kFileName;
        ASSERT_TRUE(test::MakeHostile(file, c.kind));
        const std::string before = test::DescribeEntry(file);
        LogCapture log;
        Prefs prefs(dir.Path());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(file.string()), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(c.says), std::string::npos) << log.Lines()[0];
        EXPECT_EQ(log.Lines()[0].find("moved aside"), std::string::npos) << log.Lines()[0];
        // The game runs on defaults; saving would replace what is there, so it refuses.
        EXPECT_EQ(prefs.GetInt("SoundOn", 1), 1);
        // A changed value gives Save something to write, so its refusal comes from the failed
        // load.
        prefs.SetInt("SoundOn", 0);
        EXPECT_FALSE(prefs.Save());
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_NE(log.Lines()[1].find("not saved"), std::string::npos) << log.Lines()[1];
        EXPECT_EQ(test::DescribeEntry(file), before);
        // Just the original entry is there: no temporary, and no copy moved aside.
        EXPECT_EQ(FileNames(dir.Path()).size(), 1u);
        if (c.kind == test::Hostile::NoPermission) fs::permissions(file, fs::perms::owner_all);
    }
}

TEST_F(PrefsTest, OversizeAndTooDeepFilesAreContentFaultsAndMovedAside) {
    struct Case {
        const char* name;
        // A function makes each file, because the 100 MiB one is not written from a string in
        // memory.
        std::function<bool(const fs::path&)> make;
        const char* says;
    };
    const Case cases[] = {
        {"100 MiB", [](const fs::path& f) { return test::MakeHostile(f, test::Hostile::Oversize); }, "larger than"},
        {"nested 5000 deep",
         [](const fs::path& f) {
             // The value also has the wrong type for its tag, but the expected message is about
             // depth, so nesting is checked before the entries are.
             WriteText(f, "{\"SAVE_GAME_DATA\": {\"t\":\"s\",\"v\":" + test::NestedArrays(5000) + "}}");
             return true;
         },
         "nested deeper than"},
        {"huge key",
         [](const fs::path& f) {
             // The bare 1 has no type tag, which makes the entry invalid and brings its 100000
             // character key into the message.
             WriteText(f, "{\"" + std::string(100000, 'k') + "\": 1}");
             return true;
         },
         "entry 'kkkk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir.Path() / Prefs::kFileName;
        ASSERT_TRUE(c.make(file));
        const std::string before = test::DescribeEntry(file);
        LogCapture log;
        Prefs prefs(dir.Path());
        ASSERT_EQ(log.Lines().size(), 1u);
        // Failure output is cut to 300 characters, so a line that did hold the whole key would not
        // flood the test log.
        EXPECT_NE(log.Lines()[0].find(c.says), std::string::npos) << log.Lines()[0].substr(0, 300);
        EXPECT_NE(log.Lines()[0].find("moved aside to prefs.json.corrupt-1"), std::string::npos);
        EXPECT_LT(log.Lines()[0].size(), 600u);  // a huge key is cut, not logged whole
        EXPECT_EQ(test::DescribeEntry(dir.Path() / "prefs.json.corrupt-1"), before);
        // Unlike a file that could not be read, one that was moved aside does not block saving.
        prefs.SetInt("a", 1);
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(Prefs(dir.Path()).GetInt("a"), 1);
    }
}

}  // namespace
}  // namespace kestrix::engine
