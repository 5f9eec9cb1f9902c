/*
 * Checks how content is found and read: JSON documents through a shared cache, other files through
 * a list of extensions, and the content root through a fallback order. Resources is called through
 * static functions, so its root and cache outlive a test; the fixture sets a temporary root before
 * the test body and clears it afterwards. A typical test writes small files below that root, asks
 * for them by a path without extension, and compares the result and the captured log lines. Failed
 * loads are expected to give null plus one log line. The root search tests need no fixture, as
 * they pass the candidate folders as arguments.
 */
#include "engine/resources/Resources.h"

#include "engine/core/Log.h"
#include "support/HostileFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace kestrix::engine {
namespace {

namespace fs = std::filesystem;

// Parent folders are made first because an ofstream does not create them. The stream is a
// temporary, so it is flushed and closed before the function returns and the next load sees the
// whole text. An existing file is replaced, which the cache test relies on. Binary mode keeps line
// ends and zero bytes as given.
void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

class ResourcesTest : public ::testing::Test {
protected:
    // Setting a root also forgets cached documents, so tests that reuse a resource path do not see
    // each other's content.
    void SetUp() override { Resources::SetContentRoot(root_.Path()); }
    void TearDown() override {
        // Done here rather than at the end of the test that sets it: a failed ASSERT leaves the
        // test body early, but TearDown still runs.
        unsetenv("KESTRIX_CONTENT_DIR");
        // An empty path means "no explicit root", so no later test inherits the folder of this
        // one.
        Resources::SetContentRoot({});
    }
    // GoogleTest builds a new fixture object per test, so the folder is not shared between tests.
    test::TempDir root_;
};

TEST_F(ResourcesTest, LoadsJsonByResourcePath) {
    WriteText(root_.Path() / "CharacterInfo" / "hero_1.json", R"({"maxHP": 1000, "name": "Vell"})");
    LogCapture log;
    const Resources::Json doc = Resources::LoadJson("CharacterInfo/hero_1");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ((*doc)["maxHP"], 1000);
    EXPECT_EQ((*doc)["name"], "Vell");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResourcesTest, CacheHandsOutOneSharedCopyUntilCleared) {
    const fs::path file = root_.Path() / "DataTable" / "ConfigAI.json";
    WriteText(file, R"({"v": 1})");
    const Resources::Json first = Resources::LoadJson("DataTable/ConfigAI");
    WriteText(file, R"({"v": 2})");
    // Compares the handles, not the JSON. A load that had read the file again would return another
    // object and fail here, even if the text had been the same.
    EXPECT_EQ(Resources::LoadJson("DataTable/ConfigAI"), first);
    Resources::ClearCache();
    const Resources::Json reread = Resources::LoadJson("DataTable/ConfigAI");
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ((*reread)["v"], 2);
    EXPECT_EQ((*first)["v"], 1);  // a copy handed out earlier stays valid and unchanged
}

// Eight threads may all find the cache empty at once. Whichever of them parses the file, they must
// all end up holding the document that the cache keeps.
TEST_F(ResourcesTest, ThreadsLoadingTogetherShareTheSameDocument) {
    WriteText(root_.Path() / "Map" / "arena.json", R"({"width": 4000})");
    // Sized up front and never resized while the threads run, so each thread writes only its own
    // slot and needs no lock.
    std::vector<Resources::Json> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = Resources::LoadJson("Map/arena"); });
    }
    // Joining comes before reading the slots; it also makes the threads' writes visible here.
    for (auto& t : threads) t.join();
    for (const auto& doc : seen) {
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc, Resources::LoadJson("Map/arena"));
    }
}

TEST_F(ResourcesTest, MissingAssetLogsOneLineNamingThePath) {
    LogCapture log;
    EXPECT_EQ(Resources::LoadJson("CharacterInfo/nobody"), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("missing asset 'CharacterInfo/nobody'"), std::string::npos) << log.Lines()[0];
}

TEST_F(ResourcesTest, MalformedJsonLogsOneLineWithPathAndPosition) {
    WriteText(root_.Path() / "Map" / "broken.json", "{\n  \"width\": 4000,\n  \"height\": \n}\n");
    LogCapture log;
    EXPECT_EQ(Resources::LoadJson("Map/broken"), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& line = log.Lines()[0];
    EXPECT_NE(line.find("'Map/broken'"), std::string::npos) << line;
    EXPECT_NE(line.find("line 4"), std::string::npos) << line;
    EXPECT_NE(line.find("column"), std::string::npos) << line;
}

// Something exists at the asset's path but cannot be read as a file. The log has to give the
// actual reason, since "missing" would send the reader looking for the wrong problem.
TEST_F(ResourcesTest, AnAssetThatCannotBeReadSaysWhyNotMissing) {
    for (const test::HostileCase& c : test::HostileCases()) {
        // Kinds that do not apply where the test runs are skipped, not failed.
        if (!test::HostileCaseApplies(c.kind)) continue;
        SCOPED_TRACE(c.name);
        Resources::ClearCache();
        const fs::path file = root_.Path() / "Hostile" / (std::string(c.name) + ".json");
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(test::MakeHostile(file, c.kind));
        const std::string path = std::string("Hostile/") + c.name;
        LogCapture log;
        EXPECT_EQ(Resources::LoadJson(path), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        // The line carries both names: the resource path as the caller wrote it and the full file
        // path with its extension, so the entry on disk can be found directly.
        EXPECT_NE(log.Lines()[0].find("cannot read asset '" + path + "': asset " + file.string()), std::string::npos)
            << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(c.says), std::string::npos) << log.Lines()[0];
        EXPECT_EQ(log.Lines()[0].find("missing"), std::string::npos) << log.Lines()[0];
        // Another library opens sounds and pictures by name: they are checked the same way.
        EXPECT_FALSE(Resources::ResolveFile(path, {".json"}).has_value());
        // The same capture is still open, so this is the load's line plus one more from
        // ResolveFile.
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_NE(log.Lines()[1].find(c.says), std::string::npos) << log.Lines()[1];
    }
}

TEST_F(ResourcesTest, AReadableCandidateStillWinsOverAnUnreadableOne) {
    // A folder that has the name of the first candidate. It exists but is no readable file, so the
    // search has to go on to the .wav, and without logging, because the request succeeds in the
    // end.
    fs::create_directories(root_.Path() / "Sounds" / "odd.ogg" / "inside");
    WriteText(root_.Path() / "Sounds" / "odd.wav", "RIFF");
    LogCapture log;
    EXPECT_EQ(Resources::ResolveFile("Sounds/odd", {".ogg", ".wav"}), root_.Path() / "Sounds" / "odd.wav");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResourcesTest, DamagedContentIsOneLineNamingTheAsset) {
    // The text is a std::string because one case contains zero bytes; says is the fragment the log
    // line must contain.
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // The binary case passes its length, 10, explicitly: built from the literal alone, the string
    // would stop at the first zero byte. The open string holds 1 << 20 = 1048576 characters, so it
    // also shows whether the log repeats its input.
    const Case cases[] = {
        {"truncated", R"({"records": [{"id": 1, "na)", "parse error"},
        {"nested 5000 deep", "{\"bones\": " + test::NestedArrays(5000) + "}", "nested deeper than 64 levels"},
        {"binary bytes", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "parse error"},
        {"a string of a megabyte left open", "{\"name\": \"" + std::string(1 << 20, 'n'), "parse error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(root_.Path() / "Bad" / (std::string(c.name) + ".json"), c.text);
        LogCapture log;
        EXPECT_EQ(Resources::LoadJson(std::string("Bad/") + c.name), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(std::string("bad JSON in 'Bad/") + c.name + "'"), std::string::npos)
            << log.Lines()[0].substr(0, 300);
        EXPECT_NE(log.Lines()[0].find(c.says), std::string::npos) << log.Lines()[0].substr(0, 300);
        // Bounds the log line however large the document is; the megabyte case would break this if
        // the parser's message quoted the text it had read. The failure messages above are cut to
        // 300 characters for the same reason.
        EXPECT_LT(log.Lines()[0].size(), 600u);
    }
    // Content nests about ten deep; the limit leaves room.
    WriteText(root_.Path() / "Deep.json", "{\"a\": " + test::NestedArrays(60) + "}");
    EXPECT_NE(Resources::LoadJson("Deep"), nullptr);
}

TEST_F(ResourcesTest, PathsOutsideTheRootAreRefused) {
    // A real file is put beside the root, so a null result for "../outside" means refusal and not
    // just that nothing was there.
    WriteText(root_.Path().parent_path() / "outside.json", "{}");
    // The second path enters one folder and climbs two, reaching the same outside file, so looking
    // only at the start of a path is not enough. An absolute path and an empty one are refused as
    // well.
    const char* paths[] = {"../outside", "Map/../../outside", "/etc/passwd", ""};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_EQ(Resources::LoadJson(path), nullptr);
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_FALSE(Resources::Exists(path));
        EXPECT_FALSE(Resources::ResolveFile(path, {".json"}).has_value());
    }
    // The file lies beside root_, not in it, so it is removed by hand. The loop uses only
    // non-fatal checks, so this line is reached even when one fails.
    fs::remove(root_.Path().parent_path() / "outside.json");
}

TEST_F(ResourcesTest, ExistsListDirAndResolveFile) {
    WriteText(root_.Path() / "Sounds" / "Fighter" / "hit_3_2.wav", "RIFF");
    WriteText(root_.Path() / "Sounds" / "Fighter" / "hit_3_2.ogg", "OggS");
    WriteText(root_.Path() / "Sounds" / "Fighter" / "block.wav", "RIFF");
    WriteText(root_.Path() / "Sounds" / "Fighter" / ".gitkeep", "");
    WriteText(root_.Path() / "Sounds" / "Fighter" / "sub" / "deep.wav", "RIFF");
    WriteText(root_.Path() / "UI" / "MenuAvatar" / "hero_1.json", "{}");

    EXPECT_TRUE(Resources::Exists("UI/MenuAvatar/hero_1"));
    EXPECT_FALSE(Resources::Exists("UI/MenuAvatar/hero_2"));
    // Without an extension list only .json counts, so block.wav is not found until the next call
    // names .wav.
    EXPECT_FALSE(Resources::Exists("Sounds/Fighter/block"));
    EXPECT_TRUE(Resources::Exists("Sounds/Fighter/block", {".ogg", ".wav"}));

    // Five files are below the folder but two names come back: the .wav and .ogg of hit_3_2 merge
    // into one entry, the dot file is left out and the subfolder is not entered. Names keep the
    // folder prefix and drop the extension, so they can be passed back as resource paths.
    EXPECT_EQ(Resources::ListDir("Sounds/Fighter"),
              (std::vector<std::string>{"Sounds/Fighter/block", "Sounds/Fighter/hit_3_2"}));
    EXPECT_EQ(Resources::ListDir("UI/MenuAvatar"), std::vector<std::string>{"UI/MenuAvatar/hero_1"});
    EXPECT_TRUE(Resources::ListDir("No/Such/Folder").empty());

    // The first extension that exists wins, with or without its dot.
    EXPECT_EQ(Resources::ResolveFile("Sounds/Fighter/hit_3_2", {".ogg", ".wav"}),
              root_.Path() / "Sounds" / "Fighter" / "hit_3_2.ogg");
    // The list is reversed against the call before, which shows that its order decides and not the
    // order on disk.
    EXPECT_EQ(Resources::ResolveFile("Sounds/Fighter/hit_3_2", {"wav", "ogg"}),
              root_.Path() / "Sounds" / "Fighter" / "hit_3_2.wav");
    EXPECT_EQ(Resources::ResolveFile("Sounds/Fighter/block", {".ogg", ".wav"}),
              root_.Path() / "Sounds" / "Fighter" / "block.wav");

    LogCapture log;
    EXPECT_FALSE(Resources::ResolveFile("Sounds/Fighter/none", {".ogg", ".wav"}).has_value());
    // Two extensions were tried, yet the failure is reported once for the whole request.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("'Sounds/Fighter/none'"), std::string::npos) << log.Lines()[0];
}

// Both roots hold the same resource path with different content, so a cached document that
// survived the switch would show up as "first".
TEST_F(ResourcesTest, SetContentRootSwitchesRootsAndForgetsTheCache) {
    test::TempDir other;
    WriteText(root_.Path() / "Config" / "tower.json", R"({"from": "first"})");
    WriteText(other.Path() / "Config" / "tower.json", R"({"from": "second"})");
    ASSERT_NE(Resources::LoadJson("Config/tower"), nullptr);
    EXPECT_EQ((*Resources::LoadJson("Config/tower"))["from"], "first");
    Resources::SetContentRoot(other.Path());
    EXPECT_EQ(Resources::ContentRoot(), other.Path());
    ASSERT_NE(Resources::LoadJson("Config/tower"), nullptr);
    EXPECT_EQ((*Resources::LoadJson("Config/tower"))["from"], "second");
}

TEST_F(ResourcesTest, EnvironmentChoosesTheRootWhenNoneIsSet) {
    test::TempDir envRoot;
    WriteText(envRoot.Path() / "a.json", R"({"env": true})");
    setenv("KESTRIX_CONTENT_DIR", envRoot.Path().c_str(), 1);
    // Drops the root that SetUp chose; while that is set, the environment is not consulted.
    Resources::SetContentRoot({});
    EXPECT_EQ(Resources::ContentRoot(), envRoot.Path());
    ASSERT_NE(Resources::LoadJson("a"), nullptr);
    EXPECT_EQ((*Resources::LoadJson("a"))["env"], true);

    // An explicit root still beats the environment.
    Resources::SetContentRoot(root_.Path());
    EXPECT_EQ(Resources::ContentRoot(), root_.Path());
}

// Folders are created from the weakest candidate to the strongest, and the answer must move with
// them: compiled path, content beside the executable, shared install folder, then the environment
// value.
TEST(ResourcesRootTest, FallbackOrder) {
    test::TempDir temp;
    const fs::path compiled = temp.Path() / "src" / "content";
    const fs::path exeDir = temp.Path() / "install" / "bin";
    const fs::path besideExe = exeDir / "content";
    const fs::path shared = temp.Path() / "install" / "share" / "kestrix" / "content";

    fs::create_directories(exeDir);
    // Nothing exists: the compiled path is still the answer (and loads say what is missing).
    EXPECT_EQ(Resources::FindContentRoot("", compiled, exeDir), compiled);
    fs::create_directories(compiled);
    EXPECT_EQ(Resources::FindContentRoot("", compiled, exeDir), compiled);
    fs::create_directories(besideExe);
    EXPECT_EQ(Resources::FindContentRoot("", compiled, exeDir), besideExe);
    // An installed binary keeps to its own content even while the source tree it came from is still there.
    fs::create_directories(shared);
    EXPECT_EQ(Resources::FindContentRoot("", compiled, exeDir), shared);
    // The environment value is returned as given, although the test created no such folder.
    EXPECT_EQ(Resources::FindContentRoot("/from/env", compiled, exeDir), fs::path("/from/env"));
    // No executable path known (no /proc): only the compiled path is left.
    EXPECT_EQ(Resources::FindContentRoot("", compiled, {}), compiled);
}

// Install layouts other than bin/ + share/ (a distribution's games/ dir, an opt tree): the relative path the
// build computes from its install dirs is the one followed, and a plain file there is not taken for the root.
TEST(ResourcesRootTest, InstalledLayoutFollowsTheGivenRelativePath) {
    test::TempDir temp;
    const fs::path compiled = temp.Path() / "src" / "content";
    fs::create_directories(compiled);
    const fs::path exeDir = temp.Path() / "usr" / "games";
    const fs::path games = temp.Path() / "usr" / "share" / "games" / "kestrix" / "content";
    fs::create_directories(exeDir);
    fs::create_directories(games.parent_path());
    WriteText(games, "not a folder");
    // From usr/games, ".." leads to usr, and the rest gives usr/share/games/kestrix/content, the
    // same path as games. It is a plain file at this point, so the compiled path wins.
    EXPECT_EQ(Resources::FindContentRoot("", compiled, exeDir, "../share/games/kestrix/content"), compiled);
    // The file has to go first, since create_directories cannot make a folder where a file has
    // that name.
    fs::remove(games);
    fs::create_directories(games);
    EXPECT_EQ(Resources::FindContentRoot("", compiled, exeDir, "../share/games/kestrix/content"), games);
    // The default layout's folder is not there, so the default relative path falls back.
    EXPECT_EQ(Resources::FindContentRoot("", compiled, exeDir), compiled);
}

}  // namespace
}  // namespace kestrix::engine
