/*
 * Keeps registered records in two save files, one mandatory and one optional, each with a backup
 * whose name starts with an underscore. Saving collects every record's text, packs the texts into
 * one JSON document, ciphers it with the profile's device id and writes it; loading reverses this,
 * tries the main file and then the backup, and hands each record its text. Records must be
 * registered before Load, because only registered ones receive data. The per-file state in files_
 * links the two directions: what LoadMap managed to read decides whether SaveToFile may turn the
 * present file into the backup or has to move it aside. A profile that is not on disk follows the
 * same paths with an in-memory file map.
 */
#include "save/SaveGameManager.h"

#include <algorithm>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/OutsideFile.h"
#include "save/SaveJson.h"
#include "save/SaveProfile.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;
using engine::Log;

// A save file holds a capped document, ciphered and in base64 (4 bytes for 3), plus room for the layout.
constexpr engine::OutsideFileKind kSaveFile{"save file", kMaxSaveDocumentBytes / 3 * 4 + (64u << 10)};

// Passed to each atomic write, so a test can have the write stop at a chosen point; it acts only
// on the thread that set it.
thread_local engine::BackupWriteStop tCrashPoint = engine::BackupWriteStop::None;

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Backup(const std::string& fileName) { return "_" + fileName; }

// Registering a name again swaps the pointer in place, so the record keeps its position and the
// order in the file does not change. The map does not own the objects, which must outlive its use
// of them.
void Register(SaveGameDictionary& map, const std::string& name, ISaveData* data) {
    for (auto& entry : map) {
        if (entry.first == name) {
            entry.second = data;
            return;
        }
    }
    map.emplace_back(name, data);
}

// Reads one save file of the profile: Ok, Missing, Failed (an I/O error, with `error`) or
// TooLarge (swollen content: it does not decode, so it is set aside like any damaged file).
engine::ReadResult ReadRaw(const SaveProfile& profile, const std::string& name, std::string& out, std::string& error) {
    if (!profile.OnDisk()) {
        const auto it = profile.memoryFiles.find(name);
        if (it == profile.memoryFiles.end()) return engine::ReadResult::Missing;
        out = it->second;
        return engine::ReadResult::Ok;
    }
    return engine::ReadOutsideFile(profile.Dir() / name, kSaveFile, out, error);
}

bool Exists(const SaveProfile& profile, const std::string& name) {
    if (!profile.OnDisk()) return profile.memoryFiles.count(name) > 0;
    std::error_code ec;
    return fs::exists(profile.Dir() / name, ec);
}

// The first free "<name>.unreadable-N".
std::string FreeAsideName(const SaveProfile& profile, const std::string& name) {
    // Counts up from 1 until a name is free, so copies set aside earlier are not overwritten: with
    // -1 and -2 present the answer ends in -3.
    for (int n = 1;; ++n) {
        std::string candidate = name + ".unreadable-" + std::to_string(n);
        if (!Exists(profile, candidate)) return candidate;
    }
}

bool Decode(std::string bytes, std::string_view key, LoadGameDictionary& out, std::string& problem) {
    // The cipher is its own inverse, so the same call that encrypts also decrypts. The bytes are
    // taken by value because this happens in place.
    SaveGameManager::SimpleEncrypt(bytes, key);
    return SaveGameManager::DecodeContent(bytes, out, problem);
}

}  // namespace

void SaveGameManager::SetCrashPointForTests(engine::BackupWriteStop point) { tCrashPoint = point; }

void SaveGameManager::RegisterMandatoryData(const std::string& name, ISaveData* data) {
    Register(mMandatory, name, data);
}

void SaveGameManager::RegisterOptionalData(const std::string& name, ISaveData* data) {
    Register(mOptional, name, data);
}

bool SaveGameManager::Save(bool mandatory, bool optional) {
    bool ok = true;
    // SaveMap stands before && so that it runs in any case: a failed mandatory save does not keep
    // the optional file from being written, yet the result is still false.
    if (mandatory) ok = SaveMap(mMandatory, MANDATORY_SAVE_NAME) && ok;
    if (optional) ok = SaveMap(mOptional, OPTIONAL_SAVE_NAME) && ok;
    return ok;
}

void SaveGameManager::Load(bool mandatory, bool optional) {
    if (mandatory) LoadMap(mMandatory, MANDATORY_SAVE_NAME);
    if (optional) LoadMap(mOptional, OPTIONAL_SAVE_NAME);
}

bool SaveGameManager::SaveMap(const SaveGameDictionary& map, const std::string& fileName) {
    // With nothing registered no file is touched, so an existing save is not replaced by an empty
    // document.
    if (map.empty()) return true;
    LoadGameDictionary records;
    records.reserve(map.size());
    for (const auto& [name, manager] : map) records.emplace_back(name, manager->GetData());
    return SaveToFile(fileName, EncodeContent(records), true);
}

void SaveGameManager::LoadMap(const SaveGameDictionary& map, const std::string& fileName) {
    SaveProfile& profile = SaveProfile::Current();
    FileState& state = files_[fileName];
    // Starts from a blank state, so a file counts as known only if this load decodes it, and
    // ReportRecordProblem may again keep one copy aside.
    state = FileState{};
    LoadGameDictionary records;
    if (profile.OnDisk()) {
        engine::RemoveStaleTempFilesIn(profile.Dir());
    }
    for (const std::string& candidate : {fileName, Backup(fileName)}) {
        std::string bytes;
        std::string error;
        const engine::ReadResult read = ReadRaw(profile, candidate, bytes, error);
        if (read == engine::ReadResult::Missing) continue;
        // A file that could not be read stays where it is, since its content may be intact; only
        // content that fails to decode is set aside.
        if (read == engine::ReadResult::Failed) {
            Log::Warning("Save: %s; trying the next copy", error.c_str());
            continue;
        }
        std::string problem;
        if (Decode(std::move(bytes), profile.DeviceId(), records, problem)) {
            state.loadedFrom = candidate;
            // True for the main file only. After a load from the backup the next save does not
            // rotate, so the backup that just proved readable is not overwritten.
            state.trusted = candidate == fileName;
            break;
        }
        // Decoding appends records as it goes, so a failure halfway can leave some behind that
        // must not mix with those of the next copy.
        records.clear();
        SetAside(candidate, problem, candidate == fileName ? "trying the backup" : "using default records");
    }
    // Every registered object gets a SetData call, with an empty text when the file holds no
    // record of that name. File records without a registered object are passed over, and the next
    // save does not write them.
    for (const auto& entry : map) {
        const std::string& name = entry.first;
        const auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.first == name; });
        entry.second->SetData(it != records.end() ? it->second : std::string());
    }
}

// Moves the file to a free name and returns false only when the rename fails. SaveToFile relies on
// that result to leave a file it could not move untouched.
bool SaveGameManager::SetAside(const std::string& fileName, const std::string& problem, const char* next) {
    SaveProfile& profile = SaveProfile::Current();
    const std::string target = FreeAsideName(profile, fileName);
    if (!profile.OnDisk()) {
        profile.memoryFiles[target] = profile.memoryFiles[fileName];
        profile.memoryFiles.erase(fileName);
        Log::Warning("Save: %s is unreadable (%s); kept as %s, %s", fileName.c_str(), problem.c_str(), target.c_str(),
                     next);
        return true;
    }
    std::error_code ec;
    fs::rename(profile.Dir() / fileName, profile.Dir() / target, ec);
    if (ec) {
        Log::Error("Save: %s is unreadable (%s) and could not be moved aside (%s); %s",
                   (profile.Dir() / fileName).c_str(), problem.c_str(), ec.message().c_str(), next);
        return false;
    }
    Log::Warning("Save: %s is unreadable (%s); kept as %s, %s", (profile.Dir() / fileName).c_str(), problem.c_str(),
                 target.c_str(), next);
    return true;
}

bool SaveGameManager::SaveToFile(const std::string& fileName, std::string data, bool hasBackup) {
    SaveProfile& profile = SaveProfile::Current();
    FileState& state = files_[fileName];
    // A file this process did not load or write may be someone's only copy: out of the way first.
    if (!state.trusted && Exists(profile, fileName) &&
        !SetAside(fileName, "not loaded by this run", "writing a new one")) {
        Log::Error("Save: %s not written", fileName.c_str());
        return false;
    }
    SimpleEncrypt(data);
    // After a file has been set aside trusted is still false, so the old backup stays as it is. In
    // a new profile the first save makes no backup; the second turns the first file into it.
    const bool rotate = hasBackup && state.trusted;
    if (!profile.OnDisk()) {
        if (rotate && Exists(profile, fileName)) profile.memoryFiles[Backup(fileName)] = profile.memoryFiles[fileName];
        profile.memoryFiles[fileName] = std::move(data);
        // From here on the file is this run's own work, so the next save may rotate it into the
        // backup.
        state.trusted = true;
        return true;
    }
    std::string error;
    if (!engine::WriteFileAtomicallyWithBackup(profile.Dir() / fileName, profile.Dir() / Backup(fileName), data, rotate,
                                               error, tCrashPoint)) {
        Log::Error("Save: %s not written: %s", fileName.c_str(), error.c_str());
        return false;
    }
    state.trusted = true;
    return true;
}

bool SaveGameManager::LoadFromFile(const std::string& fileName, std::string& data, bool /*hasBackup*/) {
    const SaveProfile& profile = SaveProfile::Current();
    data.clear();
    // Any copy that can be read is accepted and deciphered without parsing, so the backup is used
    // only when the main file cannot be read. On failure data is left empty.
    for (const std::string& candidate : {fileName, Backup(fileName)}) {
        std::string error;
        if (ReadRaw(profile, candidate, data, error) == engine::ReadResult::Ok) {
            SimpleEncrypt(data);
            return true;
        }
        data.clear();
    }
    return false;
}

void SaveGameManager::SimpleEncrypt(std::string& data) const { SimpleEncrypt(data, SaveProfile::Current().DeviceId()); }

void SaveGameManager::SimpleEncrypt(std::string& data, std::string_view key) {
    if (key.empty()) return;  // the profile never hands out an empty id; an empty key leaves bytes as they are
    // XORs each byte with the key, repeated as often as needed: with a key of 2 bytes, bytes 0, 2
    // and 4 use the first and bytes 1 and 3 the second. A second pass with the same key restores
    // the data.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(data[i] ^ key[i % key.size()]);
}

std::string SaveGameManager::StringToEncryptBase64(std::string_view text) const {
    std::string bytes(text);
    SimpleEncrypt(bytes);
    std::string out;
    // Rounds up to whole groups of 4 characters: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        // Packs up to 3 bytes into 24 bits, with zeros for those past the end. A single ciphered
        // byte 0x4D gives 0x4D0000, whose 6-bit parts 19 and 16 become T and Q, followed by two
        // padding signs: TQ==.
        for (size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? static_cast<uint8_t>(bytes[i + k]) : 0u);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += n > 1 ? kBase64[(v >> 6) & 63] : '=';
        out += n > 2 ? kBase64[v & 63] : '=';
    }
    return out;
}

std::string SaveGameManager::EncryptBase64ToString(std::string_view text) const {
    // Malformed text gives an empty string, the same result as empty input, so a caller cannot
    // tell the two apart.
    if (text.size() % 4 != 0) return {};
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t v = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            uint32_t d = 0;
            if (c == '=') {
                // Padding only at the very end, at most two.
                if (i + 4 != text.size() || k < 2) return {};
                ++pad;
            } else {
                // Once padding has begun only more padding may follow, so AB=C is refused.
                if (pad > 0) return {};
                // The search stops after the 64 symbols, so the terminating zero of the array
                // never matches a zero byte in the text.
                const char* at = std::find(kBase64, kBase64 + 64, c);
                if (at == kBase64 + 64) return {};
                d = static_cast<uint32_t>(at - kBase64);
            }
            v = (v << 6) | d;
        }
        // Padding added zero bits to v, so the shifts are the same for each group and pad only
        // decides how many bytes are real: TQ== gives 0x4D0000 and only the first byte is kept.
        bytes += static_cast<char>((v >> 16) & 255);
        if (pad < 2) bytes += static_cast<char>((v >> 8) & 255);
        if (pad < 1) bytes += static_cast<char>(v & 255);
    }
    // The cipher comes off last, since encoding applied it before the base64 step.
    SimpleEncrypt(bytes);
    return bytes;
}

bool SaveGameManager::DeleteSave(const std::string& fileName) {
    SaveProfile& profile = SaveProfile::Current();
    for (const std::string& name : {fileName, Backup(fileName)}) {
        if (!profile.OnDisk()) {
            profile.memoryFiles.erase(name);
            continue;
        }
        std::error_code ec;
        // Removing a file that does not exist sets no error, so a save without a backup logs
        // nothing. A real failure is only logged; the result is true either way.
        fs::remove(profile.Dir() / name, ec);
        if (ec) Log::Error("Save: cannot delete %s: %s", (profile.Dir() / name).c_str(), ec.message().c_str());
    }
    // Forgetting the state means that a file still present under this name is set aside by the
    // next save instead of being rotated.
    files_.erase(fileName);
    return true;
}

void SaveGameManager::DeleteAll() {
    DeleteSave(MANDATORY_SAVE_NAME);
    DeleteSave(OPTIONAL_SAVE_NAME);
    // Until records are registered again, saving the mandatory group writes nothing and still
    // reports success.
    mMandatory.clear();
}

std::string SaveGameManager::LoadedFrom(const std::string& fileName) const {
    const auto it = files_.find(fileName);
    return it != files_.end() ? it->second.loadedFrom : std::string();
}

void SaveGameManager::ReportRecordProblem(const std::string& recordName, const std::string& problem) {
    FileState& state = files_[MANDATORY_SAVE_NAME];
    SaveProfile& profile = SaveProfile::Current();
    // One copy per load is enough, as it holds the whole file; later problems are only logged. An
    // empty loadedFrom means no copy was decoded, so there is nothing to keep.
    if (state.keptAside || state.loadedFrom.empty()) {
        Log::Warning("Save: record \"%s\": %s; default kept", recordName.c_str(), problem.c_str());
        return;
    }
    // Set before the copy is tried, so a failed copy is not attempted again for the next bad
    // record.
    state.keptAside = true;
    const std::string target = FreeAsideName(profile, state.loadedFrom);
    bool copied = true;
    if (!profile.OnDisk()) {
        profile.memoryFiles[target] = profile.memoryFiles[state.loadedFrom];
    } else {
        std::error_code ec;
        // Copied and not moved, so the file stays in place for the next save to rotate or for
        // another load.
        fs::copy_file(profile.Dir() / state.loadedFrom, profile.Dir() / target, ec);
        copied = !ec;
    }
    Log::Warning("Save: record \"%s\": %s; default kept%s%s", recordName.c_str(), problem.c_str(),
                 copied ? ", the file as read kept as " : " (the file could not be copied aside)",
                 copied ? target.c_str() : "");
}

// Reads a save from any folder with the caller's key, without touching files_, the current profile
// or the files themselves. Damaged copies are therefore not set aside but listed in problems,
// which may hold entries even when the backup was found good.
SaveFileRead SaveGameManager::ReadSaveFile(const fs::path& dataDir, const std::string& fileName, std::string_view key) {
    SaveFileRead result;
    for (const std::string& candidate : {fileName, Backup(fileName)}) {
        std::string bytes;
        std::string error;
        const engine::ReadResult read = engine::ReadOutsideFile(dataDir / candidate, kSaveFile, bytes, error);
        if (read == engine::ReadResult::Missing) continue;
        if (read == engine::ReadResult::Failed) {
            result.problems.push_back(error);
            continue;
        }
        std::string problem;
        if (Decode(std::move(bytes), key, result.records, problem)) {
            result.found = true;
            result.fileName = candidate;
            return result;
        }
        result.records.clear();
        result.problems.push_back((dataDir / candidate).string() + ": " + problem);
    }
    return result;
}

bool SaveGameManager::DecodeContent(std::string_view plain, LoadGameDictionary& out, std::string& problem) {
    out.clear();
    nlohmann::ordered_json doc;
    if (!ParseSaveJson(plain, doc, problem)) return false;
    if (!doc.is_object()) {
        problem = std::string("top level is ") + doc.type_name() + ", expected object";
        return false;
    }
    const auto keys = doc.find("_keys");
    const auto values = doc.find("_values");
    if (keys == doc.end() || !keys->is_array()) {
        problem = "_keys is missing or not an array";
        return false;
    }
    // A document without _values is accepted, and every record then gets an empty text.
    if (values != doc.end() && !values->is_array()) {
        problem = "_values is not an array";
        return false;
    }
    for (size_t i = 0; i < keys->size(); ++i) {
        const auto& key = (*keys)[i];
        if (!key.is_string()) {
            problem = "_keys[" + std::to_string(i) + "] is not a string";
            return false;
        }
        std::string value;
        // The two arrays pair up by index. Keys beyond the end of _values get an empty text, so
        // keys a and b with a single value leave b empty; surplus values are ignored.
        if (values != doc.end() && i < values->size()) {
            const auto& v = (*values)[i];
            if (!v.is_string()) {
                problem = "_values[" + std::to_string(i) + "] is not a string";
                return false;
            }
            value = v.get<std::string>();
            nlohmann::ordered_json record;
            std::string why;
            // Each text is parsed here only as a check. One bad record fails the whole file, which
            // makes the callers turn to the backup. An empty why means the text parsed but was not
            // an object.
            if (!value.empty() && (!ParseSaveJson(value, record, why) || !record.is_object())) {
                problem = "record \"" + key.get<std::string>() + "\" is not a JSON object" +
                          (why.empty() ? "" : " (" + why + ")");
                return false;
            }
        }
        out.emplace_back(key.get<std::string>(), std::move(value));
    }
    return true;
}

std::string SaveGameManager::EncodeContent(const LoadGameDictionary& records) {
    nlohmann::ordered_json keys = nlohmann::ordered_json::array();
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (const auto& [name, text] : records) {
        keys.push_back(name);
        // Each record goes in as a string holding JSON text, not as a nested object, which is the
        // form DecodeContent insists on.
        values.push_back(text);
    }
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    doc["_keys"] = std::move(keys);
    doc["_values"] = std::move(values);
    // Invalid UTF-8 in a record is replaced here; the default handler would throw and abort the
    // save.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kestrix
