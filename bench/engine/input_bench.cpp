/*
 * Times one frame of input handling: raw SDL events and touch pointers go into the TouchControls
 * service, a world step follows, and then axes and buttons are read by name. The events come
 * before the step and the reads after it, so the reads see the snapshot of that frame. Heap
 * allocations per frame are reported too.
 */
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "CountingAllocator.h"
#include "engine/core/World.h"
#include "engine/input/TouchControls.h"

using namespace kestrix::engine;

namespace {

SDL_Event Key(SDL_Scancode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = key;
    return e;
}

// A busy frame: key and pad events, two fingers, the snapshot, and the reads
// a player's fighter makes (two axes and six buttons, by name).
void BM_InputFrame(benchmark::State& state) {
    World world;
    auto& in = world.Service<TouchControls>();
    // Touch positions come from the layout itself, so the fingers still land on the controls if
    // the layout changes.
    const Vector2 atk = in.virtualControls().layout().buttons[0].Center();
    const Vector2 stick = in.virtualControls().layout().joystick.Center();
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERAXISMOTION;
    pad.caxis.which = 1;
    pad.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    int frame = 0;
    int sink = 0;
    auto runFrame = [&] {
        // Alternates press and release so that state changes on every frame: frame 0 presses J and
        // releases A, frame 1 does the reverse.
        bool down = (frame++ & 1) == 0;
        in.HandleEvent(Key(SDL_SCANCODE_J, down));
        in.HandleEvent(Key(SDL_SCANCODE_A, !down));
        // 20000 of 32767 is about 61% of full stick travel, and the sign flips each frame.
        pad.caxis.value = static_cast<int16_t>(down ? 20000 : -20000);
        in.HandleEvent(pad);
        in.OnPointer(1, down ? PointerPhase::Down : PointerPhase::Up, atk);
        in.OnPointer(2, PointerPhase::Down, stick);
        in.OnPointer(2, PointerPhase::Move, stick + Vector2{40.0f, -20.0f});
        world.Step(1.0 / 30.0);
        float x = in.GetAxis("Horizontal");
        float y = in.GetAxis("Vertical");
        // Each bool adds 0 or 1. The sum goes to DoNotOptimize after the loop, which keeps the
        // compiler from dropping the reads.
        sink += in.GetButtonDown("ATK") + in.GetButton("CHARGE") + in.GetButtonDown("BLOCK") + in.GetButton("BLOCK") +
                in.GetButtonDown("KI") + in.GetButtonDown("TELEPORT") + in.GetButtonDown("SCREEN_TAB") + (x > y);
    };
    for (int i = 0; i < 60; ++i) runFrame();  // warm up
    uint64_t before = kestrix::bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        runFrame();
        ++frames;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["allocations_per_frame"] =
        static_cast<double>(kestrix::bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_InputFrame);

}  // namespace
