/*
 * Exercises the save manager through real files: ciphering, Base64 text, backup rotation, crash
 * recovery, unreadable files and deletion. Most tests register a FakeRecord, load, then save, and
 * check the result either by decoding the files on disk or by starting a new run and seeing what a
 * fresh record is given. Registration comes before loading, because loading hands content to the
 * records known at that moment. The main file and its backup are the shared state: a second good
 * save turns the earlier main content into the backup.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "save/SaveGameManager.h"
#include "SaveFixture.h"

using namespace kestrix;
using engine::BackupWriteStop;

namespace {

constexpr const char* kMain = SaveGameManager::MANDATORY_SAVE_NAME;
// The backup lies beside the main file, under the same name with an underscore in front.
const std::string kBackup = std::string("_") + SaveGameManager::MANDATORY_SAVE_NAME;

/// A manager with a record of its own text.
struct FakeRecord : ISaveData {
    // Two records left at this default save the same text, so a test with several records tells
    // them apart by name.
    std::string text = R"({"v":1})";
    // The marker separates a record that was never called from one that was handed an empty
    // string, which is what a record without saved content gets.
    std::string got = "<never set>";
    std::string GetData() override { return text; }
    void SetData(const std::string& data) override { got = data; }
    // The manager is given this object's address under a fixed name. A later FakeRecord that
    // registers takes over "fake", so a save still writes a single record of that name.
    void RegisterSaveData() override { SaveGameManager::I()->RegisterMandatoryData("fake", this); }
};

class SaveGameManagerTest : public test::SaveFixture {
protected:
    /// Saves `text` as the fake record's content.
    bool SaveText(FakeRecord& r, const std::string& text) {
        // The text has to be set first, because the manager collects a record's content through
        // GetData while saving.
        r.text = text;
        return SaveGameManager::I()->Save(true, true);
    }
    /// A new run: the record registers and the file loads; returns what the record was given.
    std::string LoadInNewRun() {
        // Restart drops the singletons, registrations included, so the fresh record must register
        // with the new manager before Load can reach it.
        Restart();
        FakeRecord fresh;
        fresh.RegisterSaveData();
        SaveGameManager::I()->Load(true, true);
        return fresh.got;
    }
};

// The cipher is an XOR with a repeating key, so applying it twice restores the input. A 100-byte
// input over a 36-byte key covers two full turns and a partial third of 28 bytes, which shows that
// the key index wraps rather than stops.
TEST(SaveCipherTest, TwiceGivesTheInputAndKeyBytesRunInTurn) {
    std::string key(36, '\0');
    // The key bytes run from 0x41 to 0x64, all different and none zero, so a wrong key position
    // gives a wrong byte.
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<char>(0x41 + i);
    std::string data(100, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
    std::string once = data;
    SaveGameManager::SimpleEncrypt(once, key);
    for (size_t i = 0; i < data.size(); ++i) {
        // 0..35, 0..35, 0..27
        ASSERT_EQ(static_cast<char>(once[i] ^ data[i]), key[i % 36]) << i;
    }
    // 99 is 2 * 36 + 27, so the last data byte meets key byte 27.
    EXPECT_EQ(static_cast<char>(once[99] ^ data[99]), key[27]);
    std::string twice = once;
    SaveGameManager::SimpleEncrypt(twice, key);
    EXPECT_EQ(twice, data);
}

// Inputs of one, two and three bytes need two, one and no padding characters, and the longer text
// adds bytes outside ASCII. Refused input comes back as an empty string, the same result as
// decoding empty text, so a caller can't tell the two apart by the result.
TEST_F(SaveGameManagerTest, Base64TextRoundTripsAndRefusesNonBase64) {
    SaveGameManager* save = SaveGameManager::I();
    for (const std::string text : {"", "a", "ab", "abc", "Kestrix \xc3\xa9t\xc3\xa9 {\"x\":1}"}) {
        const std::string coded = save->StringToEncryptBase64(text);
        EXPECT_EQ(coded.size() % 4, 0u);
        EXPECT_EQ(save->EncryptBase64ToString(coded), text);
    }
    EXPECT_EQ(save->EncryptBase64ToString("abc"), "");   // not a multiple of 4
    EXPECT_EQ(save->EncryptBase64ToString("ab=c"), "");  // padding inside
    EXPECT_EQ(save->EncryptBase64ToString("a*cd"), "");  // outside the alphabet
    EXPECT_EQ(save->EncryptBase64ToString("a==="), "");  // three pads
}

// Follows the files over two saves: the first has no earlier main file to keep, the second moves
// version 1 into the backup and puts version 2 in the main file.
TEST_F(SaveGameManagerTest, FirstSaveMakesNoBackupTheSecondKeepsTheFirst) {
    FakeRecord r;
    r.RegisterSaveData();
    SaveGameManager::I()->Load(true, true);
    // An empty string instead of the marker proves that Load calls SetData even when there is no
    // file.
    EXPECT_EQ(r.got, "");  // nothing saved yet
    ASSERT_TRUE(SaveText(r, R"({"v":1})"));
    EXPECT_TRUE(std::filesystem::exists(File(kMain)));
    EXPECT_FALSE(std::filesystem::exists(File(kBackup)));
    ASSERT_TRUE(SaveText(r, R"({"v":2})"));
    EXPECT_EQ(Decoded(kMain), R"(fake={"v":2};)");
    EXPECT_EQ(Decoded(kBackup), R"(fake={"v":1};)");
    // The optional file is never written: nothing registers there.
    EXPECT_FALSE(std::filesystem::exists(File(SaveGameManager::OPTIONAL_SAVE_NAME)));
    EXPECT_EQ(LoadInNewRun(), R"({"v":2})");
}

// After two saves the backup is one version behind, so losing the main file takes the player back
// to version 1 rather than to defaults.
TEST_F(SaveGameManagerTest, MainMissingTheBackupIsUsedAndStaysTheBackup) {
    FakeRecord r;
    r.RegisterSaveData();
    SaveGameManager::I()->Load(true, true);
    ASSERT_TRUE(SaveText(r, R"({"v":1})"));
    ASSERT_TRUE(SaveText(r, R"({"v":2})"));
    std::filesystem::remove(File(kMain));
    EXPECT_EQ(LoadInNewRun(), R"({"v":1})");
    // LoadedFrom is asked with the main file's name and answers with the file that really supplied
    // the content.
    EXPECT_EQ(SaveGameManager::I()->LoadedFrom(kMain), kBackup);
}

TEST_F(SaveGameManagerTest, RecordsByNameUnknownDroppedMissingGetEmpty) {
    // The file is encrypted with this device's id, otherwise it would not decode. An empty record
    // text is accepted here, unlike text that is not an object.
    Write(File(kMain), Encrypted({{"other", R"({"x":1})"}, {"fake", ""}}, SaveProfile::Current().DeviceId()));
    FakeRecord a;
    a.RegisterSaveData();
    FakeRecord b;
    SaveGameManager::I()->RegisterMandatoryData("later", &b);
    SaveGameManager::I()->Load(true, true);
    // Both records end up with an empty string, but for different reasons: "fake" is stored as
    // empty, while "later" is absent from the file.
    EXPECT_EQ(a.got, "");
    EXPECT_EQ(b.got, "");
    ASSERT_TRUE(SaveGameManager::I()->Save(true, true));
    // A save writes the registered records, so "other" is gone after one load and save.
    EXPECT_EQ(Decoded(kMain), R"(fake={"v":1};later={"v":1};)");
}

// The process dies at each step of a save: the next run loads the old or the new content.
TEST_F(SaveGameManagerTest, CrashAtAnyStepLeavesALoadableOldOrNewSave) {
    // Each case pairs a stopping point with the text the next run must load and the content the
    // backup must hold. Before the third save the main file holds A and the backup B. Until the
    // backup step nothing visible changes; after it both hold A; after the rename the main file
    // holds C.
    struct Case {
        BackupWriteStop stop;
        const char* loads;
        const char* backupHolds;
    } cases[] = {
        {BackupWriteStop::MidTempWrite, R"({"v":"A"})", R"(fake={"v":"B"};)"},
        {BackupWriteStop::TempWritten, R"({"v":"A"})", R"(fake={"v":"B"};)"},
        {BackupWriteStop::BackupMade, R"({"v":"A"})", R"(fake={"v":"A"};)"},
        {BackupWriteStop::Renamed, R"({"v":"C"})", R"(fake={"v":"A"};)"},
        {BackupWriteStop::None, R"({"v":"C"})", R"(fake={"v":"A"};)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stop));
        // A new manager is needed for each case, so that nothing remembered from the previous
        // files affects the emptied folder.
        Restart();
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        FakeRecord r;
        r.RegisterSaveData();
        SaveGameManager::I()->Load(true, true);
        ASSERT_TRUE(SaveText(r, R"({"v":"B"})"));
        ASSERT_TRUE(SaveText(r, R"({"v":"A"})"));
        // The stop is armed after two complete saves and cleared right after the third, because it
        // is a static setting that would otherwise reach later saves.
        SaveGameManager::SetCrashPointForTests(c.stop);
        const bool saved = SaveText(r, R"({"v":"C"})");
        SaveGameManager::SetCrashPointForTests(BackupWriteStop::None);
        // A stop after the rename still reports failure although C is already in place, so a false
        // result does not mean that the old content remains.
        EXPECT_EQ(saved, c.stop == BackupWriteStop::None);
        EXPECT_EQ(Decoded(kBackup), c.backupHolds);
        EXPECT_EQ(LoadInNewRun(), c.loads);
        // The leftover temporary of a dead writer never counts as a save.
        EXPECT_EQ(SaveGameManager::I()->LoadedFrom(kMain), kMain);
    }
}

// A file that does not decode is renamed aside (never deleted), the backup is tried, then defaults.
TEST_F(SaveGameManagerTest, UnreadableFilesAreSetAsideAndTheBackupTried) {
    const std::string key = SaveProfile::Current().DeviceId();
    // The backup carries a text of its own, so the loaded value shows which of the two files was
    // used.
    const std::string good = Encrypted({{"fake", R"({"v":"backup"})"}}, key);
    const std::string full = Encrypted({{"fake", R"({"v":"main"})"}}, key);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", full.substr(0, full.size() / 2)},
        {"garbage", std::string("\x13\x37\xfe\x00\x01 garbage \xff", 14)},
        {"empty", ""},
        {"other device", Encrypted({{"fake", R"({"v":"main"})"}}, "another-device-id-0123456789abcdef")},
        {"keys not an array",
         [&] {
             // Built by hand, since EncodeContent takes a set of records and can't produce a
             // "_keys" that is a number.
             std::string b = R"({"_keys":3,"_values":[]})";
             SaveGameManager::SimpleEncrypt(b, key);
             return b;
         }()},
        {"record not an object", Encrypted({{"fake", "[1,2]"}}, key)},
        {"too deep",
         [&] {
             // Forty opening and forty closing brackets make balanced text nested 40 deep, placed
             // as the value of the "fake" record.
             std::string b =
                 R"({"_keys":["fake"],"_values":[")" + std::string(40, '[') + std::string(40, ']') + R"("]})";
             SaveGameManager::SimpleEncrypt(b, key);
             return b;
         }()},
    };
    // Every kind of bad main file runs twice: with a backup the record gets the backup's text,
    // without one it gets an empty string. A main file of zero bytes counts as unreadable, unlike
    // a missing one.
    for (const bool withBackup : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withBackup ? ", backup present" : ", no backup"));
            std::filesystem::remove_all(dir.Path());
            std::filesystem::create_directories(dir.Path());
            Write(File(kMain), c.bytes);
            if (withBackup) Write(File(kBackup), good);
            // The capture must exist before the load, or the message would be missed.
            engine::LogCapture log;
            EXPECT_EQ(LoadInNewRun(), withBackup ? R"({"v":"backup"})" : "");
            EXPECT_EQ(log.Count("is unreadable"), 1u);
            EXPECT_FALSE(std::filesystem::exists(File(kMain)));
            // The bytes must be unchanged under the new name. The number is 1 because the folder
            // was emptied for this case.
            EXPECT_EQ(Read(File(std::string(kMain) + ".unreadable-1")), c.bytes);
            // The next save writes a new main file; the backup it loaded from stays the backup.
            FakeRecord r;
            r.RegisterSaveData();
            ASSERT_TRUE(SaveText(r, R"({"v":"new"})"));
            EXPECT_EQ(Decoded(kMain), R"(fake={"v":"new"};)");
            if (withBackup) {
                // The bad main file was moved away, so this save had no main file to turn into a
                // backup and the good one survives.
                EXPECT_EQ(Decoded(kBackup), R"(fake={"v":"backup"};)");
            } else {
                EXPECT_FALSE(std::filesystem::exists(File(kBackup)));
            }
            // Checked again after the save, which must not touch the file that was set aside.
            EXPECT_EQ(Read(File(std::string(kMain) + ".unreadable-1")), c.bytes);
        }
    }
}

TEST_F(SaveGameManagerTest, AFileThisRunDidNotLoadIsNeverOverwritten) {
    // Something else wrote the file after this run started: set aside before the write.
    const std::string foreign = Encrypted({{"fake", R"({"v":"foreign"})"}}, SaveProfile::Current().DeviceId());
    FakeRecord r;
    r.RegisterSaveData();
    SaveGameManager::I()->Load(true, true);
    // This content would decode without trouble. It is set aside because this run neither loaded
    // nor wrote it, and for the same reason it does not become the backup.
    Write(File(kMain), foreign);
    ASSERT_TRUE(SaveText(r, R"({"v":"mine"})"));
    EXPECT_EQ(Read(File(std::string(kMain) + ".unreadable-1")), foreign);
    EXPECT_FALSE(std::filesystem::exists(File(kBackup)));
}

TEST_F(SaveGameManagerTest, InMemoryProfileTouchesNoFile) {
    Restart();
    // Repeats the steps of Restart without the call to UseDataDir, which is what would point the
    // profile at the folder.
    world.reset();
    engine::ResetAllSingletons();
    world = std::make_unique<engine::World>();
    engine::Services::Configure(dir.Path(), 1);  // a data dir exists, but the profile stays in memory
    FakeRecord r;
    r.RegisterSaveData();
    SaveGameManager::I()->Load(true, true);
    ASSERT_TRUE(SaveText(r, R"({"v":1})"));
    ASSERT_TRUE(SaveText(r, R"({"v":2})"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    // The in-memory files are keyed by file name and follow the same rotation, so the second save
    // leaves a backup entry here too.
    EXPECT_EQ(SaveProfile::Current().memoryFiles.count(kBackup), 1u);
    FakeRecord again;
    again.RegisterSaveData();
    SaveGameManager::I()->Load(true, true);
    EXPECT_EQ(again.got, R"({"v":2})");
}

TEST_F(SaveGameManagerTest, DeleteSaveRemovesTheFileAndItsBackup) {
    FakeRecord r;
    r.RegisterSaveData();
    SaveGameManager::I()->Load(true, true);
    // Two saves are needed so that a backup exists to be deleted.
    ASSERT_TRUE(SaveText(r, "{}"));
    ASSERT_TRUE(SaveText(r, "{}"));
    EXPECT_TRUE(SaveGameManager::I()->DeleteAllFile());
    EXPECT_FALSE(std::filesystem::exists(File(kMain)));
    EXPECT_FALSE(std::filesystem::exists(File(kBackup)));
}

}  // namespace
