/*
 * Times world steps while a set of looping sources plays, once in loopback mode and once with
 * audio disabled, and reports heap allocations per frame. Both benchmarks go through one runner,
 * which sets the mode before it creates the world and puts it back to Auto at the end.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "CountingAllocator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

using namespace kestrix::engine;

namespace {

std::shared_ptr<const AudioClip> Tone(double seconds) {
    // 2 s at 22050 Hz makes 44100 samples, and 0.125 radians per sample is a tone of about 439 Hz.
    std::vector<int16_t> pcm(static_cast<size_t>(seconds * 22050));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(8000.0 * std::sin(static_cast<double>(i) * 0.125));
    return AudioClip::FromSamples("bench", 22050, 1, std::move(pcm));
}

// One frame with `range(0)` looping sources: fades, state sync and, on the
// loopback device, mixing 1/30 s at 48 kHz.
void RunFrames(benchmark::State& state, AudioMode mode) {
    AudioSystem::SetMode(mode);
    World world;
    auto clip = Tone(2.0);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < state.range(0); ++i) {
        auto* s = world.CreateGameObject("s")->AddComponent<AudioSource>();
        s->SetClip(clip);
        s->SetLoop(true);
        s->SetVolume(0.2f);
        s->Play();
        sources.push_back(s);
    }
    // One simulated second runs first, so start-up allocations stay out of the count. The counter
    // is per thread, so it sees only what this thread allocates.
    for (int i = 0; i < 30; ++i) world.Step(1.0 / 30.0);
    uint64_t before = kestrix::bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        // Every 15th frame calls Play on the next source in turn: with 8 sources, frame 0 takes
        // source 0, frame 15 source 1 and frame 120 source 0 again.
        if ((frames % 15) == 0) sources[static_cast<size_t>(frames / 15) % sources.size()]->Play();
        world.Step(1.0 / 30.0);
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(kestrix::bench::AllocationCount() - before) / static_cast<double>(frames);
    AudioSystem::SetMode(AudioMode::Auto);
}

void BM_AudioFrameLoopback(benchmark::State& state) { RunFrames(state, AudioMode::Loopback); }
void BM_AudioFrameDisabled(benchmark::State& state) { RunFrames(state, AudioMode::Disabled); }
BENCHMARK(BM_AudioFrameLoopback)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AudioFrameDisabled)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
