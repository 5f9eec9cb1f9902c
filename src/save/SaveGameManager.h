#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/platform/AtomicFile.h"

namespace kestrix {

/// A manager whose record lives in the save file.
class ISaveData {
public:
    virtual ~ISaveData() = default;
    /// The current record as JSON text (members in declaration order).
    [[nodiscard]] virtual std::string GetData() = 0;
    /// Replaces the record from JSON text; "" means nothing was saved: the default record.
    virtual void SetData(const std::string& data) = 0;
    /// Registers this manager with SaveGameManager under its fixed name.
    virtual void RegisterSaveData() = 0;
};

/// Name -> manager, in registration order.
using SaveGameDictionary = std::vector<std::pair<std::string, ISaveData*>>;
/// Name -> record text, in file order: a save file's content.
using LoadGameDictionary = std::vector<std::pair<std::string, std::string>>;

/// What reading a save file (main, else backup) found, without changing anything.
struct SaveFileRead {
    bool found = false;    ///< some file decoded
    std::string fileName;  ///< the one that did ("" when none)
    LoadGameDictionary records;
    /// One line per file that exists but could not be used.
    std::vector<std::string> problems;
};

/// The encrypted save file: every registered manager's record as JSON, bundled
/// into one object {"_keys": [...], "_values": [...]}, XOR-ed with the device id
/// and written with a one-deep backup ("_" + name). Where the files live is the
/// world's SaveProfile (a data dir, or memory).
class SaveGameManager : public engine::Singleton<SaveGameManager> {
public:
    static constexpr const char* MANDATORY_SAVE_NAME = "wrzuqpeeyxdhscfiroipphevdng";
    static constexpr const char* OPTIONAL_SAVE_NAME = "auseacwzkteowgtuiwowyenth";

    SaveGameDictionary mMandatory;
    SaveGameDictionary mOptional;

    /// Adds or replaces `name`.
    void RegisterMandatoryData(const std::string& name, ISaveData* data);
    void RegisterOptionalData(const std::string& name, ISaveData* data);

    /// Writes each chosen map's file (an empty map writes nothing). False when a write failed (logged).
    bool Save(bool mandatory, bool optional);
    /// Reads each chosen file and hands every registered manager its record ("" when none).
    void Load(bool mandatory, bool optional);

    /// Encrypts `data` and writes `fileName`, rotating the previous file to the
    /// backup when `hasBackup` and that file was loaded or written by this process.
    bool SaveToFile(const std::string& fileName, std::string data, bool hasBackup);
    /// The decrypted bytes of `fileName`, else of its backup; false when neither exists.
    bool LoadFromFile(const std::string& fileName, std::string& data, bool hasBackup);
    bool SaveToMandatoryFile(std::string data) { return SaveToFile(MANDATORY_SAVE_NAME, std::move(data), true); }
    bool LoadMandatoryFile(std::string& data) { return LoadFromFile(MANDATORY_SAVE_NAME, data, true); }

    /// XOR with the device id's bytes, in place; applying it twice gives the input back.
    void SimpleEncrypt(std::string& data) const;
    static void SimpleEncrypt(std::string& data, std::string_view key);
    /// UTF-8 text -> cipher -> Base64 (standard alphabet, padded), and back.
    [[nodiscard]] std::string StringToEncryptBase64(std::string_view text) const;
    /// "" when `text` is not Base64.
    [[nodiscard]] std::string EncryptBase64ToString(std::string_view text) const;

    /// Deletes `fileName` and its backup, each if present.
    bool DeleteSave(const std::string& fileName);
    bool DeleteAllFile() { return DeleteSave(MANDATORY_SAVE_NAME); }
    void DeleteAll();

    /// The file the last Load of `fileName` used ("" for none).
    [[nodiscard]] std::string LoadedFrom(const std::string& fileName) const;
    /// A manager found a bad member in its record: the file it came from is kept
    /// aside (a copy, once per load) so the next save loses nothing. Logs one line.
    void ReportRecordProblem(const std::string& recordName, const std::string& problem);

    /// Reads the save file `fileName` of `dataDir` the way Load does (main, else
    /// backup) with `key`, changing nothing on disk.
    [[nodiscard]] static SaveFileRead ReadSaveFile(const std::filesystem::path& dataDir, const std::string& fileName,
                                                   std::string_view key);
    /// Decrypted file content -> records; false with a reason when it is not a save.
    [[nodiscard]] static bool DecodeContent(std::string_view plain, LoadGameDictionary& out, std::string& problem);
    /// The `_keys`/`_values` text of `records`.
    [[nodiscard]] static std::string EncodeContent(const LoadGameDictionary& records);

    /// Makes saves on this thread stop at `point`, as if the process died there.
    static void SetCrashPointForTests(engine::BackupWriteStop point);

private:
    struct FileState {
        bool trusted = false;  ///< loaded or written by this process: may become the backup
        std::string loadedFrom;
        bool keptAside = false;
    };
    bool SaveMap(const SaveGameDictionary& map, const std::string& fileName);
    void LoadMap(const SaveGameDictionary& map, const std::string& fileName);
    /// Renames an unusable file out of the way (never deletes it); false when it could not.
    bool SetAside(const std::string& fileName, const std::string& problem, const char* next);
    std::map<std::string, FileState> files_;
};

}  // namespace kestrix
