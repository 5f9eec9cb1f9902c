#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EventLines.h"
#include "GameVersion.h"
#include "MonkeyDriver.h"
#include "Options.h"
#include "Redeem.h"
#include "Replay.h"
#include "SaveCommands.h"
#include "Viewer.h"
#include "battle/BattleContext.h"
#include "battle/BattleHash.h"
#include "battle/BattleRun.h"
#include "data/ConfigDataManager.h"
#include "data/ContentValidator.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Random.h"
#include "engine/runtime/Host.h"
#include "engine/runtime/Presentation.h"
#include "modes/DirectPlay.h"
#include "modes/GameManager.h"
#include "modes/MatchRewards.h"
#include "save/ProgressDiff.h"
#include "save/SaveProfile.h"
#include "services/BootGameManager.h"
#include "services/LocalNotificationManager.h"
#include "services/SceneSetup.h"
#include "sim/BattleChoices.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/GenericDialogs.h"
#include "ui/screens/ExternalLinks.h"

#include <cinttypes>

using namespace kestrix;

namespace {

// Straight into a fight: the game flow gets the command line's choices, the
// battle scene loads, and the outcome is printed when the result menu would open
// (or when --frames runs out first).
int RunBattle(engine::Host& host, const app::Options& options, const app::Replay* replay) {
    // Before anything of the battle is made: the context is the world's and outlives the scene load,
    // so the opening's events are heard too.
    if (options.printEvents) app::PrintEventLines(BattleContext::Current().events, stdout);
    // The records as the boot load left them, before the match touches anything.
    const auto progressBefore = LiveProgressSnapshot();
    // The mode menus' part: the saved bracket or tower stage decides the match (a replay brings its own).
    BattleSetup setup = options.battleSetup;
    if (replay == nullptr) {
        DirectPlayChoices choices;
        choices.difficultyGiven = options.difficultyGiven;
        choices.inMemory = options.noSave;
        std::string error;
        if (!EnterModeDirectly(setup, choices, error)) {
            std::fprintf(stderr, "kestrix: %s\n", error.c_str());
            return 1;
        }
    }
    if (!PrepareBattle(setup)) return 1;
    // A replay fights on the rules it recorded, whatever this profile would make of its choices.
    if (replay != nullptr) {
        std::string error;
        if (!app::RestoreReplayRules(*replay, BattleContext::Current().rules, error)) {
            std::fprintf(stderr, "kestrix: %s: %s\n", options.replayPath.c_str(), error.c_str());
            return 1;
        }
    }
    // What starting the match does to the records (none of it reaches the fight).
    GameManager::I()->ApplyMatchStart();
    const BattleRules preparedRules = BattleContext::Current().rules;
    if (!host.world().scenes().LoadSceneImmediate(SceneIndex::Battle)) return 1;
    if (!StartAutoplay(options.battleSetup, options.host.seed)) return 1;
    std::optional<app::ReplayPlayer> player;
    if (replay != nullptr) {
        player.emplace(replay->input);
        auto presentationPoll = host.pollEvents;
        host.pollEvents = [&host, &player, presentationPoll] {
            if (presentationPoll) presentationPoll();
            player->Feed(host.framesRun() + 1);
        };
    }
    app::ReplayRecorder recorder;
    const bool recording = !options.recordPath.empty();
    // A pause is not in a replay's input: recording or playing one back, the fight cannot pause.
    if (recording || replay != nullptr) SetBattlePauseAllowed(false);
    const engine::HostOptions& ho = options.host;
    const int screenshotFrame = ho.screenshotPath.empty()
                                    ? -1
                                    : (ho.screenshotFrame > 0 ? ho.screenshotFrame : (ho.frames > 0 ? ho.frames : 1));
    bool printed = false;
    std::string failure;
    host.afterFrame = [&](int frame) {
        // A battle that cannot be built or go on ends the run (headless or in a window) with its reason.
        failure = BattleFailure();
        if (!failure.empty()) {
            host.RequestQuit(1);
            return;
        }
        if (recording) recorder.Capture(frame);
        if (options.printHashes) std::printf("frame %d hash=%016" PRIx64 "\n", frame, BattleStateHash());
        const bool left = BattleLeft();
        if (!printed && (BattleFinished() || left)) {
            printed = true;
            std::printf("%s\n", FormatBattleOutcome(ReadBattleOutcome()).c_str());
            std::fflush(stdout);  // the end screen may wait a long time for the player
        }
        if (!printed || replay != nullptr) return;  // a replay runs its recorded length
        // In a window the end screen waits for the player; headless runs end here, unless a
        // screenshot of a later frame (the end screen) is still to be taken.
        const bool waitForPlayer = !ho.headless && !left && BattleEndScreenUp();
        const bool waitForScreenshot = ho.headless && !left && screenshotFrame > frame;
        if (!waitForPlayer && !waitForScreenshot) host.RequestQuit(0);
    };
    int rc = host.Run();
    if (!failure.empty()) {
        std::fprintf(stderr, "kestrix: battle: %s\n", failure.c_str());
        return 1;
    }
    if (!printed) std::printf("%s\n", FormatBattleOutcome(ReadBattleOutcome()).c_str());
    // In place of the result screen: what the finished match offers is claimed, once.
    if (replay == nullptr) {
        if (BattleFinished()) {
            (void)MatchRewards::SettleHeadless();
        } else if (BattleLeft()) {
            MatchRewards::LeaveFromPause();
        }
    }
    std::printf("%s\n", FormatProgressLine(ProgressDiff(progressBefore, LiveProgressSnapshot())).c_str());
    const uint64_t finalHash = BattleStateHash();
    if (recording) {
        app::Replay out;
        out.seed = options.host.seed;
        out.setup = setup;
        out.setup.autoplay = false;  // the bot's presses are in the input
        out.rules = preparedRules;
        out.frames = host.framesRun();
        out.input = recorder.input();
        out.finalHash = finalHash;
        std::string error;
        if (!app::SaveReplay(options.recordPath, out, error)) {
            std::fprintf(stderr, "kestrix: replay not written: %s\n", error.c_str());
            rc = 1;
        } else {
            std::printf("replay: recorded %d frames to %s (hash=%016" PRIx64 ")\n", out.frames,
                        options.recordPath.c_str(), finalHash);
        }
    }
    if (replay != nullptr) {
        if (host.framesRun() == replay->frames && finalHash == replay->finalHash) {
            std::printf("replay: ok, %d frames, final hash=%016" PRIx64 "\n", replay->frames, finalHash);
        } else {
            std::printf("replay: MISMATCH after %d of %d frames: recorded final hash=%016" PRIx64
                        ", replayed=%016" PRIx64 "\n",
                        host.framesRun(), replay->frames, replay->finalHash, finalHash);
            rc = 3;
        }
    }
    std::fflush(stdout);
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseOptions(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "kestrix: %s\n\n%s", parsed.error.c_str(), app::Usage().c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::printf("kestrix %s\n\n%s", GameVersion(), app::Usage().c_str());
        return 0;
    }
    if (!app::InstallClockFromOptions(parsed.options)) return 2;
    if (const int rc = app::RunSaveCommand(parsed.options); rc >= 0) return rc;
    if (const int rc = app::RunRedeem(parsed.options); rc >= 0) return rc;
    if (parsed.options.validateContent) {
        auto problems = ValidateContent();
        for (const auto& p : problems) std::printf("%s\n", p.c_str());
        if (!problems.empty()) {
            std::printf("content: %zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
            return 1;
        }
        std::printf("content: ok\n");
        return 0;
    }
    // A fighter or map that does not exist is refused, as kestrix-sim refuses it (a replay brings its own).
    if (parsed.options.battle && parsed.options.replayPath.empty() && ConfigDataManager::LoadAll()) {
        const BattleSetup& s = parsed.options.battleSetup;
        std::string missing = MissingBattleChoice(s.player, s.npc, s.map, true);
        if (!missing.empty()) {
            std::fprintf(stderr, "kestrix: %s\n", missing.c_str());
            return 2;
        }
    }
    // A replay brings its own choices, seed and length; its input replaces every device but the window's.
    std::optional<app::Replay> replay;
    if (!parsed.options.replayPath.empty()) {
        std::string error;
        replay = app::LoadReplay(parsed.options.replayPath, error);
        if (!replay) {
            std::fprintf(stderr, "kestrix: %s\n", error.c_str());
            return 1;
        }
        parsed.options.battle = true;
        parsed.options.battleSetup = replay->setup;
        parsed.options.host.seed = replay->seed;
        parsed.options.host.frames = replay->frames;
        parsed.options.host.inputScript.clear();
        parsed.options.recordPath.clear();
    }
    if (!parsed.options.recordPath.empty()) {
        if (!parsed.options.battle) {
            std::fprintf(stderr, "kestrix: --record works with --battle\n\n%s", app::Usage().c_str());
            return 2;
        }
        parsed.options.host.fixedStep = true;  // a replay needs the same steps as its recording
    }
    // A script's frame numbers are game time only on fixed steps: in a window it plays as headless.
    if (!parsed.options.host.inputScript.empty()) parsed.options.host.fixedStep = true;
    // Files written at the end of a run: a folder that cannot take them is reported before the run, not after it.
    const std::pair<const char*, const std::string*> outputs[] = {{"--record", &parsed.options.recordPath},
                                                                  {"--screenshot",
                                                                   &parsed.options.host.screenshotPath}};
    for (const auto& [option, path] : outputs) {
        std::string error;
        if (!path->empty() && !engine::CheckWritableFolder(*path, error)) {
            std::fprintf(stderr, "kestrix: %s %s: %s\n", option, path->c_str(), error.c_str());
            return 1;
        }
    }
    if (parsed.options.printMenus) CanvasManager::SetMenuLog(stdout);
    // Only a player at a window gets a browser or mail client; monkeys and scripts have it recorded.
    links::UseSystemOpener(!parsed.options.host.headless && parsed.options.monkeyFrames <= 0 &&
                           parsed.options.host.inputScript.empty());
    if (parsed.options.monkeyFrames > 0) parsed.options.host.frames = parsed.options.monkeyFrames;
    engine::Host host(parsed.options.host);
    if (!host.Init()) return 1;
    // A monkey run lasts its frames: its "quit" only closes the question.
    ExitGameDialog::SetQuitHandler([&host, monkeyRun = parsed.options.monkeyFrames > 0] {
        if (monkeyRun) {
            DialogManager::Hide();
        } else {
            host.RequestQuit(0);
        }
    });
    engine::Presentation presentation(host);
    if (!presentation.Init()) return 1;
    std::optional<app::MonkeyDriver> monkey;
    if (parsed.options.monkeyFrames > 0) {
        // Its own stream, so the game's draws are what they would be with a person playing.
        monkey.emplace(engine::Random::Mix(parsed.options.host.seed, 0x6d6f6e6bull));
        host.pollEvents = [&host, &monkey, poll = host.pollEvents] {
            if (poll) poll();
            monkey->BeforeFrame(host.framesRun() + 1);
        };
    }
    if (parsed.options.viewer) {
        app::RegisterViewerScene(host.world(), parsed.options.viewerOptions);
    } else {
        RegisterScenes(host.world());
    }
    if (parsed.options.fromNotification) LocalNotificationManager::I()->SetLaunchedFromNotification(true);
    const auto reportNotification = [] {
        if (LocalNotificationManager::I()->OpenedFromNotification()) std::printf("opened from a notification\n");
    };
    // A bare start is the game: the boot scene's chain loads the records and the menus. A command-line
    // battle loads them here (a replay on a profile of its own, like --no-save: nothing of the user's).
    const bool bareStart = !parsed.options.battle && !parsed.options.viewer;
    if (bareStart) {
        // The world's battle stream outlives every battle scene: battles entered from the menus print too.
        if (parsed.options.printEvents) app::PrintEventLines(BattleContext::Current().events, stdout);
        BootGameManager::SetOptions({!parsed.options.noSave, reportNotification});
    } else if (!parsed.options.viewer) {
        BootSaveData(!parsed.options.noSave && !replay);
        reportNotification();
    }
    // For start-up timing (kestrix-bench): the first frame after which a press reaches the home menu
    // (its overlay's fade over and the input let go) is printed, and the run ends there.
    if (bareStart && std::getenv("KESTRIX_MARK_MENU_INPUT") != nullptr) {
        host.afterFrame = [&host](int frame) {
            if (const BaseUIMenu* menu = CanvasManager::MenuTakingInput()) {
                std::printf("menu: takes input %s frame=%d\n", menu->UIIdentifier.c_str(), frame);
                std::fflush(stdout);
                host.RequestQuit(0);
            }
        };
    }
    int rc = 0;
    if (parsed.options.battle) {
        rc = RunBattle(host, parsed.options, replay ? &*replay : nullptr);
    } else if (!host.world().scenes().LoadSceneImmediate(SceneIndex::BootScene)) {
        rc = 1;
    } else {
        rc = host.Run();
    }
    if (parsed.options.monkeyFrames > 0) {
        // What the monkey reached, and the one rule it checks beyond not crashing: nothing was paid twice.
        const std::vector<std::string> reached = CanvasManager::Reached();
        std::string names;
        for (const std::string& name : reached) names += " " + name;
        std::printf("monkey: %d frames, %zu menus and dialogs reached:%s\n", host.framesRun(), reached.size(),
                    names.c_str());
        if (const int twice = MatchRewards::DoublePayments(); twice > 0) {
            std::printf("monkey: %d matches paid twice\n", twice);
            rc = 1;
        }
    }
    // The switches and the progress record reach the disk at exit too.
    (void)SaveProfile::Current().FlushPrefs();
    return rc;
}
