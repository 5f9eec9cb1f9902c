#include <cstdio>
#include <string>
#include <vector>

#include "GameVersion.h"
#include "Options.h"
#include "Viewer.h"
#include "data/ContentValidator.h"
#include "engine/core/Log.h"
#include "engine/runtime/Host.h"
#include "engine/runtime/Presentation.h"
#include "services/SceneSetup.h"

using namespace kestrix;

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
    if (!host.world().scenes().LoadSceneImmediate(SceneIndex::BootScene)) return 1;
    return host.Run();
}
