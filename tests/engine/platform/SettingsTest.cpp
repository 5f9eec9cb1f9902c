/*
 * Checks how settings are put together from built-in defaults, a JSON file and environment
 * variables, with the environment winning over the file and the file over the defaults. Tests
 * write a file or set variables, construct Settings, then compare lookups and captured log lines.
 * A LogCapture has to exist before Settings is constructed, since problems with the file are
 * reported during construction. Bad input must leave the defaults usable, produce a single log
 * line and not alter what is on disk.
 */
#include "engine/platform/Settings.h"

#include "engine/core/Log.h"
#include "support/HostileFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <optional>
#include <tuple>
#include <vector>

namespace kestrix::engine {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the text is written out before
// Settings opens the file. Binary mode keeps the bytes exact for later comparison with ReadText.
void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const Settings::Values kDefaults{
    {"remote_config_url", "https://config.example/kestrix.json"},
    {"gift_code_url", "https://gift.example/code/"},
};

class SettingsTest : public ::testing::Test {
protected:
    // Environment variables belong to the whole process, so one left set would override values in
    // later tests. This also runs after a failed ASSERT; unsetting an absent name does no harm.
    void TearDown() override {
        unsetenv("KESTRIX_REMOTE_CONFIG_URL");
        unsetenv("KESTRIX_EXTRA");
    }
    // The file is not created here. A test that writes nothing exercises the missing-file path,
    // and dir_ is new for each test.
    fs::path File() const { return dir_.Path() / Settings::kFileName; }
    test::TempDir dir_;
};

TEST_F(SettingsTest, MissingFileGivesDefaults) {
    LogCapture log;
    Settings settings(File(), kDefaults);
    EXPECT_EQ(settings.Get("remote_config_url"), "https://config.example/kestrix.json");
    EXPECT_EQ(settings.Get("gift_code_url"), "https://gift.example/code/");
    EXPECT_FALSE(settings.Has("unknown"));
    EXPECT_EQ(settings.Get("unknown", "fallback"), "fallback");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SettingsTest, FileOverridesDefaultsAndEnvironmentOverridesBoth) {
    WriteText(File(), R"({"remote_config_url": "http://file/", "extra": "from-file"})");
    setenv("KESTRIX_REMOTE_CONFIG_URL", "http://env/", 1);
    // "extra" has no default, so this shows that the environment can also override a key that
    // comes from the file alone.
    setenv("KESTRIX_EXTRA", "from-env", 1);
    Settings settings(File(), kDefaults);
    EXPECT_EQ(settings.Get("remote_config_url"), "http://env/");
    EXPECT_EQ(settings.Get("extra"), "from-env");
    EXPECT_EQ(settings.Get("gift_code_url"), "https://gift.example/code/");

    unsetenv("KESTRIX_REMOTE_CONFIG_URL");
    // A new object is built once the variable is gone, so the check does not depend on when
    // Settings reads the environment.
    Settings fileOnly(File(), kDefaults);
    EXPECT_EQ(fileOnly.Get("remote_config_url"), "http://file/");
}

TEST_F(SettingsTest, EnvironmentOverridesWithoutAFile) {
    setenv("KESTRIX_REMOTE_CONFIG_URL", "", 1);
    Settings settings(File(), kDefaults);
    // The variable counts as set, so neither the default nor the fallback "x" is returned.
    EXPECT_EQ(settings.Get("remote_config_url", "x"), "");
}

TEST_F(SettingsTest, UnreadableFileLogsOnceGivesDefaultsAndIsKept) {
    // The first text is cut off in mid-object. The other two are valid JSON but not objects, so
    // they hold no keys to read.
    const char* contents[] = {"{\"remote_config_url\": ", "[\"a\"]", "42"};
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        WriteText(File(), content);
        LogCapture log;
        Settings settings(File(), kDefaults);
        EXPECT_EQ(settings.Get("remote_config_url"), "https://config.example/kestrix.json");
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(Settings::kFileName), std::string::npos) << log.Lines()[0];
        EXPECT_EQ(ReadText(File()), content);
    }
}

TEST_F(SettingsTest, NonStringValueKeepsItsDefaultWithOneLineNamingTheKeys) {
    // Wrong types spoil only their own keys: "extra" is still taken from the same file. Both bad
    // keys must share one log line.
    WriteText(File(), R"({"remote_config_url": 5, "gift_code_url": null, "extra": "ok"})");
    LogCapture log;
    Settings settings(File(), kDefaults);
    EXPECT_EQ(settings.Get("remote_config_url"), "https://config.example/kestrix.json");
    EXPECT_EQ(settings.Get("gift_code_url"), "https://gift.example/code/");
    EXPECT_EQ(settings.Get("extra"), "ok");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("'remote_config_url'"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("'gift_code_url'"), std::string::npos) << log.Lines()[0];
}

TEST_F(SettingsTest, AnythingButAReadableFileGivesTheDefaultsWithOneLineAndIsLeftAlone) {
    // An empty optional marks the deeply nested file, which is written as text instead of being
    // made by MakeHostile.
    std::vector<std::tuple<std::string, std::optional<test::Hostile>, std::string>> cases;  // name, entry, line
    for (const test::HostileCase& c : test::HostileCases()) {
        if (test::HostileCaseApplies(c.kind)) cases.emplace_back(c.name, c.kind, c.says);
    }
    cases.emplace_back("nested 5000 deep", std::nullopt, "nested deeper than 64");
    for (const auto& [name, kind, says] : cases) {
        SCOPED_TRACE(name);
        // A separate directory per case keeps one case's entry from getting in the way of the
        // next.
        test::TempDir dir;
        const fs::path file = dir.Path() / Settings::kFileName;
        if (kind) {
            ASSERT_TRUE(test::MakeHostile(file, *kind));
        } else {
            WriteText(file, "{\"remote_config_url\": " + test::NestedArrays(5000) + "}");
        }
        // Taken before Settings touches the path, so the comparison at the end shows whether
        // loading changed the entry.
        const std::string before = test::DescribeEntry(file);
        LogCapture log;
        Settings settings(file, kDefaults);
        EXPECT_EQ(settings.Get("remote_config_url"), "https://config.example/kestrix.json");
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(file.string()), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(says), std::string::npos) << log.Lines()[0];
        EXPECT_EQ(test::DescribeEntry(file), before);
    }
}

TEST_F(SettingsTest, LongMistypedKeysAreCutInTheLine) {
    std::string text = "{";
    // The 200 entries use only 26 different names, as the letter repeats after 'z'. One name alone
    // is 1000 characters, so a log line under 400 cannot quote even one in full.
    for (int i = 0; i < 200; ++i) text += "\"" + std::string(1000, static_cast<char>('a' + i % 26)) + "\": 1,";
    text += "\"gift_code_url\": []}";
    WriteText(File(), text);
    LogCapture log;
    Settings settings(File(), kDefaults);
    EXPECT_EQ(settings.Get("gift_code_url"), "https://gift.example/code/");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_LT(log.Lines()[0].size(), 400u);
}

TEST(SettingsNameTest, EnvironmentNames) {
    struct Case {
        const char* key;
        const char* env;
    };
    // Letters become upper case, and dots, dashes and spaces become underscores. No underscore is
    // added at a capital, so "adsAppKey" gives ADSAPPKEY. Keys that differ only in such
    // punctuation or in case can therefore share a variable.
    const Case cases[] = {{"gift_code_url", "KESTRIX_GIFT_CODE_URL"},
                          {"adsAppKey", "KESTRIX_ADSAPPKEY"},
                          {"a.b-c 1", "KESTRIX_A_B_C_1"}};
    for (const Case& c : cases) EXPECT_EQ(Settings::EnvironmentName(c.key), c.env);
}

}  // namespace
}  // namespace kestrix::engine
