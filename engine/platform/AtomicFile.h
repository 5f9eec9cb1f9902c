#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrix::engine {

/// Where an atomic write stops early (crash simulation in tests).
enum class AtomicWriteStop { None, MidTempWrite, BeforeRename };

/// Who may read a written file: only its owner (saves, ids), or everyone (pictures).
enum class FileAccess { OwnerOnly, Readable };

/// Replaces `file` with `bytes` so that a crash at any point leaves either the
/// old content or the new, never a mix: a uniquely named temporary file in
/// the same folder is written and synced, renamed over `file`, then the
/// folder is synced. On failure returns false with a reason in `error`
/// (nothing is logged here).
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error,
                                       AtomicWriteStop stop = AtomicWriteStop::None,
                                       FileAccess access = FileAccess::OwnerOnly);

/// Removes the temporary files our atomic writes left in `dir` when their process was
/// killed mid-write: only names of our own pattern ("<name>.tmp-<pid>-XXXXXX", regular
/// files), and only when their writer is dead or they are older than any write takes.
/// `WriteFileAtomically` sweeps its folder first; the data dir is swept at start-up.
void RemoveStaleTempFilesIn(const std::filesystem::path& dir);

/// Checks before a long run that `file` could be written at the end: its folder exists,
/// is a folder, and takes a small write (a temporary file, removed at once). On
/// failure `error` says why, naming the folder.
[[nodiscard]] bool CheckWritableFolder(const std::filesystem::path& file, std::string& error);

/// Renames `file` out of the way as "<name>.<tag>-N" (the first free N), never replacing
/// an existing file, so a file that could not be used is kept for its owner. Returns
/// the new path, or nothing with a reason in `error`.
[[nodiscard]] std::optional<std::filesystem::path> MoveFileAside(const std::filesystem::path& file,
                                                                 std::string_view tag, std::string& error);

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
