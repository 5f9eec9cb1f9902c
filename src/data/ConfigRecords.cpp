#include "data/ConfigRecords.h"

#include "data/BNDataTableLoad.h"

namespace kestrix {

// The tables are read here only.
template class BNDataTable<ConfigBattleMapRecord>;
template class BNDataTable<ConfigFighterRecord>;
template class BNDataTable<ConfigAIRecord>;
template class BNDataTable<ConfigGameModeRecord>;
template class BNDataTable<ConfigDailyMissionRecord>;

std::vector<std::string> ConfigFighterRecord::GetLevelData() const {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t comma = level_data.find(',', start);
        out.push_back(level_data.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

std::vector<ConfigAIRecord> ConfigAI::GetAiLevel(int difficult) const {
    std::vector<ConfigAIRecord> out;
    for (const auto& r : records) {
        if (r.diffcult == difficult) out.push_back(r);
    }
    return out;
}

}  // namespace kestrix
