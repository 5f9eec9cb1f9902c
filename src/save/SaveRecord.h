#pragma once

#include <string>

#include "engine/resources/Records.h"
#include "save/SaveGameManager.h"
#include "save/SaveJson.h"

namespace kestrix {

/// A manager's SetData for a plain record: "" gives `fresh`; otherwise the text is read
/// over `fresh` (missing members keep their fresh values). A bad member keeps its fresh
/// value and the save file it came from is kept aside (SaveGameManager::ReportRecordProblem).
template <class T>
void ReadSavedRecord(const std::string& text, T& out, const std::string& recordName, const T& fresh = T{}) {
    out = fresh;
    if (text.empty()) return;
    nlohmann::ordered_json doc;
    std::string problem;
    if (!ParseSaveJson(text, doc, problem)) {
        SaveGameManager::I()->ReportRecordProblem(recordName, problem);
        return;
    }
    T read = fresh;
    if (!engine::ParseRecordStrict(doc, read, "save record \"" + recordName + "\"", &problem)) {
        SaveGameManager::I()->ReportRecordProblem(recordName, problem.empty() ? "not an object" : problem);
    }
    out = std::move(read);
}

/// The record as the save file stores it: members in order, no whitespace.
template <class T>
[[nodiscard]] std::string SavedRecordText(const T& record) {
    return engine::WriteRecordText(record);
}

}  // namespace kestrix
