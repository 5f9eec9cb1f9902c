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

}  // namespace kestrix::engine
