// Content JSON: the parser and the typed-record reader behind every table and
// fighter record must reject anything without crashing or misbehaving.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "data/ConfigRecords.h"
#include "engine/resources/Records.h"
#include "fighters/CharacterInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrix::fuzz::QuietLogs();
    auto json = nlohmann::json::parse(kestrix::fuzz::AsText(data, size), nullptr, false);
    if (json.is_discarded()) return 0;
    kestrix::CharacterInfo info;
    (void)kestrix::engine::ParseRecord(json, info, "fuzz");
    std::vector<kestrix::ConfigFighterRecord> fighters;
    (void)kestrix::engine::ParseRecord(json, fighters, "fuzz");
    std::vector<kestrix::ConfigAIRecord> ai;
    (void)kestrix::engine::ParseRecord(json, ai, "fuzz");
    // Whatever was read must write back out.
    (void)kestrix::engine::WriteRecord(info).dump();
    return 0;
}
