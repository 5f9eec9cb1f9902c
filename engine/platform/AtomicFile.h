#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrix::engine {

/// Where an atomic write stops early (crash simulation in tests).
enum class AtomicWriteStop { None, MidTempWrite, BeforeRename };

/// Replaces `file` with `bytes` so that a crash at any point leaves either the
/// old content or the new, never a mix: a uniquely named temporary file in
/// the same folder is written and synced, renamed over `file`, then the
/// folder is synced. On failure returns false with a reason in `error`
/// (nothing is logged here).
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error,
                                       AtomicWriteStop stop = AtomicWriteStop::None);

/// Removes temporary files left next to `file` by processes that died mid-write.
/// Temp files of live processes (including this one) are left alone.
void RemoveStaleTempFiles(const std::filesystem::path& file);

enum class ReadResult { Ok, Missing, Failed };

/// Reads a whole file; `error` says why on Failed.
[[nodiscard]] ReadResult ReadWholeFile(const std::filesystem::path& file, std::string& out, std::string& error);

/// Where a write with backup stops early (crash simulation in tests), in step order.
enum class BackupWriteStop {
    None,
    MidTempWrite,  ///< half the temporary file written
    TempWritten,   ///< temporary file written and synced; nothing renamed
    BackupMade,    ///< the current file copied to the backup; the temporary not renamed
    Renamed,       ///< the temporary renamed over the file; the folder not synced
};

/// Replaces `file` with `bytes` keeping the previous content as `backup`:
/// the temporary is written and synced; then, when `rotate` and `file` exists,
/// `file` is hard-linked to a temporary name renamed over `backup` (so `file`
/// never goes missing); the temporary is renamed over `file`; the folder is
/// synced. A crash at any step leaves `file` with the old or the new content.
/// Without `rotate` an existing backup is left alone.
[[nodiscard]] bool WriteFileAtomicallyWithBackup(const std::filesystem::path& file, const std::filesystem::path& backup,
                                                 std::string_view bytes, bool rotate, std::string& error,
                                                 BackupWriteStop stop = BackupWriteStop::None);

}  // namespace kestrix::engine
