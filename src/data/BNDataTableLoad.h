#pragma once

// The reading half of BNDataTable; include it where tables are loaded (and
// instantiate there), not in headers.

#include <nlohmann/json.hpp>

#include "data/BNDataTable.h"
#include "engine/resources/Records.h"

namespace kestrix {

template <class T>
bool BNDataTable<T>::Load(std::string_view resourcePath) {
    auto json = engine::Resources::LoadJson(resourcePath);
    if (!json) return false;
    std::string context(resourcePath);
    if (!json->is_object() || !json->contains("records") || !(*json)["records"].is_array()) {
        engine::Log::Error("%s: not a data table (no records array)", context.c_str());
        return false;
    }
    BNDataTable<T> loaded;
    if (!engine::ParseRecord((*json)["records"], loaded.records, context + ".records")) return false;
    if (auto it = json->find("primaryKeyName"); it != json->end() && it->is_string())
        loaded.primaryKeyName = it->template get<std::string>();
    *this = std::move(loaded);
    return true;
}

}  // namespace kestrix
