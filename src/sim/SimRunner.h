#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "battle/BattleEvents.h"
#include "battle/BattleRun.h"
#include "modes/GameConfig.h"

namespace kestrix::sim {

/// What a batch of simulated matches plays.
struct BatchSettings {
    int matches = 100;
    uint64_t seed = 1;
    GameDifficult difficulty = GameDifficult::MEDIUM;   ///< the opponent's
    GameDifficult playerSkill = GameDifficult::MEDIUM;  ///< the autoplayer's
    int player = -1;                                    ///< -1: random per match
    int npc = -1;
    int map = -1;
    GameMode mode = GameMode::ARCADE;
    int threads = 1;
    /// 9000 frames = 5 minutes of game time; measured fights end in 1000-3000.
    int maxFrames = 9000;
    /// Where the worlds keep their settings. Empty: an empty folder of the batch's own,
    /// removed after it, so a batch never reads or writes the player's data dir.
    std::string dataDir;
};

struct MatchPlan {
    BattleSetup setup;
    uint64_t seed = 0;
};

/// What one match's battle events told (both sides unless named).
struct MatchTally {
    int ultimates = 0;  ///< ultimates started
    int playerUltimates = 0;
    int playerUltimatesLanded = 0;  ///< the player's that reached their release (not cut off in the wind-up)
    int clashes = 0;                ///< push contests begun
    int knockoutsByUltimate = 0;    ///< knock-outs dealt by an ultimate's hit or a lost clash's backlash
    MatchTally& operator+=(const MatchTally& o);
};

/// Counts a match's events as they come. A knock-out is reported from inside the hit that
/// deals it, before that hit's own event, so the hit that follows on the same side and
/// frame names its cause.
class EventTally {
public:
    void operator()(const BattleEvent& event);
    MatchTally tally;

private:
    bool inClash_[2] = {false, false};
    int32_t knockOutFrame_[2] = {-1, -1};
};

struct FighterRow {
    int id = 0;
    std::string name;
    int matches = 0, wins = 0;
};

struct BatchSummary {
    int matches = 0, playerWins = 0, npcWins = 0, unfinished = 0;
    long long frames = 0, opponentsDefeated = 0;
    double seconds = 0;
    int threads = 1;  ///< the threads really used
    uint64_t hash = 0;
    std::vector<FighterRow> fighters;  ///< by id, each fighter that played
    std::vector<MatchPlan> plans;
    std::vector<BattleOutcome> outcomes;  ///< in plan order
    std::vector<MatchTally> tallies;      ///< in plan order
    MatchTally total;
    /// Of the player's ultimates, the share that reached their release; 0 when it used none.
    [[nodiscard]] double PlayerUltimateLandedShare() const;
};

/// The fighters a random pick may land on: never the ones still to come (tables loaded).
[[nodiscard]] std::vector<int> PlayableFighters();
/// Match `index`'s choices, from (settings.seed, index) alone, so the batch is the same on any thread count.
[[nodiscard]] MatchPlan PlanMatch(const BatchSettings& settings, int index, const std::vector<int>& playable,
                                  int mapCount);
/// One match as PlayHeadlessMatch plays it, its battle events counted into `tally` on the way
/// (listening only: the fight is the same).
[[nodiscard]] BattleOutcome PlayTalliedMatch(const MatchPlan& plan, int maxFrames, const std::filesystem::path& dataDir,
                                             MatchTally& tally);
/// Plays `plans` on `threads` worker threads, one world each (never on the calling thread),
/// with audio disabled. Outcomes (and, when asked, tallies) come back in plan order.
[[nodiscard]] std::vector<BattleOutcome> PlayMatches(const std::vector<MatchPlan>& plans, int threads, int maxFrames,
                                                     const std::filesystem::path& dataDir,
                                                     std::vector<MatchTally>* tallies = nullptr);
/// The batch's state hash: over the matches in order, so it does not depend on the thread count.
[[nodiscard]] uint64_t BatchHash(uint64_t seed, const std::vector<BattleOutcome>& outcomes);

/// Checks the settings against the tables: "" or the message and exit status of a refusal
/// (2 for a fighter or map that does not exist, 1 for tables that cannot be used).
struct BatchRefusal {
    std::string message;
    int status = 0;
};
[[nodiscard]] BatchRefusal CheckBatch(const BatchSettings& settings);

/// Plans, plays and sums up a batch (tables loaded, CheckBatch passed). Null with `error`
/// set when no data dir could be had or a match could not be built.
[[nodiscard]] std::optional<BatchSummary> RunBatch(const BatchSettings& settings, std::string& error);

/// The one JSON object `kestrix-sim --json` prints (no newline).
[[nodiscard]] std::string BatchJson(const BatchSettings& settings, const BatchSummary& summary);
/// The one line `kestrix-sim` prints without --json (no newline).
[[nodiscard]] std::string BatchLine(const BatchSummary& summary);

}  // namespace kestrix::sim
