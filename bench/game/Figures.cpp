/*
 * Measures how fast the game's fights run and draw, how much memory they take and how often the
 * interface covers the fighters, and writes the results as JSON text. Most figures come from
 * battles played in this process, through FightRig or PlayHeadlessMatch, while start time and peak
 * memory come from child runs of the game binary. Setups and seeds are fixed, so repeated runs
 * measure the same fights. Negative results travel from the measuring functions to JsonFields,
 * which writes them as null and clears a `complete` flag shared by the functions that build one
 * object. SummaryJson runs the measurements one after another, and FramingJson and MenuJson run
 * just their own.
 */
#include "Figures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "../engine/CountingAllocator.h"
#include "FightRig.h"
#include "battle/InGameManager.h"
#include "data/ConfigDataManager.h"
#include "data/ConfigRecords.h"
#include "engine/core/Log.h"
#include "engine/platform/Random.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/SoftwareRasterizer.h"
#include "engine/render/Camera.h"
#include "engine/core/Transform.h"
#include "fighters/BaseCharacter.h"
#include "fighters/FighterMoveController2D.h"
#include "ui/HudLayout.h"

// POSIX leaves this declaration to the program; RunGame hands it to posix_spawn so the child gets
// this process's environment.
extern char** environ;

namespace kestrix::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Instances per effect template made before a steady fight is measured.
constexpr int kPrewarm = 16;

// The double-based duration keeps fractions of a millisecond, which the per-frame times depend on.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes its own copy of the samples because it sorts them. Adding 0.999999 before the cast rounds
// up: 5 samples at p 0.5 give 3.499999, so rank 3, the middle one; 200 samples at 0.99 give rank
// 198, which leaves the two slowest out. No samples give -1, which ends up as null in the JSON.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    // Nearest rank: the smallest sample with at least p of them at or below it.
    size_t rank = static_cast<size_t>(p * static_cast<double>(v.size()) + 0.999999);
    // Keeps the rank inside 1..size, so p = 0 still picks the smallest sample and the index below
    // stays in range.
    rank = std::clamp<size_t>(rank, 1, v.size());
    return v[rank - 1];
}

// Returns record indexes, the form BattleSetup's player and npc take, not the records themselves.
// The fighter table must be loaded first; without it the list is empty, and callers give up when
// fewer than two fighters come back.
std::vector<int> PlayableFighters() {
    std::vector<int> out;
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr) return out;
    for (size_t i = 0; i < fighters->records.size(); ++i) {
        if (fighters->records[i].price_type != CurrencyType::COMMING_SOON) out.push_back(static_cast<int>(i));
    }
    return out;
}

// `ok` is true only after a normal exit with status 0. It stays false if the binary is missing,
// the spawn fails, the wait fails or a signal ends the child, so callers test it before using `ms`
// or `maxRssKb`.
struct Child {
    bool ok = false;
    int status = 0;
    double ms = 0;
    long maxRssKb = 0;
};

// Runs the game binary with `args` (stdout and stderr dropped) and waits for it.
Child RunGame(const std::vector<std::string>& args) {
    Child out;
    std::filesystem::path bin = GameBinary();
    if (bin.empty()) return out;
    std::vector<std::string> all{bin.string()};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings held by `all`, so `all` must not grow or change between
    // here and the spawn. The list ends in a null pointer, as exec-style calls require.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The redirections are carried out in the child only, so this process keeps its own stdout for
    // the JSON.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    auto start = Clock::now();
    // posix_spawn reports failure through its return value, and it takes argv[0] as a path without
    // searching PATH, which suits the full path from GameBinary.
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return out;
    struct rusage usage {};
    int status = 0;
    // wait4 rather than waitpid, because it also fills in the resource usage of this one child;
    // getrusage with RUSAGE_CHILDREN would give the largest peak among all children waited for so
    // far.
    if (wait4(pid, &status, 0, &usage) != pid) return out;
    out.ms = Ms(Clock::now() - start);
    out.status = status;
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Linux reports ru_maxrss in kilobytes; MeasurePeakRssMb divides by 1024.
    out.maxRssKb = usage.ru_maxrss;
    return out;
}

}  // namespace

// Changing a value here changes what the frame, allocation, memory and render figures measure, so
// they no longer compare with earlier results. MeasurePeakRssMb passes player, npc and map on from
// here but spells mode, difficulty and skill out as literal arguments, which have to be changed
// along with these.
BattleSetup FightSetup(bool autoplay) {
    BattleSetup s;
    s.mode = GameMode::VERSUS;
    s.player = 0;
    s.npc = 1;
    s.map = 0;
    s.difficulty = GameDifficult::HARD;
    s.autoplay = autoplay;
    s.playerSkill = GameDifficult::HARD;
    return s;
}

// Starts from FightSetup without the autoplayer, so nothing plays the player's side while
// MeasureRender holds the clash.
BattleSetup ClashSetup() {
    BattleSetup s = FightSetup(false);
    // Two forms with the standard beam ultimate.
    s.player = 0;
    s.npc = 9;
    return s;
}

// Plan i depends on i and the loaded tables but not on `count`, so asking for more plans only
// appends to the same list. The result is empty when the tables do not load or fewer than two
// fighters are playable.
std::vector<MatchPlan> MatchPlans(int count) {
    std::vector<MatchPlan> plans;
    if (!ConfigDataManager::LoadAll()) return plans;
    std::vector<int> playable = PlayableFighters();
    const ConfigBattleMap* maps = ConfigDataManager::configBattleMap();
    const int mapCount = maps != nullptr ? static_cast<int>(maps->records.size()) : 1;
    if (playable.size() < 2) return plans;
    for (int i = 0; i < count; ++i) {
        MatchPlan p;
        p.seed = engine::Random::Mix(1, static_cast<uint64_t>(i));
        // The draws below are taken in a fixed order: player, opponent, map. Adding or reordering
        // one changes the matches that a seed stands for.
        engine::Random pick(p.seed);
        BattleSetup& s = p.setup;
        s.mode = GameMode::VERSUS;
        s.difficulty = GameDifficult::MEDIUM;
        s.autoplay = true;
        s.playerSkill = GameDifficult::MEDIUM;
        const int n = static_cast<int>(playable.size());
        const int a = pick.Range(0, n);
        // Picks an opponent other than `a` in one draw by stepping 1 to n - 1 places round the
        // list. With n = 5 and a = 3 the draw 0..3 gives 4, 0, 1 or 2, never 3. It needs n of at
        // least 2, which is checked above.
        const int b = (a + 1 + pick.Range(0, n - 1)) % n;
        s.player = playable[static_cast<size_t>(a)];
        s.npc = playable[static_cast<size_t>(b)];
        // An empty map table still leaves a range of one, so the draw gives map 0.
        s.map = pick.Range(0, std::max(1, mapCount));
        plans.push_back(p);
    }
    return plans;
}

// Follows Linux's /proc link to the running executable, so the working directory does not matter.
// An empty path means the link could not be read or no `kestrix` lies beside it; RunGame turns
// that into a failed Child.
std::filesystem::path GameBinary() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    std::filesystem::path bin = self.parent_path() / "kestrix";
    return std::filesystem::exists(bin, ec) ? bin : std::filesystem::path{};
}

SimFigure MeasureSim(int matches) {
    SimFigure out;
    ScratchDir dir;
    // One plan more than is counted: the last serves as the warm-up match and is then dropped, so
    // the measured plans are the same ones MatchPlans(matches) would give.
    std::vector<MatchPlan> plans = MatchPlans(matches + 1);
    if (plans.empty()) return out;
    // The first match fills the process-wide caches (tables, skeletons, sounds) and is not counted.
    (void)PlayHeadlessMatch(plans.back().setup, plans.back().seed, 9000, dir.path());
    plans.pop_back();
    // Exactly what kestrix-sim runs per match: scene load, the fight to its end, teardown.
    auto start = Clock::now();
    for (const MatchPlan& plan : plans) {
        BattleOutcome o = PlayHeadlessMatch(plan.setup, plan.seed, 9000, dir.path());
        out.frames += o.frames;
        // Chains the outcome hashes in match order into one value for the whole run.
        out.hash = engine::Random::Mix(out.hash, o.hash);
        ++out.matches;
    }
    double seconds = Ms(Clock::now() - start) / 1000.0;
    out.framesPerSecond = seconds > 0 ? static_cast<double>(out.frames) / seconds : 0;
    out.msPerMatch = out.matches > 0 ? seconds * 1000.0 / out.matches : 0;
    return out;
}

// Steps in batches of 30 frames and times only the stepping; healing the fighters and topping up
// the blasts happen between batches, off the clock. `frames` is rounded up to whole batches, so
// 100 measures 120, and the mean divides by the frames really stepped. Returns -1 when the fight
// cannot be set up or its opening does not finish.
double MeasureFrameMicros(int projectiles, int frames) {
    ScratchDir dir;
    FightRig rig(FightSetup(true), 5, dir.path());
    if (!rig.ok() || !rig.RunOpening()) return -1;
    rig.PrewarmPools(kPrewarm);
    // Warm-up: pools, scratch buffers and the blasts' own pool grow here.
    for (int w = 0; w < 10; ++w) {
        rig.KeepFighting();
        (void)rig.KeepProjectiles(projectiles);
        rig.Step(30);
    }
    Clock::duration total{};
    int measured = 0;
    while (measured < frames) {
        rig.KeepFighting();
        (void)rig.KeepProjectiles(projectiles);
        auto t0 = Clock::now();
        rig.Step(30);
        total += Clock::now() - t0;
        measured += 30;
    }
    // Milliseconds times 1000 over the frame count gives microseconds per frame.
    return Ms(total) * 1000.0 / measured;
}

AllocationFigure MeasureAllocations(int quietFrames, int maxWarmupFrames, int frames) {
    AllocationFigure out;
    ScratchDir dir;
    FightRig rig(FightSetup(true), 7, dir.path());
    if (!rig.ok() || !rig.RunOpening()) return out;
    rig.PrewarmPools(kPrewarm);
    // Warm-up lasts until the pools and scratch buffers have stopped growing:
    // `quietFrames` frames in a row without an allocation (or the cap).
    int quiet = 0;
    // The quiet streak is tested only between batches of 30, so it must still be unbroken at the
    // end of one. With 9000 quiet frames asked for, that is at least 300 batches; one allocation
    // on the way starts the count again.
    while (quiet < quietFrames && out.warmupFrames < maxWarmupFrames) {
        rig.KeepFighting();
        (void)rig.KeepProjectiles(50);
        for (int i = 0; i < 30; ++i) {
            uint64_t before = AllocationCount();
            rig.Step(1);
            quiet = AllocationCount() == before ? quiet + 1 : 0;
        }
        out.warmupFrames += 30;
    }
    while (out.frames < frames) {
        rig.KeepFighting();
        (void)rig.KeepProjectiles(50);
        for (int i = 0; i < 30; ++i) {
            uint64_t before = AllocationCount();
            rig.Step(1);
            // Taken before the warning below is logged, so whatever logging allocates is not
            // counted; the next frame reads a fresh starting count.
            uint64_t n = AllocationCount() - before;
            out.total += n;
            if (n > 0) {
                ++out.framesWithAllocations;
                engine::Log::Warning("allocations: %" PRIu64 " in fight frame %d", n, rig.world().time().frameCount);
            }
        }
        out.frames += 30;
    }
    out.perFrame = static_cast<double>(out.total) / out.frames;
    return out;
}

// The runs share one data folder, so later starts find what earlier ones left there. A single
// failed run makes the whole figure -1 instead of taking the median of fewer samples.
double MeasureColdStartMs(int runs) {
    ScratchDir dir;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        Child c = RunGame({"--headless", "--frames", "1", "--data-dir", dir.path().string()});
        if (!c.ok) return -1;
        times.push_back(c.ms);
    }
    return Percentile(times, 0.5);
}

double MeasurePeakRssMb(int frames) {
    ScratchDir dir;
    const BattleSetup s = FightSetup(true);
    // The picture goes into the scratch folder, so it disappears with `dir` when the function
    // returns.
    std::string shot = (dir.path() / "fight.png").string();
    Child c = RunGame({"--battle",
                       "--mode",
                       "VERSUS",
                       "--player",
                       std::to_string(s.player),
                       "--npc",
                       std::to_string(s.npc),
                       "--map",
                       std::to_string(s.map),
                       "--difficulty",
                       "HARD",
                       "--autoplay",
                       "--player-skill",
                       "HARD",
                       "--headless",
                       "--seed",
                       "3",
                       "--frames",
                       std::to_string(frames),
                       "--data-dir",
                       dir.path().string(),
                       "--screenshot",
                       shot,
                       "--screenshot-frame",
                       std::to_string(frames / 2)});
    // The fight may end (status 0) before the frame limit; any other exit is a failure.
    if (!c.ok) return -1;
    return static_cast<double>(c.maxRssKb) / 1024.0;
}

RenderFigure MeasureRender(int frames, const std::string& screenshot) {
    RenderFigure out;
    ScratchDir dir;
    // The last argument asks the rig for the procedural textures, which the scene needs to be
    // drawn.
    FightRig rig(ClashSetup(), 3, dir.path(), true);
    if (!rig.ok() || !rig.RunOpening() || !rig.StartBeamClash()) {
        engine::Log::Error("kestrix-bench: the beam clash scene could not be set up");
        return out;
    }
    auto target = engine::HeadlessTarget::Create();
    if (!target) return out;
    // Five undimmed practice frames let first-draw work happen before the samples are taken.
    for (int i = 0; i < 5; ++i) {
        rig.Step(1);
        rig.RenderInto(*target);
    }
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        // The fight moves on between samples but stays outside the timer, so the figure holds
        // drawing alone.
        rig.Step(1);
        auto t0 = Clock::now();
        rig.RenderInto(*target);
        times.push_back(Ms(Clock::now() - t0));
    }
    // Saved after the last sample, so writing the file costs no measured time and the picture
    // shows the last frame drawn.
    if (!screenshot.empty() && !target->SavePNG(screenshot))
        engine::Log::Error("kestrix-bench: screenshot %s not written", screenshot.c_str());
    double sum = 0;
    for (double t : times) sum += t;
    out.frames = frames;
    out.medianMs = Percentile(times, 0.5);
    out.p99Ms = Percentile(times, 0.99);
    out.meanMs = frames > 0 ? sum / frames : -1;
    const auto& stats = rig.world().Service<engine::RenderSystem>().stats();
    out.items = stats.worldItems + stats.screenItems;
    if (engine::SoftwareRasterizer* r = target->rasterizer()) out.threads = r->threadCount();
    return out;
}

// Plays `fightsPerMap` seeded fights on each map and tests both fighters against the HUD after
// each step. The shares are filled in only at the end, so a rig that fails midway leaves them at
// -1 even though some fights were already counted.
FramingFigure MeasureFraming(int fightsPerMap, int frameLimit) {
    FramingFigure out;
    if (!ConfigDataManager::LoadAll()) return out;
    std::vector<int> playable = PlayableFighters();
    const ConfigBattleMap* maps = ConfigDataManager::configBattleMap();
    if (playable.size() < 2 || maps == nullptr || maps->records.empty()) return out;
    const HudLayout& layout = HudLayout::Get();
    const int n = static_cast<int>(playable.size());
    const GameDifficult skills[] = {GameDifficult::EASY, GameDifficult::MEDIUM, GameDifficult::HARD};
    long long hidden = 0, underControl = 0, underPanel = 0;
    int longest = 0;
    ScratchDir dir;
    for (int map = 0; map < static_cast<int>(maps->records.size()); ++map) {
        long long mapFrames = 0, mapHidden = 0;
        for (int f = 0; f < fightsPerMap; ++f) {
            const uint64_t seed = engine::Random::Mix(static_cast<uint64_t>(map + 1), static_cast<uint64_t>(f));
            engine::Random pick(seed);
            BattleSetup s;
            s.mode = GameMode::VERSUS;
            s.map = map;
            s.autoplay = true;
            // The two skills are always one step apart in the list: fight 0 is EASY against
            // MEDIUM, 1 is MEDIUM against HARD, 2 is HARD against EASY, and then the cycle
            // repeats.
            s.difficulty = skills[static_cast<size_t>(f) % 3];
            s.playerSkill = skills[static_cast<size_t>(f + 1) % 3];
            const int a = pick.Range(0, n);
            s.player = playable[static_cast<size_t>(a)];
            s.npc = playable[static_cast<size_t>((a + 1 + pick.Range(0, n - 1)) % n)];
            FightRig rig(s, seed, dir.path());
            if (!rig.ok() || !rig.RunOpening()) return out;
            ++out.fights;
            int run = 0;
            for (int frame = 0; frame < frameLimit; ++frame) {
                rig.Step(1);
                InGameManager* battle = rig.battle();
                const engine::Camera* camera = engine::Camera::main();
                // Leaves before counting, so the frame in which the battle is found ended does not
                // enter the shares.
                if (battle == nullptr || battle->battleEnded || camera == nullptr) break;
                bool control = false, panel = false;
                for (BaseCharacter* c : {rig.P1(), rig.P2()}) {
                    if (c == nullptr) continue;
                    const engine::Vector3 p = c->transform()->position();
                    const FighterMoveController2D* mover = c->moveHandler.Get();
                    // Half the collider's height lifts the body centre to the head; 25 stands in
                    // when the fighter has no move controller.
                    const float half = mover != nullptr ? mover->colliderSize.y * 0.5f : 25.0f;
                    const HudCover cover = CoverOf(layout, *camera, p.XY(), p.y + half);
                    control = control || cover == HudCover::Control;
                    panel = panel || cover == HudCover::TopPanel;
                }
                ++out.frames;
                ++mapFrames;
                // One fighter may be under a control while the other is under a panel, and such a
                // frame counts in both shares but once in `hidden`. With 10 control frames, 5
                // panel frames and 3 of them shared, 12 are hidden.
                underControl += control ? 1 : 0;
                underPanel += panel ? 1 : 0;
                if (control || panel) {
                    ++hidden;
                    ++mapHidden;
                    longest = std::max(longest, ++run);
                } else {
                    run = 0;
                }
            }
        }
        // Pushed for each map, even one without frames, so the position in the list remains the
        // map index.
        out.mapShares.push_back(mapFrames > 0 ? static_cast<double>(mapHidden) / static_cast<double>(mapFrames) : 0.0);
    }
    if (out.frames == 0) return out;
    const double frames = static_cast<double>(out.frames);
    out.hiddenShare = static_cast<double>(hidden) / frames;
    out.controlShare = static_cast<double>(underControl) / frames;
    out.panelShare = static_cast<double>(underPanel) / frames;
    // Converts frames to seconds at 30 frames per second: a streak of 45 frames is 1.5 s. A streak
    // never runs across two fights, since `run` starts at zero in each.
    out.longestHiddenSeconds = longest / 30.0;
    return out;
}

namespace {

// "name": value pairs, comma-separated; a negative value is a figure that could not be measured: null,
// logged, and the run marked incomplete.
class JsonFields {
public:
    // Keeps a reference to the caller's flag and only ever clears it, so several JsonFields can
    // share one flag and none hides another's failure. The flag must outlive this object and be
    // set to true beforehand.
    explicit JsonFields(bool& complete) : complete_(complete) {}
    // `fmt` must be a floating-point format, because counts arrive converted to double too; hence
    // "%.0f" for whole numbers.
    void operator()(const char* name, double v, const char* fmt = "%.1f") {
        if (!out_.empty()) out_ += ", ";
        out_ += "\"" + std::string(name) + "\": ";
        if (v < 0) {
            out_ += "null";
            complete_ = false;
            engine::Log::Error("kestrix-bench: %s could not be measured", name);
            return;
        }
        char buf[96];
        std::snprintf(buf, sizeof buf, fmt, v);
        out_ += buf;
    }
    // Gives callers the text itself so they can append what operator() cannot write, such as
    // arrays and strings. They add their own leading comma.
    std::string& text() { return out_; }

private:
    bool& complete_;
    std::string out_;
};

// The framing fields, comma-separated, without braces.
std::string FramingFields(bool& complete) {
    constexpr int kFightsPerMap = 24;
    constexpr int kFrameLimit = 5400;
    FramingFigure f = MeasureFraming(kFightsPerMap, kFrameLimit);
    JsonFields field(complete);
    std::string& out = field.text();
    char buf[64];
    field("framing_hidden_share", f.hiddenShare, "%.4f");
    field("framing_control_share", f.controlShare, "%.4f");
    field("framing_panel_share", f.panelShare, "%.4f");
    field("framing_longest_hidden_s", f.longestHiddenSeconds, "%.2f");
    field("framing_frames", static_cast<double>(f.frames), "%.0f");
    field("framing_fights", f.fights, "%.0f");
    std::string maps;
    for (double share : f.mapShares) {
        std::snprintf(buf, sizeof buf, "%s%.4f", maps.empty() ? "" : ", ", share);
        maps += buf;
    }
    out += ", \"framing_map_shares\": [" + maps + "]";
    // `out` refers to the string inside `field`, so this returns a copy that survives it.
    return out;
}

}  // namespace

std::string FramingJson() {
    bool complete = true;
    return "{" + FramingFields(complete) + "}";
}

std::string MenuFields(bool& complete) {
    const MenuFigure m = MeasureMenus(7, 300);
    JsonFields field(complete);
    std::string& out = field.text();
    field("boot_to_menu_ms", m.bootMs, "%.1f");
    field("boot_to_menu_max_ms", m.bootMaxMs, "%.1f");
    field("boot_to_menu_runs", m.boots, "%.0f");
    field("boot_to_menu_frames", m.bootFrames, "%.0f");
    field("boot_to_menu_warm_ms", m.bootWarmMs, "%.1f");
    field("menu_frame_ms_median", m.frameMedianMs, "%.2f");
    field("menu_frame_ms_p99", m.frameP99Ms, "%.2f");
    field("menu_frames", m.frames, "%.0f");
    field("menu_render_threads", m.renderThreads, "%.0f");
    field("main_menu_frame_ms_median", m.homeFrameMedianMs, "%.2f");
    field("main_menu_frame_ms_p99", m.homeFrameP99Ms, "%.2f");
    field("menu_allocs_per_frame", m.allocsPerFrame, "%.2f");
    field("menu_allocs_per_move", m.allocsPerMove, "%.1f");
    // Names are added by hand, since JsonFields takes numbers, and go in unescaped, so they must
    // not hold quotes or backslashes. They are empty when MeasureMenus stopped before setting
    // them.
    out += ", \"menu_frame_menu\": \"" + m.frameMenu + "\"";
    out += ", \"menu_home\": \"" + m.homeMenu + "\"";
    return out;
}

std::string SummaryJson(const std::string& screenshot, bool& complete) {
    // Set here because the flag is only cleared from now on; main passes it in as false.
    complete = true;
    JsonFields field(complete);
    SimFigure sim = MeasureSim(60);
    field("sim_frames_per_second", sim.framesPerSecond, "%.0f");
    field("sim_matches", sim.matches, "%.0f");
    field("sim_frames", static_cast<double>(sim.frames), "%.0f");
    field("sim_ms_per_match", sim.msPerMatch, "%.2f");
    field("frame_us_projectiles_0", MeasureFrameMicros(0, 1800), "%.2f");
    field("frame_us_projectiles_50", MeasureFrameMicros(50, 1800), "%.2f");
    field("frame_us_projectiles_200", MeasureFrameMicros(200, 1800), "%.2f");
    AllocationFigure alloc = MeasureAllocations(9000, 90000, 9000);
    // Four significant digits rather than four decimals keep rare allocations readable: 3 in 9000
    // frames prints as 0.0003333.
    field("allocations_per_frame", alloc.perFrame, "%.4g");
    field("allocation_frames", alloc.frames, "%.0f");
    field("allocation_warmup_frames", alloc.warmupFrames, "%.0f");
    field("cold_start_ms", MeasureColdStartMs(5), "%.1f");
    field("peak_rss_mb", MeasurePeakRssMb(1800), "%.1f");
    RenderFigure render = MeasureRender(200, screenshot);
    field("render_ms_median", render.medianMs, "%.2f");
    field("render_ms_p99", render.p99Ms, "%.2f");
    field("render_ms_mean", render.meanMs, "%.2f");
    field("render_frames", render.frames, "%.0f");
    field("render_threads", render.threads, "%.0f");
    field("render_items", render.items, "%.0f");
    std::string& json = field.text();
    // The helpers return their fields without braces or a leading comma, so they join the same
    // object here, and they clear the same `complete` flag.
    json += ", " + FramingFields(complete);
    json += ", " + MenuFields(complete);
    return "{" + json + "}";
}

std::string MenuJson() {
    bool complete = true;
    return "{" + MenuFields(complete) + "}";
}

}  // namespace kestrix::bench
