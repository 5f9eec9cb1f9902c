/*
 * Keeps typed preference values in a map and carries them to and from a JSON file. Constructing
 * with a folder loads at once; the setters and getters then touch only the map, and Save writes
 * the whole map back. On disk each value is an object with a type tag "t" and a payload "v", so
 * the int 2 and the float 2 stay apart: Serialize produces that form and ReadEntry checks it. What
 * loading found wrong with the file is kept in two flags with their reasons, and Save consults
 * both before it writes.
 */
#include "engine/platform/Prefs.h"

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/OutsideFile.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kestrix::engine {
namespace {

// Stays set until the setter is called again on the same thread, so a test has to put None back
// before a later Save there can run to its end.
thread_local Prefs::FailPoint tFailPoint = Prefs::FailPoint::None;

// The progress record lives in here as text; a few megabytes is far beyond any real store.
const OutsideFileKind& kPrefsFile = Prefs::kFileKind;

// JSON has no NaN or infinity; such floats are kept as these strings.
constexpr const char* kNan = "nan";
constexpr const char* kInf = "inf";
constexpr const char* kNegInf = "-inf";

// Reads one {"t":..,"v":..} entry; false when it is not a well-formed entry.
template <class Value>
bool ReadEntry(const nlohmann::json& entry, Value& out) {
    // Exactly two members: once both lookups below succeed there is no room for an unknown third.
    if (!entry.is_object() || entry.size() != 2) return false;
    const auto type = entry.find("t");
    const auto value = entry.find("v");
    if (type == entry.end() || value == entry.end() || !type->is_string()) return false;
    const std::string& t = type->get_ref<const std::string&>();
    if (t == "i") {
        // The parser stores a non-negative integer as unsigned, so 5 comes through here and -5
        // goes on below. The range is compared before the cast; 2147483648 is refused instead of
        // turning into a negative int.
        if (value->is_number_unsigned()) {
            const auto v = value->get<uint64_t>();
            if (v > static_cast<uint64_t>(INT_MAX)) return false;
            out = static_cast<int>(v);
            return true;
        }
        // A number written as 3.0, or one too large for 64 bits, was parsed as floating point and
        // is refused here.
        if (!value->is_number_integer()) return false;
        const auto v = value->get<int64_t>();
        if (v < INT_MIN || v > INT_MAX) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (t == "f") {
        // Whole numbers count too, so a payload of 1 loads as 1.0f.
        if (value->is_number()) {
            out = static_cast<float>(value->get<double>());
            return true;
        }
        if (!value->is_string()) return false;
        const std::string& s = value->get_ref<const std::string&>();
        if (s == kNan) out = std::numeric_limits<float>::quiet_NaN();
        else if (s == kInf) out = std::numeric_limits<float>::infinity();
        else if (s == kNegInf) out = -std::numeric_limits<float>::infinity();
        else return false;
        return true;
    }
    if (t == "s") {
        if (!value->is_string()) return false;
        out = value->get<std::string>();
        return true;
    }
    // An unknown tag fails the entry, and through Load the whole file with it.
    return false;
}

}  // namespace

void Prefs::SetFailPointForTests(FailPoint point) { tFailPoint = point; }

Prefs::Prefs(const std::filesystem::path& dataDir) : dir_(dataDir), file_(dataDir / kFileName) { Load(); }

// Reading, the nesting check, parsing and conversion run in turn. `reason` is empty as long as all
// went well, so a step is skipped once an earlier one has failed.
void Prefs::Load() {
    values_.clear();
    RemoveStaleTempFilesIn(dir_);
    std::string text;
    std::string error;
    std::string reason;
    switch (ReadOutsideFile(file_, kPrefsFile, text, error)) {
        // Both flags stay clear, so a later Save goes straight to writing the file.
        case ReadResult::Missing: return;
        case ReadResult::Failed:
            // Not its content (permissions, a folder, a link loop, a device): nothing
            // here may move or replace it, so this run keeps its values in memory only.
            keptAsIs_ = true;
            keptAsIsReason_ = error;
            Log::Error("%s; starting empty, the file is left as it is and not saved over", error.c_str());
            return;
        // Treated like damaged content: nothing is parsed and the file is moved aside.
        case ReadResult::TooLarge: reason = error; break;
        case ReadResult::Ok: break;
    }

    nlohmann::json doc;
    // The check writes its reason into `reason` itself and the prefix is added after; a failure
    // thus leaves it non-empty, which keeps the parser away from the text.
    if (reason.empty() && !JsonDepthWithin(text, reason)) reason = "JSON " + reason;
    if (reason.empty()) {
        try {
            doc = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception& e) {
            // The parser's message can quote the input, hence the cut and the cleaning.
            reason = ForLog(e.what(), 200);
        }
    }
    // Filled apart from values_, so one bad entry leaves the store empty rather than half loaded.
    std::map<std::string, Value, std::less<>> loaded;
    if (reason.empty()) {
        if (!doc.is_object()) {
            reason = std::string("top level is ") + doc.type_name() + ", expected object";
        } else {
            for (const auto& [key, entry] : doc.items()) {
                Value value;
                if (!ReadEntry(entry, value)) {
                    reason = "entry '" + ForLog(key) + "' is not a typed value";
                    break;
                }
                loaded.emplace(key, std::move(value));
            }
        }
    }
    if (reason.empty()) {
        values_ = std::move(loaded);
        return;
    }
    if (!MoveAside(reason)) {
        unreadableInPlace_ = true;
        unreadableReason_ = reason;
    }
}

// Logs on success and on failure, so callers add no line of their own; values_ is not touched.
bool Prefs::MoveAside(const std::string& reason) {
    std::string error;
    const auto target = MoveFileAside(file_, "corrupt", error);
    if (!target) {
        Log::Error("Prefs: %s is unreadable (%s) and could not be moved aside: %s; starting empty", file_.c_str(),
                   reason.c_str(), error.c_str());
        return false;
    }
    Log::Warning("Prefs: %s is unreadable (%s); moved aside to %s, starting empty", file_.c_str(), reason.c_str(),
                 target->filename().c_str());
    return true;
}

// A float 0.5 under "volume" becomes "volume": {"t": "f", "v": 0.5}. The json object sorts its
// keys, so equal stores give equal text.
std::string Prefs::Serialize() const {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        nlohmann::json entry = nlohmann::json::object();
        if (const int* i = std::get_if<int>(&value)) {
            entry["t"] = "i";
            entry["v"] = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            entry["t"] = "f";
            if (std::isnan(*f)) entry["v"] = kNan;
            else if (std::isinf(*f)) entry["v"] = *f > 0 ? kInf : kNegInf;
            else entry["v"] = static_cast<double>(*f);
        } else {
            entry["t"] = "s";
            entry["v"] = std::get<std::string>(value);
        }
        doc[key] = std::move(entry);
    }
    // The setters take any bytes, but dump is strict by default and throws on text that is not
    // UTF-8. The second dump keeps one such value from blocking the save of all the others.
    try {
        return doc.dump(1, '\t') + "\n";
    } catch (const nlohmann::json::type_error&) {
        Log::Warning("Prefs: a key or string value is not valid UTF-8; its invalid bytes are saved as U+FFFD");
        return doc.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
    }
}

bool Prefs::Save() {
    // Counts as success, so callers need no special case for a store without a file.
    if (InMemory()) return true;
    // Nothing clears this flag after loading, so the refusal lasts as long as the object.
    if (keptAsIs_) {
        Log::Error("Prefs: not saved: %s could not be read at start-up and is kept as it is (%s)", file_.c_str(),
                   keptAsIsReason_.c_str());
        return false;
    }
    if (unreadableInPlace_) {
        // MoveAside has logged why when it fails again; the file stays as it is.
        if (std::filesystem::exists(file_) && !MoveAside(unreadableReason_)) return false;
        // Reached when the file has vanished or the move has now worked; later saves skip this
        // step.
        unreadableInPlace_ = false;
    }
    const std::string text = Serialize();
    AtomicWriteStop stop = AtomicWriteStop::None;
    if (tFailPoint == FailPoint::MidTempWrite) stop = AtomicWriteStop::MidTempWrite;
    if (tFailPoint == FailPoint::BeforeRename) stop = AtomicWriteStop::BeforeRename;
    std::string error;
    // A failed write leaves values_ as it was, so Save can be called again.
    if (!WriteFileAtomically(file_, text, error, stop)) {
        Log::Error("Prefs: save failed: %s", error.c_str());
        return false;
    }
    return true;
}

// Replaces the type along with the value: after SetInt on a key that held a string, GetString
// gives its default.
void Prefs::SetInt(std::string_view key, int value) { values_.insert_or_assign(std::string(key), value); }

int Prefs::GetInt(std::string_view key, int defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v != nullptr ? *v : defaultValue;
}

void Prefs::SetFloat(std::string_view key, float value) { values_.insert_or_assign(std::string(key), value); }

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v != nullptr ? *v : defaultValue;
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), std::string(value));
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v != nullptr ? *v : std::string(defaultValue);
}

bool Prefs::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

// The file keeps its old content until the next Save.
void Prefs::DeleteAll() { values_.clear(); }

}  // namespace kestrix::engine
