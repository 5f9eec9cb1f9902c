#include "Options.h"

#include <cstdint>

#include "common/ArgValues.h"

namespace kestrix::app {

std::string Usage() {
    return "Usage: kestrix [options]\n"
           "\n"
           "Kestrix: a one-on-one 2D fighting game.\n"
           "\n"
           "Options:\n"
           "  --help                 show this text and exit\n"
           "  --headless             run without a window (fixed 1/30 s steps, no drawing)\n"
           "  --frames N             exit with status 0 after N frames\n"
           "  --seed N               seed of the random source (default 1)\n"
           "  --data-dir DIR         keep saves and settings in DIR instead of the user data dir\n"
           "  --fast                 do not pace frames to 30 per second\n"
           "  --screenshot FILE.png  write the picture of one frame to FILE.png\n"
           "  --screenshot-frame N   the frame to capture (default: the last one)\n"
           "  --input-script FILE    drive the controls from FILE (lines: frame control down|up, or frame axis value)\n"
           "  --viewer [SKELETON]    show a skeleton set (name or index) playing its animations\n"
           "  --animation NAME       with --viewer: play only this animation, looping\n"
           "  --skin NAME            with --viewer: start with this skin\n"
           "  --validate-content     check every table, record and asset reference; one line per problem\n"
           "  --battle               go straight into a fight and print its outcome when it ends\n"
           "  --mode MODE            with --battle: ARCADE, VERSUS, SURVIVAL, TRANING, TOURNAMENT or TOWER\n"
           "  --player ID            with --battle: the player's fighter (-1: random unlocked one)\n"
           "  --npc ID               with --battle: the opponent (-1: the mode's choice)\n"
           "  --map ID               with --battle: the map index (-1: random)\n"
           "  --difficulty LEVEL     with --battle: EASY, MEDIUM, HARD or HELL\n"
           "  --stage N              with --battle --mode TOWER: the tower stage (0-based)\n"
           "  --boost-power, --boost-hp, --boost-ki  with --battle: the match boosters\n"
           "  --autoplay             with --battle: the player's side is played by the bot, through the controls\n"
           "  --player-skill LEVEL   with --autoplay: the bot's profile, EASY, MEDIUM (default), HARD or HELL\n"
           "  --record FILE          with --battle: write a replay (seed, choices, input) to FILE\n"
           "  --replay FILE          play a recorded fight back and check that it ends in the same state\n"
           "  --print-hash           with --battle: print the fight's state hash every frame\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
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
        auto intValue = [&](long long lo, long long hi, long long& out) -> bool {
            std::string error;
            if (ReadIntValue(args, i, lo, hi, out, error)) return true;
            fail(std::move(error));
            return false;
        };
        long long n = 0;
        if (a == "--help" || a == "-h") {
            r.options.help = true;
        } else if (a == "--viewer") {
            r.options.viewer = true;
            // An optional skeleton name follows.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) r.options.viewerOptions.skeleton = args[++i];
        } else if (a == "--animation") {
            auto v = value();
            if (!v || v->empty()) return fail("--animation needs a name");
            r.options.viewerOptions.animation = *v;
        } else if (a == "--skin") {
            auto v = value();
            if (!v || v->empty()) return fail("--skin needs a name");
            r.options.viewerOptions.skin = *v;
        } else if (a == "--validate-content") {
            r.options.validateContent = true;
        } else if (a == "--headless") {
            r.options.host.headless = true;
        } else if (a == "--fast") {
            r.options.host.fast = true;
        } else if (a == "--frames") {
            if (!intValue(0, 1LL << 31, n)) return r;
            r.options.host.frames = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!intValue(0, INT64_MAX, n)) return r;
            r.options.host.seed = static_cast<uint64_t>(n);
        } else if (a == "--data-dir") {
            auto v = value();
            if (!v || v->empty()) return fail("--data-dir needs a folder");
            r.options.host.dataDir = *v;
        } else if (a == "--screenshot") {
            auto v = value();
            if (!v || v->empty()) return fail("--screenshot needs a file name");
            r.options.host.screenshotPath = *v;
        } else if (a == "--input-script") {
            auto v = value();
            if (!v || v->empty()) return fail("--input-script needs a file");
            r.options.host.inputScript = *v;
        } else if (a == "--screenshot-frame") {
            if (!intValue(1, 1LL << 31, n)) return r;
            r.options.host.screenshotFrame = static_cast<int>(n);
        } else if (a == "--battle") {
            r.options.battle = true;
        } else if (a == "--mode") {
            auto v = value();
            if (!v || !ParseGameMode(*v, r.options.battleSetup.mode))
                return fail("--mode: not a game mode: " + v.value_or(""));
        } else if (a == "--difficulty") {
            auto v = value();
            if (!v || !ParseGameDifficult(*v, r.options.battleSetup.difficulty))
                return fail("--difficulty: not a difficulty: " + v.value_or(""));
        } else if (a == "--player") {
            if (!intValue(-1, 1 << 20, n)) return r;
            r.options.battleSetup.player = static_cast<int>(n);
        } else if (a == "--npc") {
            if (!intValue(-1, 1 << 20, n)) return r;
            r.options.battleSetup.npc = static_cast<int>(n);
        } else if (a == "--map") {
            if (!intValue(-1, 1 << 20, n)) return r;
            r.options.battleSetup.map = static_cast<int>(n);
        } else if (a == "--stage") {
            if (!intValue(0, 1 << 20, n)) return r;
            r.options.battleSetup.towerStage = static_cast<int>(n);
        } else if (a == "--boost-power") {
            r.options.battleSetup.boostPower = true;
        } else if (a == "--boost-hp") {
            r.options.battleSetup.boostHp = true;
        } else if (a == "--boost-ki") {
            r.options.battleSetup.boostKi = true;
        } else if (a == "--autoplay") {
            r.options.battleSetup.autoplay = true;
        } else if (a == "--player-skill") {
            auto v = value();
            if (!v || !ParseGameDifficult(*v, r.options.battleSetup.playerSkill))
                return fail("--player-skill: not a difficulty: " + v.value_or(""));
        } else if (a == "--record") {
            auto v = value();
            if (!v || v->empty()) return fail("--record needs a file");
            r.options.recordPath = *v;
        } else if (a == "--replay") {
            auto v = value();
            if (!v || v->empty()) return fail("--replay needs a file");
            r.options.replayPath = *v;
        } else if (a == "--print-hash") {
            r.options.printHashes = true;
        } else {
            return fail("unknown option: " + a);
        }
    }
    return r;
}

}  // namespace kestrix::app
