#pragma once

// The reading half of BNDataTable; include it where tables are loaded (and
// instantiate there), not in headers.

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "data/BNDataTable.h"
#include "engine/resources/Records.h"

namespace kestrix {

/// The rows of a table document, read as a record so log lines name "records[3].field".
template <class T>
struct BNDataTableRows {
    std::vector<T> records;
    KX_RECORD_FRIEND(BNDataTableRows, records)
};

template <class T>
bool BNDataTable<T>::Load(std::string_view resourcePath) {
    auto json = engine::Resources::LoadJson(resourcePath);
    if (!json) return false;
    std::string context(resourcePath);
    if (!json->is_object() || !json->contains("records") || !(*json)["records"].is_array()) {
        engine::Log::Error("%s: not a data table (no records array)", context.c_str());
        return false;
    }
    BNDataTableRows<T> rows;
    if (!engine::ParseRecord(*json, rows, context)) return false;
    BNDataTable<T> loaded;
    loaded.records = std::move(rows.records);
    if (auto it = json->find("primaryKeyName"); it != json->end() && it->is_string())
        loaded.primaryKeyName = it->template get<std::string>();
    *this = std::move(loaded);
    return true;
}

}  // namespace kestrix
