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

}  // namespace kestrix::engine
