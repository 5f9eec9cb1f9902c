#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/platform/OutsideFile.h"

namespace kestrix::engine {

/// The preferences store: int, float and string values under string keys,
/// kept in one JSON file ("prefs.json") in the data dir.
///
/// Each key holds one type; reading it as another type gives the default.
/// Changes stay in memory until `Save`, which replaces the file atomically, so
/// the file on disk always holds either the previous or the new content.
/// A file whose content cannot be read as a store is moved aside (never deleted)
/// and the store starts empty. A file that cannot be read at all (permissions, a
/// folder, a FIFO, a link loop) is left as it is: the store starts empty and
/// `Save` refuses, so nothing of it is overwritten. One instance per world.
class Prefs {
public:
    static constexpr const char* kFileName = "prefs.json";
    /// What a preferences file may be (see ReadOutsideFile).
    static constexpr OutsideFileKind kFileKind{"prefs", 8u << 20};

    /// Where `Save` pretends to crash (tests only).
    enum class FailPoint {
        None,
        MidTempWrite,  ///< half the temporary file written, nothing renamed
        BeforeRename,  ///< temporary file written and synced, not renamed
    };

    /// Opens `<dataDir>/prefs.json` and loads it.
    explicit Prefs(const std::filesystem::path& dataDir);
    /// A store kept in memory only: nothing is read, `Save` writes nothing.
    Prefs() = default;
    [[nodiscard]] bool InMemory() const { return file_.empty(); }

    void SetInt(std::string_view key, int value);
    [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetFloat(std::string_view key, float value);
    [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    void SetString(std::string_view key, std::string_view value);
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    [[nodiscard]] bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Writes the store to disk atomically (temp file, fsync, rename, fsync dir).
    /// Returns false and logs one line when it could not.
    [[nodiscard]] bool Save();

    [[nodiscard]] const std::filesystem::path& FilePath() const { return file_; }

    /// Makes `Save` on this thread stop at `point`, as if the process died there.
    static void SetFailPointForTests(FailPoint point);

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    [[nodiscard]] bool MoveAside(const std::string& reason);
    [[nodiscard]] std::string Serialize() const;

    std::filesystem::path dir_;
    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    // Set when an unreadable file could not be moved aside: saving would
    // overwrite it, so Save retries the move first and refuses if it fails.
    bool unreadableInPlace_ = false;
    std::string unreadableReason_;
    // Set when the file could not be read for a reason other than its content: it is
    // never moved or saved over in this run.
    bool keptAsIs_ = false;
    std::string keptAsIsReason_;
};

}  // namespace kestrix::engine
