/*
 * Checks reading files that something else may have written, and writing files so that a failure
 * keeps the old content. ReadOutsideFile holds a file to a size cap and reports a one-line reason,
 * and JsonDepthWithin limits nesting. The AtomicFolderTest cases cover the writing side: a check
 * of the folder beforehand, the write through a temporary file, the sweep of temporaries left by
 * dead processes, and moving a file aside under a free name. Several tests change permissions or
 * process limits and must put them back.
 */
#include "engine/platform/OutsideFile.h"

#include "engine/platform/AtomicFile.h"
#include "support/HostileFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrix::engine {
namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The first field is the word that starts error messages, the second the cap in bytes. A small cap
// makes the limits cheap to test.
constexpr OutsideFileKind kTiny{"probe", 64};

TEST(OutsideFileTest, ReadsARegularFileWithinItsCap) {
    test::TempDir dir;
    // Exactly 64 bytes still fits, so the cap is inclusive.
    const std::string exact(64, 'x');
    WriteText(dir.Path() / "exact", exact);
    std::string text, error;
    EXPECT_EQ(ReadOutsideFile(dir.Path() / "exact", kTiny, text, error), ReadResult::Ok) << error;
    EXPECT_EQ(text, exact);
    EXPECT_EQ(ReadOutsideFile(dir.Path() / "none", kTiny, text, error), ReadResult::Missing);
    // A missing parent folder also counts as a missing file, not as a failure.
    EXPECT_EQ(ReadOutsideFile(dir.Path() / "none" / "deeper", kTiny, text, error), ReadResult::Missing);
}

TEST(OutsideFileTest, EverythingButAReadableFileIsRefusedWithoutReadingOrBlocking) {
    for (const test::HostileCase& c : test::HostileCases()) {
        if (!test::HostileCaseApplies(c.kind)) continue;
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir.Path() / "entry";
        ASSERT_TRUE(test::MakeHostile(file, c.kind));
        // The old text must be cleared on refusal, so that a caller cannot take it for the file's
        // content.
        std::string text = "stale", error;
        const ReadResult want = c.kind == test::Hostile::Oversize ? ReadResult::TooLarge : ReadResult::Failed;
        EXPECT_EQ(ReadOutsideFile(file, kTiny, text, error), want);
        EXPECT_TRUE(text.empty());
        // One line: the kind, the file, and why.
        EXPECT_EQ(error.rfind("probe " + file.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        // The check without reading must reach the same verdict as the read.
        EXPECT_EQ(CheckOutsideFile(file, kTiny, error), want);
    }
}

TEST(OutsideFileTest, AFileThatLiesAboutItsSizeIsHeldToTheCapWhileRead) {
    // /proc files say they are empty and then give pages of text.
    struct stat st {};
    // These two assertions establish the premise: a reported size of 0 passes any check against
    // the cap, so the refusal below has to come from counting bytes during the read.
    ASSERT_EQ(::stat("/proc/self/maps", &st), 0);
    ASSERT_EQ(st.st_size, 0);
    std::string text, error;
    EXPECT_EQ(ReadOutsideFile("/proc/self/maps", kTiny, text, error), ReadResult::TooLarge);
    EXPECT_TRUE(text.empty());
    EXPECT_NE(error.find("larger than 64 bytes"), std::string::npos) << error;
}

TEST(OutsideFileTest, JsonDepthIsCountedOutsideStringsOnly) {
    struct Case {
        const char* name;
        std::string text;
        bool within;
    };
    // The limit is 64. Objects and arrays share one count, so 40 of each make 80 and fail, though
    // neither kind alone would. The array around the string adds a level to the 100 after it.
    // Leading closers leave the count at zero, and the 64 levels that follow then reach the limit
    // exactly.
    const Case cases[] = {
        {"flat", R"({"a": [1, 2, {"b": null}]})", true},
        {"exactly the limit", test::NestedArrays(kMaxJsonDepth), true},
        {"one past the limit", test::NestedArrays(kMaxJsonDepth + 1), false},
        {"mixed objects and arrays", std::string(40, '[') + std::string(40, '{'), false},
        {"brackets in a string", "[\"" + std::string(500, '[') + "\"]", true},
        {"escaped quote keeps the string open", "[\"\\\"" + std::string(500, '{') + "\"]", true},
        {"deep after a string", "[\"x\"," + test::NestedArrays(100) + "]", false},
        {"closers never go below zero", "]]]]]]" + test::NestedArrays(kMaxJsonDepth), true},
        {"5000 levels", test::NestedArrays(5000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(JsonDepthWithin(c.text, error), c.within) << error;
        if (!c.within) {
            EXPECT_NE(error.find("nested deeper than 64 levels"), std::string::npos) << error;
        }
    }
}

TEST(OutsideFileTest, ForLogCutsLongTextAndHidesControlBytes) {
    EXPECT_EQ(ForLog("short"), "short");
    // The limit of 10 applies to the text kept, and the three dots come on top.
    EXPECT_EQ(ForLog(std::string(1000, 'a'), 10), "aaaaaaaaaa...");
    // Six bytes give six characters: newline, NUL and DEL each become one question mark.
    EXPECT_EQ(ForLog(std::string("a\nb\0c\x7f", 6)), "a?b?c?");
}

class AtomicFolderTest : public ::testing::Test {
protected:
    test::TempDir dir_;
};

TEST_F(AtomicFolderTest, AFolderThatCannotTakeTheFileIsReportedBeforehand) {
    WriteText(dir_.Path() / "plain", "x");
    fs::create_directories(dir_.Path() / "locked");
    // The folder can be listed and entered, but no file can be created in it.
    fs::permissions(dir_.Path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* name;
        fs::path file;
        const char* says;
    };
    const Case cases[] = {
        {"missing folder", dir_.Path() / "gone" / "x.replay", "No such file or directory"},
        {"a file as folder", dir_.Path() / "plain" / "x.replay", "is not a folder"},
        {"read-only folder", dir_.Path() / "locked" / "x.replay", "Permission denied"},
    };
    for (const Case& c : cases) {
        if (std::string(c.name) == "read-only folder" && ::geteuid() == 0) continue;  // root writes anywhere
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(CheckWritableFolder(c.file, error));
        EXPECT_NE(error.find(c.file.parent_path().string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    EXPECT_TRUE(CheckWritableFolder(dir_.Path() / "fine.replay", error)) << error;
    // A bare name has an empty parent path, which must be taken as the current folder.
    EXPECT_TRUE(CheckWritableFolder("relative-name.replay", error)) << error;
    fs::permissions(dir_.Path() / "locked", fs::perms::owner_all);
    // The probe leaves nothing behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 2);
}

// A file-size limit stands in for a full disk: writes past it fail with EFBIG.
class FileSizeLimit {
public:
    // By default SIGXFSZ ends the process, so it is ignored and the write reports an error
    // instead. Lowering just the soft limit lets the destructor raise it again without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the signal handler, so no write can meet the low limit with the
    // old handler in place. Both settings belong to the whole process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(AtomicFolderTest, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
    const fs::path file = dir_.Path() / "shot.png";
    WriteText(file, "old picture");
    std::string error;
    {
        // The inner scope lifts the limit before the file is read back and the folder is counted.
        FileSizeLimit full(1024);
        // Creating a file is still possible under the limit, so the check must also try to write
        // more than 1024 bytes to notice.
        EXPECT_FALSE(CheckWritableFolder(file, error));
        EXPECT_NE(error.find("cannot write in folder"), std::string::npos) << error;
        EXPECT_FALSE(WriteFileAtomically(file, std::string(100000, 'p'), error));
        EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    }
    std::ifstream in(file);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "old picture");
    // Just the old picture is left, so the failed write has removed its temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 1);
}

// Gives the pid of a process that has ended. Waiting for the child matters, because until then it
// stays in the process table as a zombie. The child leaves through _exit so that it does not run
// the test program's exit handlers.
pid_t DeadPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

TEST_F(AtomicFolderTest, OnlyOurOwnStaleTemporariesAreSwept) {
    const std::string dead = std::to_string(DeadPid());
    const std::string self = std::to_string(getpid());
    struct Case {
        std::string name;
        bool old;  // last written two hours ago
        bool swept;
    };
    // A temporary is a name, ".tmp-", a pid, a dash and six characters. It is swept if that
    // process is dead, or if the file is old even though the pid is alive. Age alone is not
    // enough: "plain.txt" and the name without the dash are old and stay.
    const Case cases[] = {
        {"fight.replay.tmp-" + dead + "-a1B2c3", false, true},  // killed mid-write
        {"prefs.json.tmp-" + self + "-a1B2c3", false, false},   // this process, maybe mid-write
        {"prefs.json.tmp-" + self + "-z9Y8x7", true, true},     // no write takes two hours
        {"notes.tmp-" + dead + "-abcde", false, false},         // five letters: not mkstemp's
        {"notes.tmp-" + dead + "-abcdef.txt", false, false},    // something after the unique part
        {"notes.tmp-x" + dead + "-abcdef", false, false},       // not a pid
        {".tmp-" + dead + "-abcdef", false, false},             // no name before it
        {"notes.tmp" + dead + "-abcdef", true, false},          // no dash after tmp
        {"plain.txt", true, false},
    };
    for (const Case& c : cases) {
        WriteText(dir_.Path() / c.name, "half");
        if (c.old) {
            const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
            fs::last_write_time(dir_.Path() / c.name, twoHoursAgo);
        }
    }
    // A folder and a link with our pattern are not files we wrote.
    fs::create_directories(dir_.Path() / ("dir.tmp-" + dead + "-abcdef"));
    // The link points to an existing file, so a check that followed it would see a regular file.
    fs::create_symlink("plain.txt", dir_.Path() / ("link.tmp-" + dead + "-abcdef"));

    std::string error;
    // Writing one file sweeps the folder, whatever names the leftovers were made for.
    ASSERT_TRUE(WriteFileAtomically(dir_.Path() / "other.file", "new", error)) << error;
    for (const Case& c : cases) EXPECT_EQ(fs::exists(dir_.Path() / c.name), !c.swept) << c.name;
    EXPECT_TRUE(fs::is_directory(dir_.Path() / ("dir.tmp-" + dead + "-abcdef")));
    EXPECT_TRUE(fs::is_symlink(dir_.Path() / ("link.tmp-" + dead + "-abcdef")));
}

TEST_F(AtomicFolderTest, MovingAsideNeverReplacesAnEarlierCopy) {
    const fs::path file = dir_.Path() / "device_id";
    WriteText(dir_.Path() / "device_id.corrupt-1", "first");
    // This link leads nowhere, and a plain existence test follows links and would call the name
    // free. It still counts as taken, so the moved file gets number 3.
    fs::create_symlink("nowhere", dir_.Path() / "device_id.corrupt-2");
    WriteText(file, "third");
    std::string error;
    const auto moved = MoveFileAside(file, "corrupt", error);
    ASSERT_TRUE(moved) << error;
    EXPECT_EQ(moved->filename(), "device_id.corrupt-3");
    EXPECT_FALSE(fs::exists(file));
    std::ifstream in(*moved);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "third");
}

}  // namespace
}  // namespace kestrix::engine
