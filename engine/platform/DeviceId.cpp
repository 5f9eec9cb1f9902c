#include "engine/platform/DeviceId.h"

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Hmac.h"
#include "engine/platform/Settings.h"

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

}  // namespace

// Log lines below name files and errors only, never an id.
std::string DeviceId::Get(const std::filesystem::path& dataDir, std::string_view appKey,
                          const std::filesystem::path& machineIdPath) {
    std::string text;
    std::string error;
    if (!machineIdPath.empty() && ReadWholeFile(machineIdPath, text, error) == ReadResult::Ok) {
        const std::string machine = Trim(text);
        // systemd writes "uninitialized" until the first boot completes.
        if (!machine.empty() && machine != "uninitialized") {
            // Keyed, so the id says nothing about the machine id and differs from other apps' ids.
            const auto mac = HmacSha256(appKey, machine);
            return ToHex(mac.data(), 16);
        }
    }

    const std::filesystem::path stored = dataDir / kFileName;
    switch (ReadWholeFile(stored, text, error)) {
        case ReadResult::Ok: {
            std::string id = Trim(text);
            if (!id.empty()) return id;
            break;
        }
        case ReadResult::Missing: break;
        case ReadResult::Failed:
            Log::Warning("Device id: %s; using a new id for this run", error.c_str());
            return Generate();
    }

    std::string id = Generate();
    RemoveStaleTempFiles(stored);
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
