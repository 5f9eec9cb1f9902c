/*
 * Checks how the data folder is chosen and created, with and without an override. A successful
 * Resolve gives an absolute path to a folder that exists, and a failure gives an empty result and
 * one log line.
 */
#include "engine/platform/DataDir.h"

#include "engine/core/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace kestrix::engine {
namespace {

namespace fs = std::filesystem;

TEST(DataDirTest, DefaultIsTheUsersSdlFolderAndExists) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Stops here if the variable is unset, since a path cannot be built from a null pointer.
    ASSERT_NE(xdg, nullptr);
    const auto dir = DataDir::Resolve();
    ASSERT_TRUE(dir.has_value());
    EXPECT_EQ(*dir, fs::path(xdg) / "Tavro" / "Kestrix");
    EXPECT_TRUE(fs::is_directory(*dir));
}

TEST(DataDirTest, OverrideIsCreatedWithItsParents) {
    test::TempDir temp;
    const fs::path wanted = temp.Path() / "a" / "b" / "data";
    const auto dir = DataDir::Resolve(wanted);
    ASSERT_TRUE(dir.has_value());
    EXPECT_EQ(*dir, wanted);
    EXPECT_TRUE(fs::is_directory(wanted));
    // Asking again for a folder that now exists is fine.
    EXPECT_EQ(DataDir::Resolve(wanted), wanted);
}

TEST(DataDirTest, RelativeOverrideBecomesAbsolute) {
    test::TempDir temp;
    const fs::path before = fs::current_path();
    fs::current_path(temp.Path());
    const auto dir = DataDir::Resolve(fs::path("rel/data/"));
    // The working folder belongs to the whole process, so it is put back before an assertion can
    // leave the test. The expected path has no trailing slash, although the override had one.
    fs::current_path(before);
    ASSERT_TRUE(dir.has_value());
    EXPECT_TRUE(dir->is_absolute());
    EXPECT_EQ(*dir, temp.Path() / "rel" / "data");
    EXPECT_TRUE(fs::is_directory(temp.Path() / "rel" / "data"));
}

TEST(DataDirTest, OverrideThatCannotBeAFolderFailsWithOneLine) {
    test::TempDir temp;
    const fs::path file = temp.Path() / "taken";
    std::ofstream(file) << "x";
    struct Case {
        const char* name;
        fs::path path;
    };
    // A regular file blocks the path as its last part and as a parent.
    const Case cases[] = {{"a file", file}, {"under a file", file / "data"}, {"empty", fs::path()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(DataDir::Resolve(c.path).has_value());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("Data dir"), std::string::npos);
    }
}

}  // namespace
}  // namespace kestrix::engine
