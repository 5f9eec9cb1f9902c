#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/BattleRun.h"

namespace kestrix::bench {

/// Fixed choices so every run measures the same fights.
[[nodiscard]] BattleSetup FightSetup(bool autoplay);
/// Two fighters with the beam ultimate (the busiest picture: a clash).
[[nodiscard]] BattleSetup ClashSetup();
/// `count` whole-match plans over the playable fighters and maps (seed, setup).
struct MatchPlan {
    BattleSetup setup;
    uint64_t seed = 0;
};
[[nodiscard]] std::vector<MatchPlan> MatchPlans(int count);

/// Where the game binary is: next to this one.
[[nodiscard]] std::filesystem::path GameBinary();

/// Whole AI-vs-AI matches on this thread as kestrix-sim plays them (PlayHeadlessMatch):
/// frames per second over all of them, scene loads and teardowns included.
struct SimFigure {
    double framesPerSecond = 0;
    double msPerMatch = 0;
    long long frames = 0;
    int matches = 0;
    uint64_t hash = 0;
};
[[nodiscard]] SimFigure MeasureSim(int matches);

/// Mean cost of a steady fight frame with `projectiles` live ki blasts, over `frames` frames.
[[nodiscard]] double MeasureFrameMicros(int projectiles, int frames);

/// Heap allocations per steady fight frame (AI against AI, 50 blasts topped up),
/// counted over `frames` frames once the fight has gone `quietFrames` frames
/// without one (pools grown to what the fight needs), or after `maxWarmupFrames`.
struct AllocationFigure {
    double perFrame = -1;
    uint64_t total = 0;
    int frames = 0;
    int warmupFrames = 0;
    int framesWithAllocations = 0;
};
[[nodiscard]] AllocationFigure MeasureAllocations(int quietFrames, int maxWarmupFrames, int frames);

/// Median wall time of `kestrix --headless --frames 1` (start, boot scene, first frame, exit); < 0 when it cannot run.
[[nodiscard]] double MeasureColdStartMs(int runs);
/// Peak resident memory of `kestrix` playing an autoplayed fight headless (one frame drawn); < 0 when it cannot run.
[[nodiscard]] double MeasurePeakRssMb(int frames);

/// Software rendering at 1280x720 of a beam clash with both auras on.
struct RenderFigure {
    double medianMs = -1;
    double p99Ms = -1;
    double meanMs = -1;
    int frames = 0;
    int threads = 0;
    uint32_t items = 0;  ///< world + screen items drawn in the last frame
};
[[nodiscard]] RenderFigure MeasureRender(int frames, const std::string& screenshot);

/// How often the interface hides the fight: autoplayed fights on every map with
/// the touch controls shown, each fight frame looked at as the camera shows it.
/// A frame is hidden when a fighter's body centre is under a control or its
/// head under a top panel (HudLayout, as the views draw them).
struct FramingFigure {
    double hiddenShare = -1;
    double controlShare = -1;  ///< frames with a centre under a control
    double panelShare = -1;    ///< frames with a head under a top panel
    double longestHiddenSeconds = -1;
    long long frames = 0;
    int fights = 0;
    std::vector<double> mapShares;  ///< hiddenShare per map index
};
[[nodiscard]] FramingFigure MeasureFraming(int fightsPerMap, int frameLimit);

/// Start-up to the home menu, menu frames and their allocations, headless.
struct MenuFigure {
    /// Median over `boots` starts of the game binary on a data dir past its first run: from the spawn to
    /// the end of the first frame after which a press reaches the main menu (the boot picture's fade over,
    /// the interface's input let go), as the game's KESTRIX_MARK_MENU_INPUT line tells it.
    double bootMs = -1;
    double bootMaxMs = -1;
    int boots = 0;
    /// The same boot chain in this process with every cache warm (tables, layouts, skeletons).
    double bootWarmMs = -1;
    int bootFrames = 0;  ///< frames stepped until the main menu takes input
    /// Step and software draw at 1280x720 of the fighter selection grid (versus), on `renderThreads`.
    double frameMedianMs = -1;
    double frameP99Ms = -1;
    int frames = 0;
    int renderThreads = 0;
    std::string frameMenu;
    double homeFrameMedianMs = -1;  ///< the same for the main menu
    double homeFrameP99Ms = -1;
    /// Heap allocations per frame (step and draw) of an open, idle menu: the most over the main, mode,
    /// fighter selection and collection menus; and per selection move (a key press and 6 frames).
    double allocsPerFrame = -1;
    double allocsPerMove = -1;
    std::string homeMenu;
};
[[nodiscard]] MenuFigure MeasureMenus(int boots, int frames);
/// The menu figures alone, as one JSON object.
[[nodiscard]] std::string MenuJson();

/// The framing figures alone, as one JSON object.
[[nodiscard]] std::string FramingJson();

/// Every figure as one JSON object (the --json output); `complete` is false
/// (and the figure null, with one log line) when one could not be measured.
[[nodiscard]] std::string SummaryJson(const std::string& screenshot, bool& complete);

}  // namespace kestrix::bench
