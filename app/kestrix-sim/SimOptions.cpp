/*
 * Turns the command line of the batch runner into a filled SimOptions. SimOptionRows builds a
 * table whose rows hold references into the options struct; ParseSimOptions runs the arguments
 * through it, and SimUsage formats the same rows as help text, so a new option needs one row and
 * no second list. The callbacks written here answer with an empty string for success and a message
 * for failure. The struct behind the references must outlive the table.
 */
#include "SimOptions.h"

#include <algorithm>
#include <thread>

#include "battle/BattleRun.h"
#include "common/ArgValues.h"

namespace kestrix::sim {
namespace {

// hardware_concurrency may return 0 when the count is unknown; max turns that into one worker
// instead of none.
int AllCores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

// The setter keeps a reference, not a copy, and narrows with a plain cast, so the row's own bounds
// must fit the target's type.
template <typename T>
std::function<void(long long)> Store(T& target) {
    return [&target](long long n) { target = static_cast<T>(n); };
}

app::OptionRow IdOrRandom(std::string name, std::string help, int& target) {
    // Copied before name is moved into the row, because the callback still needs the text for its
    // messages.
    std::string option = name;
    return app::WordOption(std::move(name), "ID|random", std::move(help), [option, &target](const std::string* v) {
        if (v == nullptr) return option + " needs a value";
        long long n = 0;
        // The word "random" is stored as -1, but a typed -1 is refused: numbers must lie in 0 to
        // 1048575. On failure the target keeps its old value.
        if (*v == "random") {
            target = -1;
        } else if (app::ParseWholeInt(*v, n) && n >= 0 && n < (1 << 20)) {
            target = static_cast<int>(n);
        } else {
            return option + ": not an id or \"random\": " + *v;
        }
        return std::string();
    });
}

app::OptionRow Difficulty(std::string name, std::string help, GameDifficult& target) {
    std::string option = name;
    return app::WordOption(std::move(name), "LEVEL", std::move(help), [option, &target](const std::string* v) {
        // The null test comes first, so a missing value never reaches the parser; the message then
        // ends in an empty text.
        if (v == nullptr || !ParseGameDifficult(*v, target)) return option + ": not a difficulty: " + (v ? *v : "");
        return std::string();
    });
}

}  // namespace

app::OptionTable SimOptionRows(SimOptions& o) {
    // Built outside the list because the -h alias has to be set on the finished row.
    app::OptionRow help = app::Switch("--help", "show this text and exit", o.help);
    help.alias = "-h";
    return {
        help,
        app::IntOption("--matches", "N", "matches to play (default 100)", 1, 10000000, Store(o.matches)),
        app::IntOption("--seed", "S", "batch seed; match i is seeded from (S, i) (default 1)", 0, INT64_MAX,
                       Store(o.seed)),
        Difficulty("--difficulty", "the opponent AI: EASY, MEDIUM (default), HARD or HELL", o.difficulty),
        Difficulty("--player-skill", "the autoplayer's profile: EASY, MEDIUM (default), HARD or HELL", o.playerSkill),
        IdOrRandom("--player", "the player's fighter (default random, never one still to come)", o.player),
        IdOrRandom("--npc", "the opponent (default random, not the player's fighter)", o.npc),
        IdOrRandom("--map", "the map (default random)", o.map),
        app::WordOption("--mode", "ARCADE|SURVIVAL", "the game mode (default ARCADE)",
                        [&o](const std::string* v) {
                            // Parsed into a local first: a mode that parses but is neither ARCADE
                            // nor SURVIVAL is refused without touching o.mode.
                            GameMode m{};
                            if (v == nullptr || !ParseGameMode(*v, m) ||
                                (m != GameMode::ARCADE && m != GameMode::SURVIVAL))
                                return "--mode: ARCADE or SURVIVAL, not: " + (v ? *v : std::string());
                            o.mode = m;
                            return std::string();
                        }),
        app::WordOption("--threads", "T|all", "worker threads, one world each (default 1; all = every core)",
                        [&o](const std::string* v) {
                            if (v == nullptr) return std::string("--threads needs a value");
                            // "all" skips the 1 to 1024 check below, which applies to typed
                            // numbers only.
                            if (*v == "all") {
                                o.threads = AllCores();
                                return std::string();
                            }
                            long long n = 0;
                            std::string error;
                            if (!app::ParseIntInRange("--threads", *v, 1, 1024, n, error)) return error;
                            o.threads = static_cast<int>(n);
                            return std::string();
                        }),
        app::IntOption("--max-frames", "F",
                       "stop a match after F frames of 1/30 s and count it unfinished\n"
                       "(default 9000, five minutes of game time)",
                       1, 1LL << 30, Store(o.maxFrames)),
        app::TextOption("--data-dir", "DIR",
                        "the data dir the worlds read settings from (default: an empty one of the\n"
                        "batch's own, removed after it; never the user's)",
                        "a folder", o.dataDir),
        app::Switch("--json",
                    "print one JSON object: matches, player_wins, npc_wins, unfinished,\n"
                    "opponents_defeated (replaced opponents in survival), frames_total,\n"
                    "mean_frames_per_match, frames_per_second, threads,\n"
                    "state_hash (over the matches in order; the same for any --threads),\n"
                    "ultimates (started, both sides), player_ultimates,\n"
                    "player_ultimate_landed_share (of the player's, those not cut off\n"
                    "before their release), clashes (beam push contests),\n"
                    "knockouts_by_ultimate and fighters (id, name, matches, wins per fighter used)",
                    o.json),
    };
}

std::string SimUsage() {
    // The rows need something to refer to, even though printing the usage applies none of them;
    // this local lives until the text is made.
    SimOptions unused;
    return app::UsageFromTable(
        "Usage: kestrix-sim [options]\n"
        "\n"
        "Plays whole matches headless, the autoplayer on the player's side against the AI,\n"
        "and prints a summary (one JSON object with --json).\n",
        SimOptionRows(unused), 24);
}

SimParse ParseSimOptions(const std::vector<std::string>& args) {
    SimParse r;
    // The table is a temporary that is gone after this statement, so r can be returned without
    // rows still pointing into it.
    r.error = app::ParseWithTable(SimOptionRows(r.options), args);
    r.ok = r.error.empty();
    return r;
}

}  // namespace kestrix::sim
