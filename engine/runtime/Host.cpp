/*
 * Owns a world and drives it frame by frame. Init comes first, since it configures the world's
 * services. Each frame polls events, steps the world, presents and runs the after-frame hook, then
 * sleeps off spare time when pacing applies. A quit request only sets a flag that Run reads
 * between frames, so the current frame finishes.
 */
#include "engine/runtime/Host.h"

#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/DataDir.h"
#include "engine/runtime/Services.h"

namespace kestrix::engine {
namespace {
uint64_t NowMicros() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}
}  // namespace

Host::Host(HostOptions options) : options_(std::move(options)), world_(std::make_unique<World>()) {}

Host::~Host() {
    // Teardown code that looks up the current world must find this one, even if another was made
    // current since.
    world_->MakeCurrent();
    world_.reset();
}

bool Host::Init() {
    world_->MakeCurrent();
    std::optional<std::filesystem::path> overridePath;
    if (options_.dataDir) overridePath = std::filesystem::path(*options_.dataDir);
    auto dir = DataDir::Resolve(overridePath);
    if (!dir) {
        Log::Error("no usable data directory%s%s", options_.dataDir ? ": " : "",
                   options_.dataDir ? options_.dataDir->c_str() : "");
        return false;
    }
    Services::Configure(*dir, options_.seed);
    world_->time().targetFrameRate = 30;
    lastTicks_ = NowMicros();
    return true;
}

void Host::RequestQuit(int exitCode) {
    // A later request to end normally (the fight is over) must not hide a failure already reported.
    if (!quit_ || exitCode_ == 0) exitCode_ = exitCode;
    quit_ = true;
}

void Host::StepOnce() {
    world_->MakeCurrent();
    uint64_t start = NowMicros();
    if (pollEvents) pollEvents();
    double dt;
    if (options_.headless || options_.fixedStep) {
        dt = kFixedStep;
    } else {
        dt = static_cast<double>(start - lastTicks_) / 1e6;
        // The first frame has no earlier frame to measure from, so time spent between Init and
        // here is not fed to the world.
        if (framesRun_ == 0) dt = kFixedStep;
    }
    lastTicks_ = start;
    world_->Step(dt);
    ++framesRun_;
    if (present) present(framesRun_);
    if (afterFrame) afterFrame(framesRun_);
    if (!options_.headless && !options_.fast) Pace(start);
}

void Host::Pace(uint64_t frameStartTicks) {
    int fps = world_->time().targetFrameRate;
    if (fps <= 0) return;
    // At 30 fps the budget is 33333 microseconds, so a frame that took 10000 sleeps 23333. The
    // test below also keeps the unsigned subtraction from wrapping when a frame runs over.
    uint64_t budget = 1000000ull / static_cast<uint64_t>(fps);
    uint64_t elapsed = NowMicros() - frameStartTicks;
    if (elapsed < budget) std::this_thread::sleep_for(std::chrono::microseconds(budget - elapsed));
}

int Host::Run() {
    while (!quit_) {
        StepOnce();
        if (options_.frames >= 0 && framesRun_ >= options_.frames) break;
    }
    return exitCode_;
}

}  // namespace kestrix::engine
