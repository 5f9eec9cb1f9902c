// Content JSON: the parser and the typed-record reader behind every table and
// fighter record must reject anything without crashing or misbehaving. The
// same bytes are read as each kind of record the game loads.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "battle/Backdrop.h"
#include "battle/MapTemplates.h"
#include "data/ConfigRecords.h"
#include "effects/EffectDesign.h"
#include "effects/FighterEffectSpam.h"
#include "engine/resources/Records.h"
#include "fighters/CharacterInfo.h"
#include "modes/TowerManager.h"

namespace {

// Reads `json` as T; whatever was read must write back out.
template <class T>
void ReadAs(const nlohmann::json& json) {
    T value{};
    (void)kestrix::engine::ParseRecord(json, value, "fuzz");
    (void)kestrix::engine::WriteRecord(value).dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrix::fuzz::QuietLogs();
    auto json = nlohmann::json::parse(kestrix::fuzz::AsText(data, size), nullptr, false);
    if (json.is_discarded()) return 0;
    using namespace kestrix;
    ReadAs<CharacterInfo>(json);
    ReadAs<FighterEffectSet>(json);
    ReadAs<TowerConfig>(json);
    ReadAs<TowerSaveGameData>(json);
    // Table rows ({"records": [...]} holds an array of them).
    const nlohmann::json& rows = json.is_object() && json.contains("records") ? json["records"] : json;
    ReadAs<std::vector<ConfigFighterRecord>>(rows);
    ReadAs<std::vector<ConfigAIRecord>>(rows);
    ReadAs<std::vector<ConfigBattleMapRecord>>(rows);
    ReadAs<std::vector<ConfigGameModeRecord>>(rows);
    ReadAs<std::vector<ConfigDailyMissionRecord>>(rows);
    // An effect look and a map backdrop (a map's "backdrop" member, or the whole document).
    EffectDesign look;
    std::string error;
    (void)ParseEffectDesign(json, "fuzz", look, error);
    const nlohmann::json& backdrop = json.is_object() && json.contains("backdrop") ? json["backdrop"] : json;
    (void)ParseBackdrop(backdrop, "fuzz");
    // The whole map document as its template reads it (name, tag, bounds, spawns, backdrop).
    (void)CheckMapDocument(json, "Map/fuzz");
    return 0;
}
