#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "FightRig.h"
#include "Figures.h"
#include "data/ConfigDataManager.h"
#include "engine/core/World.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Services.h"
#include "modes/GameManager.h"
#include "services/SceneSetup.h"
#include "ui/MenuId.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/GenericDialogs.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/screens/Screens.h"

namespace kestrix::bench {

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The menu the boot ends on: the main menu, or the empty one where the main menu's layout is not there yet.
const char* HomeMenu() {
    return engine::Resources::Exists("Prefabs/UI/MainMenu", {".json"}) ? "MainMenu" : "EmptyMenu";
}

// A fresh world booted to its home menu the way the game starts: the tables, the saved records (on
// disk in `dataDir`), the persistent interface, every menu prepared, the home menu pushed, one frame.
// The game's boot chain (the boot scene's own sequence, once it exists) replaces the steps below.
std::unique_ptr<engine::World> Boot(const std::filesystem::path& dataDir) {
    auto world = std::make_unique<engine::World>();
    world->MakeCurrent();
    world->SetRenderingEnabled(false);
    world->time().targetFrameRate = 30;
    engine::Services::Configure(dataDir, 1);
    engine::procedural::RegisterDefaults(engine::Textures::Store());
    RegisterScenes(*world);
    RegisterShellScreens();
    RegisterGenericDialogs();
    (void)world->scenes().LoadSceneImmediate(SceneIndex::BootScene);
    (void)ConfigDataManager::LoadAll();
    BootSaveData(true);
    BuildPersistentUI();
    std::vector<std::string> menus;
    for (int i = 0; i < static_cast<int>(MenuId::Count); ++i) menus.emplace_back(MenuIdName(static_cast<MenuId>(i)));
    (void)CanvasManager::Init("Prefabs/UI/", "", menus);
    (void)CanvasManager::Push(HomeMenu());
    world->Step(1.0 / 30.0);
    return world;
}

}  // namespace

MenuFigure MeasureMenus(int boots, int frames) {
    MenuFigure out;
    std::vector<double> warm;
    for (int i = 0; i < boots; ++i) {
        ScratchDir dir;
        const auto t0 = Clock::now();
        std::unique_ptr<engine::World> world = Boot(dir.path());
        const double ms = Since(t0);
        // The first boot of the process reads everything from disk, as a player's start does.
        if (i == 0) {
            out.bootMs = ms;
        } else {
            warm.push_back(ms);
        }
    }
    if (!warm.empty()) {
        std::sort(warm.begin(), warm.end());
        out.bootWarmMs = warm[warm.size() / 2];
    }

    ScratchDir dir;
    std::unique_ptr<engine::World> world = Boot(dir.path());
    out.homeMenu = HomeMenu();
    auto target = engine::HeadlessTarget::Create();
    if (!target) return out;
    auto frame = [&] {
        world->Step(1.0 / 30.0);
        world->Service<engine::RenderSystem>().RenderTo(*target);
    };
    for (int i = 0; i < 30; ++i) frame();  // textures and text made on first draw
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        frame();
        times.push_back(Since(t0));
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        out.frameMedianMs = times[times.size() / 2];
        out.frameP99Ms =
            times[std::min(times.size() - 1, static_cast<size_t>(static_cast<double>(times.size()) * 0.99))];
        out.frames = frames;
    }
    return out;
}

}  // namespace kestrix::bench
