/*
 * Compares two snapshots of the player's progress and reports each changed value as a short text
 * token. ProgressSnapshot builds the input from the progress record and the text that each save
 * record gives for itself; ProgressDiff then walks both sections through DiffObject, DiffValue and
 * DiffList, which append to one shared output list. DiffObject and DiffValue call each other to
 * descend into nested objects, and the name grows by one dotted part per level.
 */
#include "save/ProgressDiff.h"

#include <algorithm>
#include <cctype>

#include "save/DataManager.h"
#include "save/SaveJson.h"

namespace kestrix {
namespace {

using Json = nlohmann::ordered_json;

// The value a member missing on one side is compared with.
Json ZeroLike(const Json& other) {
    // A member that appears with value 5 shows as 0->5, while one that appears with 0, false or an
    // empty list gives no token, as it equals its own zero. One integer 0 serves all number types
    // because the JSON library compares numbers by value.
    switch (other.type()) {
        case Json::value_t::boolean: return false;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return 0;
        case Json::value_t::string: return "";
        case Json::value_t::array: return Json::array();
        case Json::value_t::object: return Json::object();
        default: return nullptr;
    }
}

// The replace handler matters: with the default one, dump throws on a string that is not valid
// UTF-8.
std::string Dump(const Json& v) { return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// Strings bare unless a bare one would not read back as one token.
std::string Show(const Json& v) {
    // An empty string or one such as "a b" is shown quoted and escaped, since tokens are joined by
    // spaces in the printed line.
    if (!v.is_string()) return Dump(v);
    const std::string& s = v.get_ref<const std::string&>();
    const bool bare = !s.empty() && std::none_of(s.begin(), s.end(), [](unsigned char c) {
        return std::isspace(c) != 0 || std::iscntrl(c) != 0;
    });
    return bare ? s : Dump(v);
}

std::string Join(const std::string& prefix, const std::string& key) {
    return prefix.empty() ? key : prefix + "." + key;
}

void DiffValue(const std::string& name, const Json& before, const Json& after, std::vector<std::string>& out);

void DiffObject(const std::string& prefix, const Json& before, const Json& after, std::vector<std::string>& out) {
    // Members of the newer side come first, in its order, and then those that only the older side
    // has.
    for (const auto& [key, value] : after.items()) {
        const auto old = before.find(key);
        DiffValue(Join(prefix, key), old != before.end() ? *old : ZeroLike(value), value, out);
    }
    for (const auto& [key, value] : before.items())
        if (!after.contains(key)) DiffValue(Join(prefix, key), value, ZeroLike(value), out);
}

// Elements matched one for one; what is left over was added or removed.
void DiffList(const std::string& name, const Json& before, const Json& after, std::vector<std::string>& out) {
    // Each old element can be matched once, so duplicates are counted: [1,1] against [1,2] gives
    // +=2 and -=1. A list that is only reordered gives nothing.
    std::vector<bool> used(before.size(), false);
    std::vector<std::string> removed;
    for (const Json& v : after) {
        bool matched = false;
        for (size_t i = 0; i < before.size() && !matched; ++i) {
            if (!used[i] && before[i] == v) used[i] = matched = true;
        }
        if (!matched) out.push_back(name + "+=" + Show(v));
    }
    for (size_t i = 0; i < before.size(); ++i)
        if (!used[i]) out.push_back(name + "-=" + Show(before[i]));
}

void DiffValue(const std::string& name, const Json& before, const Json& after, std::vector<std::string>& out) {
    // An object new on one side arrives here paired with {}, so its leaves get tokens of their
    // own. Values of different kinds fall through to the last line and are shown whole.
    if (before.is_object() && after.is_object()) return DiffObject(name, before, after, out);
    if (before.is_array() && after.is_array()) return DiffList(name, before, after, out);
    if (before != after) out.push_back(name + "=" + Show(before) + "->" + Show(after));
}

const Json& Member(const Json& doc, const char* key) {
    // Static, so the returned reference stays valid after the call. The other result refers into
    // doc, which must outlive its use.
    static const Json kEmpty = Json::object();
    if (!doc.is_object()) return kEmpty;
    const auto it = doc.find(key);
    return it != doc.end() && it->is_object() ? *it : kEmpty;
}

}  // namespace

Json RecordsJson(const LoadGameDictionary& records) {
    Json out = Json::object();
    for (const auto& [name, text] : records) {
        Json record = Json::object();  // an empty text: nothing saved for it
        std::string problem;
        // A failed parse resets the record, so nothing half read can enter the comparison.
        if (!text.empty() && !ParseSaveJson(text, record, problem)) record = Json::object();
        out[name] = std::move(record);
    }
    return out;
}

Json ProgressSnapshot(const GameSaveData& progress, const SaveGameDictionary& records) {
    LoadGameDictionary texts;
    texts.reserve(records.size());
    // A null record pointer gives an empty text, which RecordsJson turns into {}.
    for (const auto& [name, data] : records) texts.emplace_back(name, data != nullptr ? data->GetData() : "");
    Json progressRecord;
    std::string problem;
    if (!ParseSaveJson(progress.ToJson(), progressRecord, problem)) progressRecord = Json::object();
    Json doc = Json::object();
    doc["progress_record"] = std::move(progressRecord);
    doc["records"] = RecordsJson(texts);
    return doc;
}

Json LiveProgressSnapshot() { return ProgressSnapshot(DataManager::I()->saveData, SaveGameManager::I()->mMandatory); }

std::vector<std::string> ProgressDiff(const Json& before, const Json& after) {
    std::vector<std::string> out;
    DiffObject("", Member(before, "progress_record"), Member(after, "progress_record"), out);
    // The first key level here is the record name, so with an empty prefix the tokens still begin
    // with it, as in grant_journal.NextSerial=1->2.
    DiffObject("", Member(before, "records"), Member(after, "records"), out);
    return out;
}

std::string FormatProgressLine(const std::vector<std::string>& tokens) {
    if (tokens.empty()) return "progress: none";
    std::string line = "progress:";
    for (const std::string& t : tokens) line += " " + t;
    return line;
}

}  // namespace kestrix
