/*
 * Plays a batch of battles without rendering and turns their outcomes into totals, per-fighter
 * rows, a hash and printable text. CheckBatch comes first, since it loads the tables that planning
 * and the summary index without checking again. RunBatch then fixes every plan on the calling
 * thread, hands the plans to PlayMatches, and reads outcomes and tallies only after the workers
 * have been joined. Plans, outcomes and tallies share one index, the match number, which ties a
 * result to its fighters and map.
 */
#include "sim/SimRunner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <thread>
#include <unistd.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Random.h"
#include "engine/runtime/Services.h"
#include "battle/BattleContext.h"
#include "data/ConfigDataManager.h"
#include "fighters/FighterEnums.h"
#include "services/SceneSetup.h"
#include "sim/BattleChoices.h"

namespace kestrix::sim {
namespace {

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // The escape takes six characters and the terminator one, so eight bytes hold it.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The batch's own empty folder: made fresh (a name nobody else has), removed with the batch.
class ThrowawayDir {
public:
    ThrowawayDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kestrix-sim-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so tmpl is the real path
        // afterwards. On failure path_ stays empty, which RunBatch reports as having no data
        // directory.
        if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
    }
    ~ThrowawayDir() {
        // With an error code a failed removal is not thrown out of the destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would be a second owner, and the first one destroyed would delete the folder under
    // the other.
    ThrowawayDir(const ThrowawayDir&) = delete;
    ThrowawayDir& operator=(const ThrowawayDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

int MapCount() {
    const ConfigBattleMap* maps = ConfigDataManager::configBattleMap();
    return maps != nullptr ? static_cast<int>(maps->records.size()) : 0;
}

}  // namespace

void EventTally::operator()(const BattleEvent& e) {
    const auto side = static_cast<size_t>(e.side);
    // The side indexes the two-element arrays below; a negative value becomes a huge size_t, so
    // one comparison covers both ends.
    if (side > 1) return;
    switch (e.kind) {
        case BattleEventKind::UltimateUsed:
            ++tally.ultimates;
            if (e.side == BattleSide::Player) ++tally.playerUltimates;
            break;
        case BattleEventKind::UltimatePhase:
            if (e.side == BattleSide::Player && e.detail == static_cast<int32_t>(UltimatePhase::Release))
                ++tally.playerUltimatesLanded;
            break;
        case BattleEventKind::ClashStart:
            // Either side may show the contest; it is one clash.
            if (!inClash_[0] && !inClash_[1]) ++tally.clashes;
            // Another start counts only once both flags are down: start on side 0, start on side
            // 1, end on side 0, start on side 0 is still one clash.
            inClash_[side] = true;
            break;
        case BattleEventKind::ClashEnd: inClash_[side] = false; break;
        case BattleEventKind::KnockOut: knockOutFrame_[side] = e.frame; break;
        case BattleEventKind::Hit:
            if (knockOutFrame_[side] == e.frame) {
                // Clearing the frame whatever the cause lets one knock-out be credited once, even
                // if further hits land on that side in the same frame.
                knockOutFrame_[side] = -1;
                const auto hit = static_cast<HitDataIndexName>(e.hitIndex);
                if (hit == HitDataIndexName::ULTIMATE_MOVE_0 || hit == HitDataIndexName::ULTIMATE_MOVE_1 ||
                    hit == HitDataIndexName::ULTIMATE_MOVE_LOSE)
                    ++tally.knockoutsByUltimate;
            }
            break;
        default: break;
    }
}

// Batch totals are built through this operator alone, so a counter added to MatchTally must be
// added here too or its total stays zero.
MatchTally& MatchTally::operator+=(const MatchTally& o) {
    ultimates += o.ultimates;
    playerUltimates += o.playerUltimates;
    playerUltimatesLanded += o.playerUltimatesLanded;
    clashes += o.clashes;
    knockoutsByUltimate += o.knockoutsByUltimate;
    return *this;
}

double BatchSummary::PlayerUltimateLandedShare() const {
    // The cast keeps the division from truncating: 3 landed of 4 gives 0.75, not 0.
    return total.playerUltimates > 0 ? static_cast<double>(total.playerUltimatesLanded) / total.playerUltimates : 0.0;
}

std::vector<int> PlayableFighters() {
    std::vector<int> out;
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr) return out;
    // The ids are positions in the table, so skipped records leave gaps: three records with the
    // middle one still to come give {0, 2}.
    for (size_t i = 0; i < fighters->records.size(); ++i) {
        if (fighters->records[i].price_type != CurrencyType::COMMING_SOON) out.push_back(static_cast<int>(i));
    }
    return out;
}

MatchPlan PlanMatch(const BatchSettings& o, int index, const std::vector<int>& playable, int mapCount) {
    MatchPlan plan;
    plan.seed = engine::Random::Mix(o.seed, static_cast<uint64_t>(index));
    // The choices draw from a generator of their own, seeded by mixing the match seed again; the
    // match seed itself goes on to the services and the autoplay.
    engine::Random pick(engine::Random::Mix(plan.seed, 0x6d61746368ull));
    BattleSetup& s = plan.setup;
    s.mode = o.mode;
    s.difficulty = o.difficulty;
    s.playerSkill = o.playerSkill;
    s.autoplay = true;
    // Draws run in a fixed order: player, opponent, map. Reordering them would change the plans a
    // given seed yields. The list must not be empty, which CheckBatch makes sure of.
    s.player =
        o.player >= 0 ? o.player : playable[static_cast<size_t>(pick.Range(0, static_cast<int>(playable.size())))];
    if (o.npc >= 0) {
        s.npc = o.npc;
    } else {
        std::vector<int> others;
        for (int f : playable)
            if (f != s.player) others.push_back(f);
        // With {0, 3, 5} playable and player 3, the opponent comes from {0, 5}. Only when the
        // player is the sole playable fighter does the pick fall back to a mirror match.
        if (others.empty()) others = playable;
        s.npc = others[static_cast<size_t>(pick.Range(0, static_cast<int>(others.size())))];
    }
    s.map = o.map >= 0 ? o.map : pick.Range(0, mapCount);
    return plan;
}

BattleOutcome PlayTalliedMatch(const MatchPlan& plan, int maxFrames, const std::filesystem::path& dataDir,
                               MatchTally& tally) {
    // PlayHeadlessMatch's steps, with a listener on the stream from before the battle is built.
    BattleOutcome outcome;
    EventTally counter;  // outlives the world whose stream calls it
    {
        engine::World world;
        world.MakeCurrent();
        world.SetRenderingEnabled(false);
        // Matches the 1/30 second step passed to the world below; change both together.
        world.time().targetFrameRate = 30;
        engine::Services::Configure(dataDir, plan.seed);
        RegisterScenes(world);
        BattleContext& ctx = BattleContext::Current();
        ctx.buildViews = false;
        ctx.events.Subscribe([&counter](const BattleEvent& e) { counter(e); });
        bool loaded = PrepareBattle(plan.setup) && world.scenes().LoadSceneImmediate(SceneIndex::Battle);
        if (loaded && StartAutoplay(plan.setup, plan.seed)) {
            // A fight still running after maxFrames steps is left with its result not ended, and
            // RunBatch counts it as unfinished.
            for (int f = 0; f < maxFrames; ++f) {
                world.Step(1.0 / 30.0);
                if (BattleContext::Current().result.ended) break;
            }
        }
        // Read while the world still exists, and also when loading or autoplay failed, so that
        // RunBatch can look at the outcome's failure text.
        outcome = ReadBattleOutcome();
    }
    // A worker goes on to further matches, so the singletons are reset between them, after the
    // world's own teardown.
    engine::ResetAllSingletons();
    tally = counter.tally;
    return outcome;
}

std::vector<BattleOutcome> PlayMatches(const std::vector<MatchPlan>& plans, int threads, int maxFrames,
                                       const std::filesystem::path& dataDir, std::vector<MatchTally>* tallies) {
    // Worker worlds must never open an audio device.
    engine::AudioSystem::SetMode(engine::AudioMode::Disabled);
    // Both vectors get their full size before any thread starts. Each worker writes only the slots
    // of the matches it took, so no lock is needed and nothing reallocates.
    std::vector<BattleOutcome> results(plans.size());
    std::vector<MatchTally> counted(plans.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // fetch_add gives each index to one worker. With 3 plans and 2 threads, 0, 1 and 2 are
        // played, and drawing 3 and 4 ends the two loops.
        for (size_t m = next.fetch_add(1); m < plans.size(); m = next.fetch_add(1))
            results[m] = PlayTalliedMatch(plans[m], maxFrames, dataDir, counted[m]);
    };
    std::vector<std::thread> pool;
    // A thread count of zero or less still gets one worker; with none, the results would stay
    // default-built.
    for (int t = 0; t < std::max(1, threads); ++t) pool.emplace_back(work);
    for (auto& t : pool) t.join();
    if (tallies != nullptr) *tallies = std::move(counted);
    return results;
}

uint64_t BatchHash(uint64_t seed, const std::vector<BattleOutcome>& outcomes) {
    uint64_t hash = engine::Random::Mix(seed, static_cast<uint64_t>(outcomes.size()));
    for (const BattleOutcome& r : outcomes) {
        uint64_t tag = (r.ended ? 1u : 0u) | (r.playerWon ? 2u : 0u);
        hash = engine::Random::Mix(hash, r.hash);
        // The shift frees two low bits for the tag: 1500 frames, ended and won by the player,
        // gives 6000 | 3 = 6003.
        hash = engine::Random::Mix(hash, (static_cast<uint64_t>(r.frames) << 2) | tag);
    }
    return hash;
}

BatchRefusal CheckBatch(const BatchSettings& o) {
    if (!ConfigDataManager::LoadAll()) return {"the data tables could not be loaded", 1};
    // An id equal to the fighter count is refused here, because PlanMatch keeps any id from 0 up
    // as it is and RunBatch later indexes the table with it.
    std::string missing = MissingBattleChoice(o.player, o.npc, o.map, false);
    if (!missing.empty()) return {missing, 2};
    if (PlayableFighters().empty() || MapCount() == 0) return {"no playable fighter or map in the tables", 1};
    return {};
}

std::optional<BatchSummary> RunBatch(const BatchSettings& o, std::string& error) {
    // Declared at function level so that the folder outlives the matches; inside the branch below
    // it would be deleted before the first one began.
    std::optional<ThrowawayDir> throwaway;
    std::filesystem::path dataDir;
    if (o.dataDir.empty()) {
        throwaway.emplace();
        dataDir = throwaway->path();
    } else if (auto resolved = engine::DataDir::Resolve(std::filesystem::path(o.dataDir))) {
        dataDir = *resolved;
    }
    // Reached both when the temporary folder could not be made and when the given directory did
    // not resolve.
    if (dataDir.empty()) {
        error = "no usable data directory";
        return std::nullopt;
    }

    BatchSummary sum;
    const std::vector<int> playable = PlayableFighters();
    const int mapCount = MapCount();
    sum.plans.reserve(static_cast<size_t>(std::max(0, o.matches)));
    for (int m = 0; m < o.matches; ++m) sum.plans.push_back(PlanMatch(o, m, playable, mapCount));

    // More workers than matches would sit idle: 8 threads for 3 matches become 3, and an empty
    // batch still reports 1.
    sum.threads = std::max(1, std::min(o.threads, std::max(1, o.matches)));
    auto start = std::chrono::steady_clock::now();
    sum.outcomes = PlayMatches(sum.plans, sum.threads, o.maxFrames, dataDir, &sum.tallies);
    sum.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A match that could not be built is not a result: the batch ends with its reason.
    for (size_t m = 0; m < sum.outcomes.size(); ++m) {
        // The scan follows plan order, so the failure reported is the lowest match number,
        // whichever worker hit one first.
        if (sum.outcomes[m].failure.empty()) continue;
        const BattleSetup& s = sum.plans[m].setup;
        error = "match " + std::to_string(m) + " (player " + std::to_string(s.player) + ", npc " +
                std::to_string(s.npc) + ", map " + std::to_string(s.map) + "): " + sum.outcomes[m].failure;
        return std::nullopt;
    }

    // Keyed by fighter id, so the rows come out sorted by id.
    std::map<int, FighterRow> rows;
    sum.matches = o.matches;
    for (size_t m = 0; m < sum.outcomes.size(); ++m) {
        const BattleOutcome& r = sum.outcomes[m];
        const BattleSetup& s = sum.plans[m].setup;
        sum.frames += r.frames;
        sum.opponentsDefeated += r.opponentsDefeated;
        sum.total += sum.tallies[m];
        rows[s.player].matches++;
        // A mirror match adds one match to the shared row, not two, and a win only when the
        // player's side won, which keeps wins from exceeding matches.
        if (s.npc != s.player) rows[s.npc].matches++;
        if (!r.ended) {
            ++sum.unfinished;
        } else if (r.playerWon) {
            ++sum.playerWins;
            rows[s.player].wins++;
        } else {
            ++sum.npcWins;
            if (s.npc != s.player) rows[s.npc].wins++;
        }
    }
    sum.hash = BatchHash(o.seed, sum.outcomes);
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    for (auto& [id, row] : rows) {
        row.id = id;
        // Every row's id is a valid index here, as it came from PlayableFighters or passed
        // CheckBatch.
        row.name = fighters->records[static_cast<size_t>(id)].name;
        sum.fighters.push_back(row);
    }
    return sum;
}

std::string BatchJson(const BatchSettings& o, const BatchSummary& s) {
    std::string out = "{";
    char buf[1024];
    std::snprintf(
        buf, sizeof buf,
        "\"matches\": %d, \"player_wins\": %d, \"npc_wins\": %d, \"unfinished\": %d, \"opponents_defeated\": %lld, "
        "\"frames_total\": %lld, \"mean_frames_per_match\": %.1f, \"wall_seconds\": %.3f, "
        "\"frames_per_second\": %.1f, \"threads\": %d, \"seed\": %" PRIu64
        ", \"mode\": \"%s\", \"difficulty\": \"%s\", \"player_skill\": \"%s\", \"max_frames\": %d, "
        "\"state_hash\": \"%016" PRIx64
        "\", \"ultimates\": %d, \"player_ultimates\": %d, \"player_ultimate_landed_share\": %.4f, "
        "\"clashes\": %d, \"knockouts_by_ultimate\": %d, \"fighters\": [",
        s.matches, s.playerWins, s.npcWins, s.unfinished, s.opponentsDefeated, s.frames,
        s.matches > 0 ? static_cast<double>(s.frames) / s.matches : 0.0, s.seconds,
        s.seconds > 0 ? static_cast<double>(s.frames) / s.seconds : 0.0, s.threads, o.seed, GameModeName(o.mode),
        GameDifficultName(o.difficulty), GameDifficultName(o.playerSkill), o.maxFrames, s.hash, s.total.ultimates,
        s.total.playerUltimates, s.PlayerUltimateLandedShare(), s.total.clashes, s.total.knockoutsByUltimate);
    // The head ends with the fighters array open; the loop fills it and the last append closes
    // both array and object.
    out += buf;
    bool first = true;
    for (const FighterRow& row : s.fighters) {
        std::snprintf(buf, sizeof buf, "%s{\"id\": %d, \"name\": %s, \"matches\": %d, \"wins\": %d}", first ? "" : ", ",
                      row.id, JsonString(row.name).c_str(), row.matches, row.wins);
        out += buf;
        first = false;
    }
    out += "]}";
    return out;
}

// The frame rate falls back to 0 when no time was measured, which avoids dividing by zero.
std::string BatchLine(const BatchSummary& s) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "%d matches: player %d, npc %d, unfinished %d; %lld frames in %.2f s on %d threads (%.0f frames/s); "
                  "hash %016" PRIx64,
                  s.matches, s.playerWins, s.npcWins, s.unfinished, s.frames, s.seconds, s.threads,
                  s.seconds > 0 ? static_cast<double>(s.frames) / s.seconds : 0.0, s.hash);
    return buf;
}

}  // namespace kestrix::sim
