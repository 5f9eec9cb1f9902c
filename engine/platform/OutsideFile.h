#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrix::engine {

/// How reading a file ended. TooLarge is a fault of the content (a file of the right
/// kind damaged or swollen); Failed is everything else that stopped the read.
enum class ReadResult { Ok, Missing, TooLarge, Failed };

/// A file from outside the program (content, the data dir's files, scripts, replays):
/// what it is called in messages and how large it may be.
struct OutsideFileKind {
    const char* name;  ///< "prefs", "replay", ... (first word of a message)
    size_t maxBytes;
};

/// The one way to read a file the program did not write itself, whole.
///
/// Only a regular file is read: a folder, FIFO, socket or device is refused without
/// being read (a FIFO is opened non-blocking, so it never stalls). The size cap is
/// checked before reading and again while reading (a file may grow or lie about
/// its size). Missing means nothing is there (ENOENT); every other failure is
/// TooLarge or Failed, with `error` a one-line reason naming the kind and the file
/// ("replay /x: is a folder, not a file"), never content.
[[nodiscard]] ReadResult ReadOutsideFile(const std::filesystem::path& file, const OutsideFileKind& kind,
                                         std::string& out, std::string& error);

/// The same checks without reading: `file` exists, is a regular file within the cap
/// and can be opened for reading. For files another library reads by name.
[[nodiscard]] ReadResult CheckOutsideFile(const std::filesystem::path& file, const OutsideFileKind& kind,
                                          std::string& error);

/// The deepest nesting of arrays and objects JSON from outside may have: the JSON
/// library and our own readers recurse over a document, so a deeper one could
/// overflow the stack. Content nests about ten deep.
inline constexpr int kMaxJsonDepth = 64;

/// False (with a reason in `error`) when `text` nests arrays and objects deeper than
/// `maxDepth`. Scans the text without parsing it (strings are skipped), so it is safe
/// to run on anything before a parser sees it.
[[nodiscard]] bool JsonDepthWithin(std::string_view text, std::string& error, int maxDepth = kMaxJsonDepth);

/// `text` made fit for one log line: control bytes shown as '?', cut to `maxChars`
/// with "..." (values from outside files can be megabytes long or hold newlines).
[[nodiscard]] std::string ForLog(std::string_view text, size_t maxChars = 80);

}  // namespace kestrix::engine
