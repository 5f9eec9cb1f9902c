#include "SimOptions.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "battle/BattleRun.h"
#include "common/ArgValues.h"

namespace kestrix::sim {
namespace {

int AllCores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

}  // namespace

std::string SimUsage() {
    return "Usage: kestrix-sim [options]\n"
           "\n"
           "Plays whole matches headless, the autoplayer on the player's side against the AI,\n"
           "and prints a summary (one JSON object with --json).\n"
           "\n"
           "Options:\n"
           "  --help                  show this text and exit\n"
           "  --matches N             matches to play (default 100)\n"
           "  --seed S                batch seed; match i is seeded from (S, i) (default 1)\n"
           "  --difficulty LEVEL      the opponent AI: EASY, MEDIUM (default), HARD or HELL\n"
           "  --player-skill LEVEL    the autoplayer's profile: EASY, MEDIUM (default), HARD or HELL\n"
           "  --player ID|random      the player's fighter (default random, never one still to come)\n"
           "  --npc ID|random         the opponent (default random, not the player's fighter)\n"
           "  --map ID|random         the map (default random)\n"
           "  --mode ARCADE|SURVIVAL  the game mode (default ARCADE)\n"
           "  --threads T|all         worker threads, one world each (default 1; all = every core)\n"
           "  --max-frames F          stop a match after F frames of 1/30 s and count it unfinished\n"
           "                          (default 9000, five minutes of game time)\n"
           "  --data-dir DIR          the data dir the worlds read settings from (default: the user's)\n"
           "  --json                  print one JSON object: matches, player_wins, npc_wins, unfinished,\n"
           "                          opponents_defeated (replaced opponents in survival), frames_total,\n"
           "                          mean_frames_per_match, frames_per_second, threads,\n"
           "                          state_hash (over the matches in order; the same for any --threads)\n"
           "                          and fighters (id, name, matches, wins per fighter used)\n";
}

SimParse ParseSimOptions(const std::vector<std::string>& args) {
    SimParse r;
    auto fail = [&r](std::string msg) {
        r.ok = false;
        r.error = std::move(msg);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        auto number = [&](long long lo, long long hi, long long& out) -> bool {
            std::string error;
            if (app::ReadIntValue(args, i, lo, hi, out, error)) return true;
            fail(std::move(error));
            return false;
        };
        auto idOrRandom = [&](int& out) -> bool {
            auto v = value();
            if (!v) {
                fail(a + " needs a value");
                return false;
            }
            long long n = 0;
            if (*v == "random") {
                out = -1;
            } else if (app::ParseWholeInt(*v, n) && n >= 0 && n < (1 << 20)) {
                out = static_cast<int>(n);
            } else {
                fail(a + ": not an id or \"random\": " + *v);
                return false;
            }
            return true;
        };
        long long n = 0;
        if (a == "--help" || a == "-h") {
            r.options.help = true;
        } else if (a == "--matches") {
            if (!number(1, 10000000, n)) return r;
            r.options.matches = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!number(0, INT64_MAX, n)) return r;
            r.options.seed = static_cast<uint64_t>(n);
        } else if (a == "--difficulty" || a == "--player-skill") {
            auto v = value();
            GameDifficult d{};
            if (!v || !ParseGameDifficult(*v, d)) return fail(a + ": not a difficulty: " + v.value_or(""));
            (a == "--difficulty" ? r.options.difficulty : r.options.playerSkill) = d;
        } else if (a == "--player") {
            if (!idOrRandom(r.options.player)) return r;
        } else if (a == "--npc") {
            if (!idOrRandom(r.options.npc)) return r;
        } else if (a == "--map") {
            if (!idOrRandom(r.options.map)) return r;
        } else if (a == "--mode") {
            auto v = value();
            GameMode m{};
            if (!v || !ParseGameMode(*v, m) || (m != GameMode::ARCADE && m != GameMode::SURVIVAL))
                return fail("--mode: ARCADE or SURVIVAL, not: " + v.value_or(""));
            r.options.mode = m;
        } else if (a == "--threads") {
            if (i + 1 < args.size() && args[i + 1] == "all") {
                ++i;
                r.options.threads = AllCores();
            } else {
                if (!number(1, 1024, n)) return r;
                r.options.threads = static_cast<int>(n);
            }
        } else if (a == "--max-frames") {
            if (!number(1, 1LL << 30, n)) return r;
            r.options.maxFrames = static_cast<int>(n);
        } else if (a == "--data-dir") {
            auto v = value();
            if (!v || v->empty()) return fail("--data-dir needs a folder");
            r.options.dataDir = *v;
        } else if (a == "--json") {
            r.options.json = true;
        } else {
            return fail("unknown option: " + a);
        }
    }
    return r;
}

}  // namespace kestrix::sim
