// kestrix-bench: Google Benchmark cases of the fight (no arguments, or the
// usual --benchmark_* flags), or with --json one run of every headline figure
// printed as one JSON object.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Figures.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace {

// Has to be kept in step by hand with the options main compares against.
constexpr const char* kUsage =
    "usage: kestrix-bench [--json [--screenshot FILE.png] | --framing | --menus] [--benchmark_* flags]\n"
    "  --json        measure every figure once and print one JSON object\n"
    "  --framing     measure only the framing figures (one JSON object)\n"
    "  --menus       measure only the boot-to-menu and menu frame figures (one JSON object)\n"
    "  --screenshot  with --json: save the measured beam clash picture to FILE.png\n"
    "  otherwise     run the Google Benchmark cases (--benchmark_list_tests lists them)\n";

}  // namespace

// Exit status is 0 when the figures are complete or the benchmarks ran, 1 when a figure is
// missing, and 2 for arguments that Google Benchmark does not know. If several modes are given,
// --framing comes before --menus, and --menus before --json.
int main(int argc, char** argv) {
    bool json = false;
    bool framing = false;
    bool menus = false;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
        } else if (std::strcmp(argv[i], "--framing") == 0) {
            framing = true;
        } else if (std::strcmp(argv[i], "--menus") == 0) {
            menus = true;
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            // Steps over the file name so the loop does not read it as an option.
            screenshot = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            // Caught before Google Benchmark sees the arguments, so this usage text is printed and
            // not the library's.
            std::printf("%s", kUsage);
            return 0;
        }
    }
    // Every world here is headless and silent; info lines would drown the output.
    kestrix::engine::AudioSystem::SetMode(kestrix::engine::AudioMode::Disabled);
    kestrix::engine::Log::SetLevel(kestrix::engine::LogLevel::Warning);
    if (framing) {
        std::string out = kestrix::bench::FramingJson();
        std::printf("%s\n", out.c_str());
        // FramingJson keeps its `complete` flag to itself, so a null in the text is what shows
        // that a figure is missing.
        return out.find("null") == std::string::npos ? 0 : 1;
    }
    if (menus) {
        std::string out = kestrix::bench::MenuJson();
        std::printf("%s\n", out.c_str());
        return out.find("null") == std::string::npos ? 0 : 1;
    }
    if (json) {
        bool complete = false;
        std::string out = kestrix::bench::SummaryJson(screenshot, complete);
        std::printf("%s\n", out.c_str());
        return complete ? 0 : 1;
    }
    // Initialize removes the flags it recognises from argv, so whatever remains is reported as
    // unrecognised on the next line.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
