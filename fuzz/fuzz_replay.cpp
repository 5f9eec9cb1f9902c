// Replay files: any bytes are refused with a reason, or give a replay that
// holds exactly the numbers the file wrote and saves and loads back the same.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "Replay.h"

namespace {

using kestrix::app::Replay;
using nlohmann::json;

// Traps instead of using assert, so the check also holds in builds with NDEBUG and the fuzzer sees
// a crash.
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

bool SameInput(const kestrix::app::ReplayInput& a, const kestrix::app::ReplayInput& b) {
    return a.frame == b.frame && a == b;
}

bool Same(const Replay& a, const Replay& b) {
    // Comparing the input sizes here lets the loop below index both lists with one counter.
    if (a.seed != b.seed || a.frames != b.frames || a.finalHash != b.finalHash || a.input.size() != b.input.size() ||
        a.rules != b.rules)
        return false;
    const auto &s = a.setup, &t = b.setup;
    if (s.mode != t.mode || s.player != t.player || s.npc != t.npc || s.map != t.map || s.difficulty != t.difficulty ||
        s.towerStage != t.towerStage || s.boostPower != t.boostPower || s.boostHp != t.boostHp ||
        s.boostKi != t.boostKi)
        return false;
    for (size_t i = 0; i < a.input.size(); ++i) {
        if (!SameInput(a.input[i], b.input[i])) return false;
    }
    return true;
}

// An accepted whole number must be the file's own, not a wrapped or cut one.
bool Holds(const json& doc, const char* key, long long value) {
    // A missing key throws, and nothing here catches it, so it ends the run like a failed check.
    const json& v = doc.at(key);
    // Large numbers are compared unsigned so they cannot wrap. The sign test is needed because -1
    // cast to unsigned equals 18446744073709551615, which a file may really contain.
    if (v.is_number_unsigned()) return v.get<uint64_t>() == static_cast<uint64_t>(value) && value >= 0;
    return v.is_number_integer() && v.get<long long>() == value;
}

void CheckAgainstFile(const std::string& text, const Replay& r) {
    // Parses the text a second time, independently of the loader, to have something to compare its
    // result with.
    const json doc = json::parse(text, nullptr, false);
    Check(doc.is_object());
    Check(Holds(doc, "player", r.setup.player) && Holds(doc, "npc", r.setup.npc) && Holds(doc, "map", r.setup.map) &&
          Holds(doc, "stage", r.setup.towerStage) && Holds(doc, "frames", r.frames) &&
          Holds(doc, "mode", static_cast<long long>(r.setup.mode)) &&
          Holds(doc, "difficulty", static_cast<long long>(r.setup.difficulty)));
    // Recorded rules are the file's own numbers too: resolved ids, never clamped into range.
    if (r.rules) {
        const json& rules = doc.at("rules");
        Check(Holds(rules, "playerId", r.rules->playerId) && Holds(rules, "npcId", r.rules->npcId) &&
              Holds(rules, "mapId", r.rules->mapId) && Holds(rules, "carriedHP", r.rules->carriedHP));
        Check(r.rules->playerId >= 0 && r.rules->npcId >= 0 && r.rules->mapId >= 0);
    }
    const json& inputs = doc.at("input");
    Check(inputs.size() == r.input.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const json& e = inputs[i];
        const auto& x = r.input[i];
        // Each entry is an array with the frame at 0 and the button masks at 3 and 4.
        Check(e[0].is_number_integer() && e[0].get<long long>() == x.frame);
        Check(e[3].get<uint64_t>() == x.held && e[4].get<uint64_t>() == x.pressed);
        // The axes are only required to be finite, not compared with the file. A NaN would also
        // never equal itself in the round trip.
        Check(std::isfinite(x.horizontal) && std::isfinite(x.vertical));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrix::fuzz::QuietLogs();
    namespace fs = std::filesystem;
    // The process id keeps parallel fuzzers from overwriting each other's files; the path is built
    // once per process.
    static const fs::path dir = fs::temp_directory_path() / ("kestrix-fuzz-replay-" + std::to_string(getpid()));
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path in = dir / "in.replay";
    const fs::path out = dir / "out.replay";
    {
        // The inner scope closes the stream, so all bytes are written out before the loader opens
        // the file.
        std::ofstream f(in, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    auto replay = kestrix::app::LoadReplay(in, error);
    if (!replay) {
        Check(!error.empty());  // a refusal always says why
        // Refusal is a normal outcome for random bytes; only accepted replays go through the
        // checks below.
        return 0;
    }
    CheckAgainstFile(std::string(kestrix::fuzz::AsText(data, size)), *replay);
    error.clear();
    Check(kestrix::app::SaveReplay(out, *replay, error));
    // Loading the saved copy and comparing it with the first replay shows that saving loses none
    // of the compared fields.
    auto back = kestrix::app::LoadReplay(out, error);
    Check(back.has_value() && Same(*replay, *back));
    return 0;
}
