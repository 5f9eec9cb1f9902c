// kestrix-sim: plays many whole matches headless, autoplayer against the AI,
// each in its own world on a worker thread, and prints one JSON summary.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "SimOptions.h"
#include "battle/BattleRun.h"
#include "data/ConfigDataManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Random.h"

using namespace kestrix;

namespace {

struct MatchPlan {
    BattleSetup setup;
    uint64_t seed = 0;
};

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The fighters a random pick may land on: never the ones still to come.
std::vector<int> PlayableFighters() {
    std::vector<int> out;
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    for (size_t i = 0; i < fighters->records.size(); ++i) {
        if (fighters->records[i].price_type != CurrencyType::COMMING_SOON) out.push_back(static_cast<int>(i));
    }
    return out;
}

// A match's choices come from (seed, index) alone, so the batch is the same on any thread count.
MatchPlan PlanMatch(const sim::SimOptions& o, int index, const std::vector<int>& playable, int mapCount) {
    MatchPlan plan;
    plan.seed = engine::Random::Mix(o.seed, static_cast<uint64_t>(index));
    engine::Random pick(engine::Random::Mix(plan.seed, 0x6d61746368ull));
    BattleSetup& s = plan.setup;
    s.mode = o.mode;
    s.difficulty = o.difficulty;
    s.playerSkill = o.playerSkill;
    s.autoplay = true;
    s.player = o.player >= 0 ? o.player : playable[static_cast<size_t>(pick.Range(0, static_cast<int>(playable.size())))];
    if (o.npc >= 0) {
        s.npc = o.npc;
    } else {
        std::vector<int> others;
        for (int f : playable)
            if (f != s.player) others.push_back(f);
        if (others.empty()) others = playable;
        s.npc = others[static_cast<size_t>(pick.Range(0, static_cast<int>(others.size())))];
    }
    s.map = o.map >= 0 ? o.map : pick.Range(0, mapCount);
    return plan;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    sim::SimParse parsed = sim::ParseSimOptions(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "kestrix-sim: %s\n\n%s", parsed.error.c_str(), sim::SimUsage().c_str());
        return 2;
    }
    const sim::SimOptions& o = parsed.options;
    if (o.help) {
        std::printf("%s", sim::SimUsage().c_str());
        return 0;
    }
    if (!ConfigDataManager::LoadAll()) {
        std::fprintf(stderr, "kestrix-sim: the data tables could not be loaded\n");
        return 1;
    }
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    const ConfigBattleMap* maps = ConfigDataManager::configBattleMap();
    int fighterCount = static_cast<int>(fighters->records.size());
    int mapCount = maps != nullptr ? static_cast<int>(maps->records.size()) : 0;
    std::vector<int> playable = PlayableFighters();
    for (auto [name, id] : {std::pair{"--player", o.player}, std::pair{"--npc", o.npc}}) {
        if (id >= fighterCount) {
            std::fprintf(stderr, "kestrix-sim: %s: no fighter %d (there are %d)\n", name, id, fighterCount);
            return 2;
        }
    }
    if (o.map >= mapCount) {
        std::fprintf(stderr, "kestrix-sim: --map: no map %d (there are %d)\n", o.map, mapCount);
        return 2;
    }
    if (playable.empty() || mapCount == 0) {
        std::fprintf(stderr, "kestrix-sim: no playable fighter or map in the tables\n");
        return 1;
    }
    std::optional<std::filesystem::path> overrideDir;
    if (!o.dataDir.empty()) overrideDir = std::filesystem::path(o.dataDir);
    auto dataDir = engine::DataDir::Resolve(overrideDir);
    if (!dataDir) {
        std::fprintf(stderr, "kestrix-sim: no usable data directory\n");
        return 1;
    }

    std::vector<MatchPlan> plans;
    plans.reserve(static_cast<size_t>(o.matches));
    for (int m = 0; m < o.matches; ++m) plans.push_back(PlanMatch(o, m, playable, mapCount));

    // Worker worlds must never open an audio device.
    engine::AudioSystem::SetMode(engine::AudioMode::Disabled);
    int threads = std::max(1, std::min(o.threads, std::max(1, o.matches)));
    std::vector<BattleOutcome> results(plans.size());
    std::atomic<int> next{0};
    auto start = std::chrono::steady_clock::now();
    auto work = [&] {
        for (int m = next.fetch_add(1); m < o.matches; m = next.fetch_add(1)) {
            const MatchPlan& plan = plans[static_cast<size_t>(m)];
            results[static_cast<size_t>(m)] = PlayHeadlessMatch(plan.setup, plan.seed, o.maxFrames, *dataDir);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (auto& t : pool) t.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    struct Row {
        int matches = 0, wins = 0;
    };
    std::map<int, Row> rows;
    int playerWins = 0, npcWins = 0, unfinished = 0;
    long long frames = 0, defeated = 0;
    uint64_t hash = engine::Random::Mix(o.seed, static_cast<uint64_t>(o.matches));
    for (size_t m = 0; m < results.size(); ++m) {
        const BattleOutcome& r = results[m];
        const BattleSetup& s = plans[m].setup;
        frames += r.frames;
        defeated += r.opponentsDefeated;
        rows[s.player].matches++;
        if (s.npc != s.player) rows[s.npc].matches++;
        if (!r.ended) {
            ++unfinished;
        } else if (r.playerWon) {
            ++playerWins;
            rows[s.player].wins++;
        } else {
            ++npcWins;
            if (s.npc != s.player) rows[s.npc].wins++;
        }
        uint64_t tag = (r.ended ? 1u : 0u) | (r.playerWon ? 2u : 0u);
        hash = engine::Random::Mix(hash, r.hash);
        hash = engine::Random::Mix(hash, (static_cast<uint64_t>(r.frames) << 2) | tag);
    }

    if (!o.json) {
        std::printf("%d matches: player %d, npc %d, unfinished %d; %lld frames in %.2f s on %d threads (%.0f frames/s); "
                    "hash %016" PRIx64 "\n",
                    o.matches, playerWins, npcWins, unfinished, frames, seconds, threads,
                    seconds > 0 ? static_cast<double>(frames) / seconds : 0.0, hash);
        return 0;
    }
    std::string out = "{";
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "\"matches\": %d, \"player_wins\": %d, \"npc_wins\": %d, \"unfinished\": %d, \"opponents_defeated\": %lld, "
                  "\"frames_total\": %lld, \"mean_frames_per_match\": %.1f, \"wall_seconds\": %.3f, "
                  "\"frames_per_second\": %.1f, \"threads\": %d, \"seed\": %" PRIu64
                  ", \"mode\": \"%s\", \"difficulty\": \"%s\", \"player_skill\": \"%s\", \"max_frames\": %d, "
                  "\"state_hash\": \"%016" PRIx64 "\", \"fighters\": [",
                  o.matches, playerWins, npcWins, unfinished, defeated, frames,
                  o.matches > 0 ? static_cast<double>(frames) / o.matches : 0.0, seconds,
                  seconds > 0 ? static_cast<double>(frames) / seconds : 0.0, threads, o.seed, GameModeName(o.mode),
                  GameDifficultName(o.difficulty), GameDifficultName(o.playerSkill), o.maxFrames, hash);
    out += buf;
    bool first = true;
    for (const auto& [id, row] : rows) {
        std::snprintf(buf, sizeof buf, "%s{\"id\": %d, \"name\": %s, \"matches\": %d, \"wins\": %d}", first ? "" : ", ",
                      id, JsonString(fighters->records[static_cast<size_t>(id)].name).c_str(), row.matches, row.wins);
        out += buf;
        first = false;
    }
    out += "]}";
    std::printf("%s\n", out.c_str());
    return 0;
}
