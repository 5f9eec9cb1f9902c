#include "engine/platform/DeviceId.h"

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Hmac.h"
#include "engine/platform/OutsideFile.h"
#include "engine/platform/Settings.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string_view>

namespace kestrix::engine {
namespace {

std::string Trim(std::string_view s) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && isSpace(s[begin])) ++begin;
    while (end > begin && isSpace(s[end - 1])) --end;
    return std::string(s.substr(begin, end - begin));
}

std::string Generate() {
    std::random_device device;
    std::string id;
    id.reserve(32);
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        id += part;
    }
    return id;
}

// Ids are short printable words (hex from us or systemd); a file of anything else
// is damaged, and its bytes are no use as a key.
constexpr OutsideFileKind kIdFile{"device id", 4096};
constexpr size_t kMaxIdLength = 256;

// Why `id` cannot be a device id, or nullptr when it can.
const char* Unusable(const std::string& id) {
    if (id.empty()) return "is empty";
    if (id.size() > kMaxIdLength) return "is too long for an id";
    const bool printable = std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 0x7f; });
    return printable ? nullptr : "holds blanks or bytes that are not printable text";
}

}  // namespace

// Log lines below name files and errors only, never an id.
std::string DeviceId::Get(const std::filesystem::path& dataDir, std::string_view appKey,
                          const std::filesystem::path& machineIdPath) {
    std::string text;
    std::string error;
    if (!machineIdPath.empty()) {
        const ReadResult read = ReadOutsideFile(machineIdPath, kIdFile, text, error);
        const std::string machine = Trim(text);
        // systemd writes "uninitialized" until the first boot completes.
        if (read == ReadResult::Ok && Unusable(machine) == nullptr && machine != "uninitialized") {
            // Keyed, so the id says nothing about the machine id and differs from other apps' ids.
            const auto mac = HmacSha256(appKey, machine);
            return ToHex(mac.data(), 16);
        }
        if (read == ReadResult::Failed || read == ReadResult::TooLarge) Log::Warning("%s; not used", error.c_str());
    }

    const std::filesystem::path stored = dataDir / kFileName;
    const ReadResult read = ReadOutsideFile(stored, kIdFile, text, error);
    switch (read) {
        case ReadResult::Ok:
        case ReadResult::TooLarge: {
            std::string id = Trim(text);
            if (read == ReadResult::Ok && id.empty()) break;  // nothing to keep: a new id goes in its place
            const char* why = read == ReadResult::TooLarge ? "is too large" : Unusable(id);
            if (why == nullptr) return id;
            // Replace it only once it is kept under another name.
            std::string moveError;
            if (const auto aside = MoveFileAside(stored, "corrupt", moveError)) {
                Log::Warning("Device id: %s %s; moved aside to %s, storing a new id", stored.c_str(), why,
                             aside->filename().c_str());
                break;
            }
            Log::Warning("Device id: %s %s and cannot be moved aside (%s); using a new id for this run", stored.c_str(),
                         why, moveError.c_str());
            return Generate();
        }
        case ReadResult::Missing: break;
        case ReadResult::Failed:
            // Not its content: whatever is there stays as it is.
            Log::Warning("%s; using a new id for this run", error.c_str());
            return Generate();
    }
    std::string id = Generate();
    if (!WriteFileAtomically(stored, id + "\n", error)) {
        Log::Warning("Device id: cannot store a generated id (%s); saves made now may not load next run",
                     error.c_str());
    }
    return id;
}

std::string DeviceId::ForDataDir(const std::filesystem::path& dataDir) {
    const Settings settings(dataDir / Settings::kFileName, {{kAppKeySetting, kDefaultAppKey}});
    std::string key = settings.Get(kAppKeySetting, kDefaultAppKey);
    if (key.empty()) key = kDefaultAppKey;
    return Get(dataDir, key);
}

}  // namespace kestrix::engine
