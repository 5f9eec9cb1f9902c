#include <cstdio>
#include <string>
#include <vector>

#include "GameVersion.h"
#include "Options.h"
#include "Viewer.h"
#include "battle/BattleHash.h"
#include "battle/BattleRun.h"
#include "data/ContentValidator.h"
#include "engine/core/Log.h"
#include "engine/runtime/Host.h"
#include "engine/runtime/Presentation.h"
#include "services/SceneSetup.h"

#include <cinttypes>

using namespace kestrix;

namespace {

// Straight into a fight: the game flow gets the command line's choices, the
// battle scene loads, and the outcome is printed when the result menu would open
// (or when --frames runs out first).
int RunBattle(engine::Host& host, const app::Options& options) {
    if (!PrepareBattle(options.battleSetup)) return 1;
    if (!host.world().scenes().LoadSceneImmediate(SceneIndex::Battle)) return 1;
    if (!StartAutoplay(options.battleSetup, options.host.seed)) return 1;
    bool printed = false;
    host.afterFrame = [&](int frame) {
        if (options.printHashes) std::printf("frame %d hash=%016" PRIx64 "\n", frame, BattleStateHash());
        if (!printed && BattleFinished()) {
            printed = true;
            std::printf("%s\n", FormatBattleOutcome(ReadBattleOutcome()).c_str());
            host.RequestQuit(0);
        }
    };
    int rc = host.Run();
    if (!printed) std::printf("%s\n", FormatBattleOutcome(ReadBattleOutcome()).c_str());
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
    engine::Host host(parsed.options.host);
    if (!host.Init()) return 1;
    engine::Presentation presentation(host);
    if (!presentation.Init()) return 1;
    if (parsed.options.viewer) {
        app::RegisterViewerScene(host.world(), parsed.options.viewerOptions);
    } else {
        RegisterScenes(host.world());
    }
    if (parsed.options.battle) return RunBattle(host, parsed.options);
    if (!host.world().scenes().LoadSceneImmediate(SceneIndex::BootScene)) return 1;
    return host.Run();
}
