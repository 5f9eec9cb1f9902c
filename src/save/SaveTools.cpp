/*
 * Dumps or resets the save of a given data dir, working on that folder rather than on the current
 * world's profile. The dump decodes the mandatory file, adds the progress record from the
 * preferences file and returns both as one JSON document; a progress record that can't be read
 * becomes a note, not a failure. The reset deletes the save files first and the progress key last,
 * and carries on after a file it can't delete.
 */
#include "save/SaveTools.h"

#include <nlohmann/json.hpp>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/Prefs.h"
#include "save/DataManager.h"
#include "save/ProgressDiff.h"
#include "save/SaveGameManager.h"
#include "save/SaveJson.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The progress record as the preferences file holds it, read without touching the file.
Json ReadProgressRecord(const fs::path& dataDir, std::string& note) {
    std::string text;
    std::string error;
    const fs::path file = dataDir / engine::Prefs::kFileName;
    switch (engine::ReadOutsideFile(file, engine::Prefs::kFileKind, text, error)) {
        case engine::ReadResult::Missing: note = "no preferences file"; return nullptr;
        case engine::ReadResult::TooLarge:
        case engine::ReadResult::Failed: note = error; return nullptr;
        case engine::ReadResult::Ok: break;
    }
    Json prefs;
    // JSON is parsed twice: the preferences file is an object, and the "v" member of its progress
    // entry is a string holding a JSON document of its own. The size and depth limits apply to
    // each parse separately. `error` stays empty when the text parses but isn't an object, so the
    // note then carries no reason.
    if (!ParseSaveJson(text, prefs, error) || !prefs.is_object()) {
        note = file.string() + " is unreadable" + (error.empty() ? "" : ": " + error);
        return nullptr;
    }
    const auto entry = prefs.find(DataManager::kSaveKey);
    if (entry == prefs.end()) {
        note = "no progress record stored (a fresh record is used)";
        return nullptr;
    }
    // Both branches give an iterator of the same entry, so the one comparison with end() covers an
    // entry that isn't an object as well as one without "v".
    const auto value = entry->is_object() ? entry->find("v") : entry->end();
    if (value == entry->end() || !value->is_string()) {
        note = std::string("\"") + DataManager::kSaveKey + "\" is not text";
        return nullptr;
    }
    Json record;
    if (!ParseSaveJson(value->get<std::string>(), record, error) || !record.is_object()) {
        note = std::string("\"") + DataManager::kSaveKey + "\" is unreadable" + (error.empty() ? "" : ": " + error);
        return nullptr;
    }
    return record;
}

}  // namespace

bool DumpSave(const fs::path& dataDir, std::string& json, std::string& error) {
    // The key comes from the folder being dumped, by the same call SaveProfile::UseDataDir makes
    // for its own folder.
    const std::string key = engine::DeviceId::ForDataDir(dataDir);
    const SaveFileRead read = SaveGameManager::ReadSaveFile(dataDir, SaveGameManager::MANDATORY_SAVE_NAME, key);
    if (!read.found) {
        error = "no readable save in " + dataDir.string();
        for (const auto& p : read.problems) error += "; " + p;
        if (read.problems.empty())
            error += " (neither " + std::string(SaveGameManager::MANDATORY_SAVE_NAME) + " nor its backup exists)";
        return false;
    }
    Json doc = Json::object();
    doc["data_dir"] = dataDir.string();
    doc["save_file"] = (dataDir / read.fileName).string();
    doc["from_backup"] = read.fileName != SaveGameManager::MANDATORY_SAVE_NAME;
    doc["records"] = RecordsJson(read.records);
    // Problems can accompany a successful read, for instance when the main file was unusable and
    // the backup decoded.
    if (!read.problems.empty()) doc["problems"] = read.problems;
    std::string note;
    doc["progress_file"] = (dataDir / engine::Prefs::kFileName).string();
    doc["progress_record"] = ReadProgressRecord(dataDir, note);
    if (!note.empty()) doc["progress_note"] = note;
    // With the default strict handler, dump throws on invalid UTF-8; replace writes a substitution
    // character, so damaged text can still be shown.
    json = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return true;
}

bool ResetSave(const fs::path& dataDir, std::string& report) {
    bool ok = true;
    for (const char* base : {SaveGameManager::MANDATORY_SAVE_NAME, SaveGameManager::OPTIONAL_SAVE_NAME}) {
        for (const std::string& name : {std::string(base), "_" + std::string(base)}) {
            std::error_code ec;
            if (!fs::exists(dataDir / name, ec)) continue;
            if (fs::remove(dataDir / name, ec)) {
                report += "deleted " + (dataDir / name).string() + "\n";
            } else {
                report += "cannot delete " + (dataDir / name).string() + ": " + ec.message() + "\n";
                ok = false;
            }
        }
    }
    engine::Prefs prefs(dataDir);
    if (prefs.HasKey(DataManager::kSaveKey)) {
        prefs.DeleteKey(DataManager::kSaveKey);
        // The deletion is reported only once Save has returned true; until then it is a change to
        // this Prefs object.
        if (prefs.Save()) {
            report += std::string("deleted the progress record (\"") + DataManager::kSaveKey + "\" in " +
                      prefs.FilePath().string() + ")\n";
        } else {
            report += "cannot rewrite " + prefs.FilePath().string() + "\n";
            ok = false;
        }
    }
    // `report` is appended to throughout, so this line appears only if the caller passed it empty
    // and no step above added to it.
    if (report.empty()) report = "nothing to delete in " + dataDir.string() + "\n";
    return ok;
}

}  // namespace kestrix
