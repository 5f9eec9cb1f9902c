#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Viewer.h"
#include "battle/BattleRun.h"
#include "common/OptionTable.h"
#include "engine/runtime/Host.h"

namespace kestrix::app {

/// A battle from the command line leaves the fighters and the map to the mode unless they are named.
inline BattleSetup CommandLineBattleSetup() {
    BattleSetup s;
    s.player = -1;
    s.npc = -1;
    s.map = -1;
    return s;
}

struct Options {
    engine::HostOptions host;
    bool help = false;
    bool validateContent = false;
    bool viewer = false;
    ViewerOptions viewerOptions;
    bool battle = false;
    BattleSetup battleSetup = CommandLineBattleSetup();
    bool difficultyGiven = false;  ///< --difficulty was named (it is the mode menu's choice)
    std::string recordPath;        // --record: write a replay of the --battle
    std::string replayPath;        // --replay: play a replay back and check its final state
    bool printHashes = false;      ///< one state-hash line per frame
    bool printEvents = false;      ///< one JSON line per battle event
    bool printMenus = false;       ///< "menu: push NAME" / "menu: pop NAME" lines
    int monkeyFrames = 0;          ///< --monkey N: N frames with the monkey at the controls (0: none)
    bool deviceId = false;         ///< --device-id: print the device id and exit
    bool dumpSave = false;         ///< --dump-save: print the decoded save and progress record
    bool resetSave = false;        ///< --reset-save: delete the save files and the progress record
    bool yes = false;              ///< --yes: do not ask before --reset-save
    bool noSave = false;           ///< --no-save: play on a fresh in-memory profile
    std::string now;               ///< --now: the clock's local time (headless tests)
    /// --from-notification: start as if one of the game's notifications was tapped
    bool fromNotification = false;
    /// --redeem CODE: redeem a gift code headless and exit
    std::optional<std::string> redeemCode;
};

struct ParseResult {
    Options options;
    bool ok = true;
    std::string error;  // set when !ok
};

/// Every option, one row each, writing into `options`; the parser and the usage both read it.
OptionTable OptionRows(Options& options);
/// Parses the command line; never exits. Unknown options and bad values fail with a message.
ParseResult ParseOptions(const std::vector<std::string>& args);
/// The usage text printed by --help and after a bad option.
std::string Usage();

}  // namespace kestrix::app
