#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "save/GameSaveData.h"
#include "save/SaveGameManager.h"

namespace kestrix {

/// Record texts as JSON by name, in the given order; an empty or unreadable text gives {}.
[[nodiscard]] nlohmann::ordered_json RecordsJson(const LoadGameDictionary& records);

/// The progress record and the save records as they are in memory, shaped as --dump-save
/// shapes them: {"progress_record": {...}, "records": {name: {...}}}.
[[nodiscard]] nlohmann::ordered_json ProgressSnapshot(const GameSaveData& progress, const SaveGameDictionary& records);
/// The same for the live DataManager and SaveGameManager's mandatory records.
[[nodiscard]] nlohmann::ordered_json LiveProgressSnapshot();

/// One token per changed value between two snapshots: progress members by their JSON names,
/// then `record.Member` in record order. Scalars `name=old->new`, list elements `name+=V` /
/// `name-=V`, nested objects flattened with dots (`dt.ID.n=0->2`). A member missing on one
/// side counts as the zero of the other side's type (a new daily task starts at 0).
[[nodiscard]] std::vector<std::string> ProgressDiff(const nlohmann::ordered_json& before,
                                                    const nlohmann::ordered_json& after);

/// "progress: TOKEN TOKEN..." or "progress: none".
[[nodiscard]] std::string FormatProgressLine(const std::vector<std::string>& tokens);

}  // namespace kestrix
