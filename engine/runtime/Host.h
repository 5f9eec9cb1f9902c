#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/World.h"

namespace kestrix::engine {

struct HostOptions {
    bool headless = false;
    int frames = -1;  // stop after this many frames; -1 runs until quit
    uint64_t seed = 1;
    std::optional<std::string> dataDir;
    bool fast = false;       // no pacing
    bool fixedStep = false;  // fixed 1/30 s steps in a window too (recording a replay)
    std::string screenshotPath;
    int screenshotFrame = -1;
    std::string inputScript;  // scripted input file (tests, demos)
};

/// Runs a world: platform set-up, the frame loop, pacing. Headless runs use a
/// fixed 1/30 s step and a virtual real-time clock, so the same seed and input
/// give the same run; a window paces to the target frame rate.
class Host {
public:
    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    /// Resolves the data dir and sets up services; false (with a logged reason) on failure.
    [[nodiscard]] bool Init();
    /// Runs frames until quit or the frame limit. Returns the process exit code.
    int Run();
    /// Runs exactly one frame.
    void StepOnce();
    /// Ends the run after this frame with `exitCode`; a failure (non-zero) asked for first is kept.
    void RequestQuit(int exitCode = 0);
    [[nodiscard]] bool QuitRequested() const { return quit_; }

    [[nodiscard]] World& world() { return *world_; }
    [[nodiscard]] const HostOptions& options() const { return options_; }
    [[nodiscard]] int framesRun() const { return framesRun_; }

    /// Called after every frame with the frame number (1-based).
    std::function<void(int frame)> afterFrame;
    /// Hooks the presentation layer installs (window events, drawing, present).
    std::function<void()> pollEvents;
    std::function<void(int frame)> present;

    static constexpr double kFixedStep = 1.0 / 30.0;

private:
    void Pace(uint64_t frameStartTicks);

    HostOptions options_;
    std::unique_ptr<World> world_;
    bool quit_ = false;
    int exitCode_ = 0;
    int framesRun_ = 0;
    uint64_t lastTicks_ = 0;
};

}  // namespace kestrix::engine
