/*
 * Checks where a device's id comes from and that it stays out of the log. A usable machine id is
 * trimmed and keyed with HMAC-SHA256, and nothing is stored. Otherwise Get uses the id file in the
 * data folder, or generates an id and tries to store it there. A stored file that cannot be read
 * is left alone, while one with unusable content is moved aside and replaced. Repeated calls show
 * that an id stays the same once it is derived or stored.
 */
#include "engine/platform/DeviceId.h"
#include "engine/platform/Hmac.h"
#include "engine/platform/Settings.h"

#include "engine/core/Log.h"
#include "support/HostileFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kestrix::engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = DeviceId::kDefaultAppKey;

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// 128 bits are 16 bytes, written as 32 lower-case hex digits.
bool IsHex128(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

void ExpectNotLogged(const LogCapture& log, const std::string& id) {
    // An empty id would be found in any line, and with no lines logged the loop would check
    // nothing.
    ASSERT_FALSE(id.empty());
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(id), std::string::npos) << line;
}

// One folder plays the data folder and the other holds the machine id file, so these tests can
// control both sources.
class DeviceIdTest : public ::testing::Test {
protected:
    test::TempDir data_;
    test::TempDir etc_;
};

TEST_F(DeviceIdTest, MachineIdIsKeyedNeverUsedRaw) {
    const std::string raw = "0123456789abcdef0123456789abcdef";
    const fs::path machineId = etc_.Path() / "machine-id";
    WriteText(machineId, "  " + raw + "\n");
    LogCapture log;
    const std::string id = DeviceId::Get(data_.Path(), kKey, machineId);
    EXPECT_TRUE(IsHex128(id)) << id;
    // The digest has 32 bytes, and the first 16 become the 32 digits of the id.
    EXPECT_EQ(id, ToHex(HmacSha256(kKey, raw).data(), 16));  // trimmed before keying
    EXPECT_EQ(id.find(raw.substr(0, 8)), std::string::npos);
    // A derived id can be computed again, so no file is written for it.
    EXPECT_FALSE(fs::exists(data_.Path() / DeviceId::kFileName));
    ExpectNotLogged(log, id);
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(raw), std::string::npos) << line;
    // Stable for one app key, different for another app's.
    EXPECT_EQ(DeviceId::Get(data_.Path(), kKey, machineId), id);
    EXPECT_NE(DeviceId::Get(data_.Path(), "another-app", machineId), id);
}

TEST_F(DeviceIdTest, TheAppKeyIsASettingWithTheBuiltInValueAsDefault) {
    // ForDataDir reads the machine's own id; compare it with Get on the same file.
    const std::string builtIn = DeviceId::ForDataDir(data_.Path());
    // This also holds on a machine without a usable machine id: the first call stores a generated
    // id and the second reads it back.
    EXPECT_EQ(builtIn, DeviceId::Get(data_.Path()));
    WriteText(data_.Path() / Settings::kFileName, R"({"device_id_key": "other-key"})");
    const std::string changed = DeviceId::ForDataDir(data_.Path());
    EXPECT_FALSE(changed.empty());
    // The key matters just when there is a machine id to hash. A generated id is read back from
    // its file whatever the key is.
    if (fs::exists(DeviceId::kMachineIdPath)) {
        EXPECT_NE(changed, builtIn);
    }
}

TEST_F(DeviceIdTest, UnusableMachineIdFallsBackToAStoredGeneratedId) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
    };
    // systemd writes "uninitialized" during first boot. Taken as an id, that word would give the
    // same result on every device in that state.
    const Case cases[] = {{"missing", nullptr}, {"empty", ""}, {"blank", " \n\t"}, {"first boot", "uninitialized\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case keeps an id stored by one case from being picked up by the next.
        test::TempDir data;
        const fs::path machineId = etc_.Path() / c.name;
        if (c.content != nullptr) WriteText(machineId, c.content);
        LogCapture log;
        const std::string id = DeviceId::Get(data.Path(), kKey, machineId);
        EXPECT_TRUE(IsHex128(id)) << id.size();
        EXPECT_EQ(ReadText(data.Path() / DeviceId::kFileName), id + "\n");
        // Stable afterwards, from a fresh call as a new run would make.
        EXPECT_EQ(DeviceId::Get(data.Path(), kKey, machineId), id);
        ExpectNotLogged(log, id);
    }
}

TEST_F(DeviceIdTest, GeneratedIdsDifferBetweenDevices) {
    test::TempDir other;
    const fs::path none = etc_.Path() / "none";
    EXPECT_NE(DeviceId::Get(data_.Path(), kKey, none), DeviceId::Get(other.Path(), kKey, none));
}

TEST_F(DeviceIdTest, IdIsNotLoggedWhenItCannotBeStored) {
    // Get does not create the data folder, so storing fails. The caller still gets an id, and the
    // one log line must not reveal it.
    const fs::path missingDir = data_.Path() / "not-created";
    LogCapture log;
    const std::string id = DeviceId::Get(missingDir, kKey, etc_.Path() / "none");
    EXPECT_TRUE(IsHex128(id));
    EXPECT_EQ(log.Lines().size(), 1u);
    ExpectNotLogged(log, id);
}

TEST_F(DeviceIdTest, StoredIdIsKeptAsWritten) {
    WriteText(data_.Path() / DeviceId::kFileName, "kept-id-from-an-older-run\n");
    LogCapture log;
    const std::string id = DeviceId::Get(data_.Path(), kKey, etc_.Path() / "none");
    // A stored id is not held to the 32 digit form; it comes back as written, less the newline.
    EXPECT_EQ(id, "kept-id-from-an-older-run");
    ExpectNotLogged(log, id);
}

TEST_F(DeviceIdTest, AStoredFileThatCannotBeReadGivesAnIdForThisRunAndIsLeftAlone) {
    for (const test::HostileCase& c : test::HostileCases()) {
        // Oversize is left out because it counts as bad content and is moved aside, as the next
        // test checks.
        if (!test::HostileCaseApplies(c.kind) || c.kind == test::Hostile::Oversize) continue;
        SCOPED_TRACE(c.name);
        test::TempDir data;
        const fs::path stored = data.Path() / DeviceId::kFileName;
        ASSERT_TRUE(test::MakeHostile(stored, c.kind));
        // Compared again after the call to show that the entry was neither replaced nor changed.
        const std::string before = test::DescribeEntry(stored);
        LogCapture log;
        const std::string id = DeviceId::Get(data.Path(), kKey, etc_.Path() / "none");
        EXPECT_TRUE(IsHex128(id));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(c.says), std::string::npos) << log.Lines()[0];
        EXPECT_EQ(test::DescribeEntry(stored), before);
        ExpectNotLogged(log, id);
        if (c.kind == test::Hostile::NoPermission) fs::permissions(stored, fs::perms::owner_all);
    }
}

TEST_F(DeviceIdTest, AStoredFileThatHoldsNoIdIsMovedAsideAndReplaced) {
    struct Case {
        const char* name;
        std::string content;  // empty: a sparse 100 MiB file
        const char* says;
    };
    // The strings with a NUL inside are given explicit lengths, 11 and 14, because building them
    // from a plain literal would stop at the NUL.
    const Case cases[] = {
        {"100 MiB", "", "is too large"},
        {"binary bytes", std::string("\x89PNG\r\n\x1a\n\x00\x01\xff", 11), "not printable"},
        {"a NUL inside", std::string("abcdef\0ghijkl\n", 14), "not printable"},
        {"two words", "first second\n", "not printable"},
        {"one long line", std::string(300, 'a'), "too long"},
        {"truncated to a quote", "\"abc",
         ""},  // printable: an odd id, but one some earlier run may have keyed saves with
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir data;
        const fs::path stored = data.Path() / DeviceId::kFileName;
        if (c.content.empty()) ASSERT_TRUE(test::MakeHostile(stored, test::Hostile::Oversize));
        else WriteText(stored, c.content);
        const std::string before = test::DescribeEntry(stored);
        LogCapture log;
        const std::string id = DeviceId::Get(data.Path(), kKey, etc_.Path() / "none");
        // An empty expectation marks the content that is accepted as it stands and logs nothing.
        if (std::string(c.says).empty()) {
            EXPECT_EQ(id, "\"abc");
            EXPECT_TRUE(log.Lines().empty());
            continue;
        }
        EXPECT_TRUE(IsHex128(id));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(c.says), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find("moved aside to device_id.corrupt-1"), std::string::npos) << log.Lines()[0];
        EXPECT_EQ(test::DescribeEntry(data.Path() / "device_id.corrupt-1"), before);
        // The 100 MiB case has no text in the table to compare, so its entry description has to
        // do.
        if (!c.content.empty()) {
            EXPECT_EQ(ReadText(data.Path() / "device_id.corrupt-1"), c.content);
        }
        EXPECT_EQ(ReadText(stored), id + "\n");
        // The replacement is a normal stored id, so a second call reads it and does not generate
        // another.
        EXPECT_EQ(DeviceId::Get(data.Path(), kKey, etc_.Path() / "none"), id);
        ExpectNotLogged(log, id);
    }
}

TEST_F(DeviceIdTest, AMachineIdThatIsNoIdIsPassedOver) {
    const fs::path machineId = etc_.Path() / "machine-id";
    // The literal is split because "\0" followed by digits would be read as one octal escape. The
    // length is 4 + 1 + 4 + 1 = 10 bytes.
    WriteText(machineId, std::string("0123\0"
                                     "4567\n",
                                     10));
    LogCapture log;
    const std::string id = DeviceId::Get(data_.Path(), kKey, machineId);
    EXPECT_TRUE(IsHex128(id));
    // The file exists but is treated like a missing one, so a generated id is stored instead.
    EXPECT_EQ(ReadText(data_.Path() / DeviceId::kFileName), id + "\n");
    ExpectNotLogged(log, id);
}

}  // namespace
}  // namespace kestrix::engine
