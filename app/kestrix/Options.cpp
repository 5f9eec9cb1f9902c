/*
 * Describes the game's command line as a table of rows and parses or prints it from there.
 * OptionRows ties each row to a field of one Options object; ParseOptions applies the arguments
 * through the rows, and Usage formats the same rows as text. Simple rows write their field
 * directly, while the viewer, difficulty and redeem rows have callbacks of their own that return
 * an empty string for success or a message for failure. The rows hold references, so the Options
 * object has to outlive the table.
 */
#include "Options.h"

#include <cstdint>
#include <limits>

namespace kestrix::app {
namespace {

// An enumeration's value: a missing one reads as "" and fails like a bad one.
template <typename E>
OptionRow EnumOption(std::string name, std::string valueName, std::string help, bool (*parse)(const std::string&, E&),
                     std::string what, E& target) {
    // Taken before name is moved away; the callback outlives this call and needs its own copy for
    // the message.
    std::string option = name;
    return WordOption(std::move(name), std::move(valueName), std::move(help),
                      [option, parse, what = std::move(what), &target](const std::string* v) {
                          // The parser writes straight into the target, and a null value is caught
                          // before it could be dereferenced.
                          if (v == nullptr || !parse(*v, target))
                              return option + ": not " + what + ": " + (v ? *v : "");
                          return std::string();
                      });
}

// Frame counts are ints; a larger one would wrap round and lift the limit altogether.
constexpr long long kMaxFrames = std::numeric_limits<int>::max();

// The cast does no checking, so a row's upper bound is what protects the field: the frame rows
// pass kMaxFrames for this reason.
template <typename T>
std::function<void(long long)> Store(T& target) {
    return [&target](long long n) { target = static_cast<T>(n); };
}

}  // namespace

OptionTable OptionRows(Options& o) {
    engine::HostOptions& host = o.host;
    BattleSetup& battle = o.battleSetup;
    // This row, the viewer and the difficulty are made ahead of the list because each is altered
    // after its helper has built it.
    OptionRow help = Switch("--help", "show this text and exit", o.help);
    help.alias = "-h";
    OptionRow viewer = Switch("--viewer", "show a skeleton set (name or index) playing its animations", o.viewer);
    // Starts as a plain switch and becomes an option whose word may be left out. The new apply
    // replaces the switch's own, so it has to set o.viewer itself.
    viewer.kind = ValueKind::OptionalWord;
    viewer.valueName = "[SKELETON]";
    viewer.apply = [&o](const std::string* v) {
        o.viewer = true;
        // With no word given, the skeleton keeps its default and only the viewer flag changes.
        if (v != nullptr) o.viewerOptions.skeleton = *v;
        return std::string();
    };
    OptionRow difficulty = EnumOption("--difficulty", "LEVEL", "with --battle: EASY, MEDIUM, HARD or HELL",
                                      &ParseGameDifficult, "a difficulty", battle.difficulty);
    // Wraps the callback EnumOption made: the capture takes a copy of the old apply before the new
    // one is assigned, so the call inside reaches the enum parser and not itself.
    difficulty.apply = [&o, parse = difficulty.apply](const std::string* v) {
        // Set before the value is parsed, so it is true after a bad value as well; ParseOptions
        // then reports an error, and ok is false.
        o.difficultyGiven = true;
        return parse(v);
    };
    // The order here is the order of the table handed to both parser and usage. For --player,
    // --npc and --map the lower bound is -1, the value CommandLineBattleSetup starts with, so
    // typing -1 equals leaving the option out. Adding an option means adding a field to Options
    // and a row here; a number's bounds must fit the field, since Store does not check.
    return {
        help,
        Switch("--headless", "run without a window (fixed 1/30 s steps, no drawing)", host.headless),
        IntOption("--frames", "N", "exit with status 0 after N frames", 0, kMaxFrames, Store(host.frames)),
        IntOption("--seed", "N", "seed of the random source (default 1)", 0, INT64_MAX, Store(host.seed)),
        TextOption("--data-dir", "DIR", "keep saves and settings in DIR instead of the user data dir", "a folder",
                   host.dataDir),
        Switch("--fast", "do not pace frames to 30 per second", host.fast),
        TextOption("--screenshot", "FILE.png", "write the picture of one frame to FILE.png", "a file name",
                   host.screenshotPath),
        IntOption("--screenshot-frame", "N", "the frame to capture (default: the last one)", 1, kMaxFrames,
                  Store(host.screenshotFrame)),
        TextOption("--input-script", "FILE",
                   "drive the controls from FILE (lines: frame control down|up, or frame axis value)", "a file",
                   host.inputScript),
        viewer,
        TextOption("--animation", "NAME", "with --viewer: play only this animation, looping", "a name",
                   o.viewerOptions.animation),
        TextOption("--skin", "NAME", "with --viewer: start with this skin", "a name", o.viewerOptions.skin),
        Switch("--validate-content", "check every table, record and asset reference; one line per problem",
               o.validateContent),
        Switch("--battle", "go straight into a fight and print its outcome when it ends", o.battle),
        EnumOption("--mode", "MODE", "with --battle: ARCADE, VERSUS, SURVIVAL, TRANING, TOURNAMENT or TOWER",
                   &ParseGameMode, "a game mode", battle.mode),
        IntOption("--player", "ID", "with --battle: the player's fighter (default or -1: the mode's choice)", -1,
                  1 << 20, Store(battle.player)),
        IntOption("--npc", "ID", "with --battle: the opponent (default or -1: the mode's choice)", -1, 1 << 20,
                  Store(battle.npc)),
        IntOption("--map", "ID", "with --battle: the map index (default or -1: random)", -1, 1 << 20,
                  Store(battle.map)),
        difficulty,
        IntOption("--stage", "N",
                  "with --battle --mode TOWER: the stage (0-based; default: the saved one; others only with --no-save)",
                  0, 1 << 20, Store(battle.towerStage)),
        Switch("--boost-power", "", battle.boostPower),
        Switch("--boost-hp", "", battle.boostHp),
        Switch("--boost-ki", "with --battle: the match boosters", battle.boostKi),
        Switch("--autoplay", "with --battle: the player's side is played by the bot, through the controls",
               battle.autoplay),
        EnumOption("--player-skill", "LEVEL",
                   "with --autoplay: the bot's profile, EASY, MEDIUM (default), HARD or HELL", &ParseGameDifficult,
                   "a difficulty", battle.playerSkill),
        TextOption("--record", "FILE", "with --battle: write a replay (seed, choices, input) to FILE", "a file",
                   o.recordPath),
        TextOption("--replay", "FILE", "play a recorded fight back and check that it ends in the same state", "a file",
                   o.replayPath),
        Switch("--print-hash", "with --battle: print the fight's state hash every frame", o.printHashes),
        Switch("--print-events", "print every battle event as one JSON line (battles from the menus too)",
               o.printEvents),
        Switch("--print-menus", "print each menu pushed or popped", o.printMenus),
        IntOption("--monkey", "N",
                  "run N frames with a random player (seeded by --seed) at the menus and in the fights", 1, kMaxFrames,
                  Store(o.monkeyFrames)),
        Switch("--no-save", "play on a fresh profile in memory: no save is read or written", o.noSave),
        TextOption("--now", "TIME",
                   "the clock stands at TIME, e.g. 2027-01-01T23:59:30 (local; Z or +HH:MM for a zone); "
                   "also KESTRIX_NOW",
                   "a date-time", o.now),
        Switch("--from-notification", "start as if opened from a notification", o.fromNotification),
        WordOption("--redeem", "CODE",
                   "redeem a gift code at the gift_code_url setting (also KESTRIX_GIFT_CODE_URL), print the "
                   "message and the progress line, and exit (0: paid)",
                   [&o](const std::string* v) {
                       // A missing code is an error, but an empty one is stored: the optional then
                       // has a value, and RunRedeem tests only for that.
                       if (v == nullptr) return std::string("--redeem needs a code");
                       o.redeemCode = *v;
                       return std::string();
                   }),
        Switch("--device-id", "print this device's id (the save file's key) and exit", o.deviceId),
        Switch("--dump-save", "print the save and the progress record as one JSON document and exit", o.dumpSave),
        Switch("--reset-save", "delete the save files and the progress record (asks first) and exit", o.resetSave),
        Switch("--yes", "with --reset-save: do not ask", o.yes),
    };
}

std::string Usage() {
    // Stands in as the target of the references while the text is made; its values are not read
    // from the command line.
    Options unused;
    return UsageFromTable(
        "Usage: kestrix [options]\n"
        "\n"
        "Kestrix: a one-on-one 2D fighting game.\n",
        OptionRows(unused), 23);
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    // The rows write into r.options while parsing, so after a failure some fields may already be
    // changed. Callers should look at ok first. The table itself ends with this statement, before
    // r is returned.
    r.error = ParseWithTable(OptionRows(r.options), args);
    r.ok = r.error.empty();
    return r;
}

}  // namespace kestrix::app
