#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../engine/CountingAllocator.h"
#include "FightRig.h"
#include "Figures.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SoftwareRasterizer.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Services.h"
#include "engine/ui/EventSystem.h"
#include "modes/GameConfig.h"
#include "services/BootGameManager.h"
#include "services/SceneSetup.h"
#include "ui/menus/CanvasManager.h"

extern char** environ;

namespace kestrix::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kMarker = "menu: takes input ";
constexpr const char* kHome = "MainMenu";

double Since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double Nearest(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    size_t rank = static_cast<size_t>(p * static_cast<double>(v.size()) + 0.999999);
    rank = std::clamp<size_t>(rank, 1, v.size());
    return v[rank - 1];
}

// One start of the game binary, headless, on `dataDir`. With `mark` the game prints the marker line at
// the first frame after which the home menu takes input and ends there; the time is from the spawn to
// that line (the process's exit is not in it). Returns the time, or < 0; `menu` gets the line's menu.
double StartGame(const std::filesystem::path& dataDir, bool mark, int frames, std::string& menu) {
    const std::filesystem::path bin = GameBinary();
    if (bin.empty()) return -1;
    std::vector<std::string> all{bin.string(), "--headless", "--data-dir", dataDir.string()};
    if (frames > 0) {
        all.emplace_back("--frames");
        all.push_back(std::to_string(frames));
    }
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "KESTRIX_MARK_MENU_INPUT=", 24) != 0) envStore.emplace_back(*e);
    }
    if (mark) envStore.emplace_back("KESTRIX_MARK_MENU_INPUT=1");
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    double ms = -1;
    std::string out;
    char buf[4096];
    // Reads until the marker's line is whole or the output ends; 20 s at most.
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int left = 20000 - static_cast<int>(Since(start));
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
        const size_t at = out.find(kMarker);
        if (mark && at != std::string::npos) {
            const size_t end = out.find('\n', at);
            if (end != std::string::npos) {
                ms = Since(start);
                const size_t name = at + std::strlen(kMarker);
                menu = out.substr(name, out.find(' ', name) - name);
                break;
            }
        }
    }
    // Drains the rest so the child never blocks on a full pipe, then reaps it.
    if (ms < 0 && mark) kill(pid, SIGKILL);
    while (read(fds[0], buf, sizeof buf) > 0) {
    }
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return mark ? ms : Since(start);
}

// A world started the way a bare `kestrix --headless` starts on `dataDir` (the boot scene and its
// chain, 1/30 s steps, nothing drawn), stepped until the home menu takes input.
struct Booted {
    std::unique_ptr<engine::World> world;
    int frames = 0;
    double ms = -1;
    std::string menu;
};

Booted BootInProcess(const std::filesystem::path& dataDir, int maxFrames) {
    Booted out;
    const auto t0 = Clock::now();
    out.world = std::make_unique<engine::World>();
    engine::World& world = *out.world;
    world.MakeCurrent();
    world.SetRenderingEnabled(false);
    engine::Services::Configure(dataDir, 1);
    engine::procedural::RegisterDefaults(engine::Textures::Store());
    RegisterScenes(world);
    BootGameManager::SetOptions({true, nullptr});
    if (!world.scenes().LoadSceneImmediate(SceneIndex::BootScene)) return out;
    while (out.frames < maxFrames) {
        world.Step(1.0 / 30.0);
        ++out.frames;
        if (const BaseUIMenu* m = CanvasManager::MenuTakingInput()) {
            out.menu = m->UIIdentifier;
            out.ms = Since(t0);
            break;
        }
    }
    return out;
}

// What the menu frames are measured on: a booted world and a 1280x720 software target.
struct MenuStage {
    Booted boot;
    std::unique_ptr<engine::HeadlessTarget> target;
    void Frame() {
        boot.world->Step(1.0 / 30.0);
        boot.world->Service<engine::RenderSystem>().RenderTo(*target);
    }
    // Opens `menu` over the home menu (the home menu itself: as it is) and lets its fade end.
    bool Open(const std::string& menu) {
        if (menu != kHome) {
            if (menu == "SelectFighterMenu") {
                (void)CanvasManager::Push(menu, GameMode::VERSUS);
            } else {
                (void)CanvasManager::Push(menu);
            }
        }
        for (int i = 0; i < 60; ++i) Frame();  // fades, first-draw textures and text
        // KESTRIX_BENCH_MENU_SHOTS=DIR keeps a picture of each measured menu.
        if (const char* shots = std::getenv("KESTRIX_BENCH_MENU_SHOTS"))
            (void)target->SavePNG(std::string(shots) + "/" + menu + ".png");
        const BaseUIMenu* top = CanvasManager::MenuTakingInput();
        return top != nullptr && top->UIIdentifier == menu;
    }
};

struct FrameTimes {
    double median = -1;
    double p99 = -1;
};

FrameTimes TimeFrames(MenuStage& stage, int frames) {
    std::vector<double> times;
    times.reserve(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        stage.Frame();
        times.push_back(Since(t0));
    }
    return {Nearest(times, 0.5), Nearest(times, 0.99)};
}

// Heap allocations of the frames (step and draw, all on this thread) of an open, idle menu, per frame.
double CountIdle(MenuStage& stage, const std::string& menu, int frames) {
    uint64_t total = 0;
    for (int i = 0; i < frames; ++i) {
        const uint64_t before = AllocationCount();
        stage.Frame();
        const uint64_t n = AllocationCount() - before;
        if (n > 0) engine::Log::Warning("allocations: %" PRIu64 " in a frame of the idle %s", n, menu.c_str());
        total += n;
    }
    return static_cast<double>(total) / frames;
}

// Allocations per selection move: the selection goes right and back left, a few frames apart.
double CountMoves(MenuStage& stage, int moves) {
    engine::EventSystem* events = engine::EventSystem::Current();
    if (events == nullptr) return -1;
    uint64_t total = 0;
    for (int i = 0; i < moves; ++i) {
        const uint64_t before = AllocationCount();
        (void)events->Navigate(i % 2 == 0 ? engine::MoveDirection::Right : engine::MoveDirection::Left);
        for (int f = 0; f < 6; ++f) stage.Frame();
        total += AllocationCount() - before;
    }
    return static_cast<double>(total) / moves;
}

}  // namespace

MenuFigure MeasureMenus(int boots, int frames) {
    MenuFigure out;
    ScratchDir dir;
    // The first start on a new data dir plays the first-run battle; every later one opens the main menu.
    std::string menu;
    if (StartGame(dir.path(), false, 600, menu) < 0) {
        engine::Log::Error("kestrix-bench: the first run of the game did not end well");
        return out;
    }
    std::vector<double> starts;
    for (int i = 0; i < boots; ++i) {
        const double ms = StartGame(dir.path(), true, 0, menu);
        if (ms < 0 || menu != kHome) {
            engine::Log::Error("kestrix-bench: a start did not reach the main menu taking input (%s)",
                               menu.empty() ? "no marker" : menu.c_str());
            return out;
        }
        starts.push_back(ms);
    }
    out.bootMs = Nearest(starts, 0.5);
    out.bootMaxMs = Nearest(starts, 1.0);
    out.boots = boots;

    // In this process: one boot fills the caches (tables, layouts, skeletons), the later ones are timed.
    std::vector<double> warm;
    for (int i = 0; i < 4; ++i) {
        Booted b = BootInProcess(dir.path(), 300);
        if (b.ms < 0 || b.menu != kHome) return out;
        out.bootFrames = b.frames;
        if (i > 0) warm.push_back(b.ms);
    }
    out.bootWarmMs = Nearest(warm, 0.5);

    MenuStage stage{BootInProcess(dir.path(), 300), engine::HeadlessTarget::Create()};
    if (stage.boot.ms < 0 || !stage.target) return out;
    out.homeMenu = stage.boot.menu;
    engine::SoftwareRasterizer* raster = stage.target->rasterizer();

    // Allocations with every band drawn on this thread, where the counter sees them.
    if (raster != nullptr) raster->SetThreadCount(1);
    const std::string menus[] = {"MainMenu", "SelectModeMenu", "SelectFighterMenu", "CollectionMenu"};
    double maxIdle = 0;
    double maxMove = 0;
    for (const std::string& m : menus) {
        if (!stage.Open(m)) {
            engine::Log::Error("kestrix-bench: %s did not open", m.c_str());
            return out;
        }
        maxIdle = std::max(maxIdle, CountIdle(stage, m, 150));
        maxMove = std::max(maxMove, CountMoves(stage, 20));
        if (m != kHome) (void)CanvasManager::PopTop(eUILayer::Menu);
        for (int i = 0; i < 30; ++i) stage.Frame();
    }
    out.allocsPerFrame = maxIdle;
    out.allocsPerMove = maxMove;

    // The home menu's frame, then the fighter grid's, on two render threads.
    if (raster != nullptr) raster->SetThreadCount(2);
    out.renderThreads = raster != nullptr ? raster->threadCount() : 1;
    for (int i = 0; i < 30; ++i) stage.Frame();
    const FrameTimes home = TimeFrames(stage, frames);
    out.homeFrameMedianMs = home.median;
    out.homeFrameP99Ms = home.p99;
    if (!stage.Open("SelectFighterMenu")) return out;
    out.frameMenu = "SelectFighterMenu";
    const FrameTimes grid = TimeFrames(stage, frames);
    out.frameMedianMs = grid.median;
    out.frameP99Ms = grid.p99;
    out.frames = frames;
    return out;
}

}  // namespace kestrix::bench
