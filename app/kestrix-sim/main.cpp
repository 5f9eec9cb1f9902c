// kestrix-sim: plays many whole matches headless, autoplayer against the AI,
// each in its own world on a worker thread, and prints one JSON summary.
#include <cstdio>
#include <string>
#include <vector>

#include "SimOptions.h"
#include "sim/SimRunner.h"

using namespace kestrix;

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    sim::SimParse parsed = sim::ParseSimOptions(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "kestrix-sim: %s\n\n%s", parsed.error.c_str(), sim::SimUsage().c_str());
        return 2;
    }
    const sim::SimOptions& o = parsed.options;
    if (o.help) {
        std::printf("%s", sim::SimUsage().c_str());
        return 0;
    }
    sim::BatchRefusal refusal = sim::CheckBatch(o);
    if (refusal.status != 0) {
        std::fprintf(stderr, "kestrix-sim: %s\n", refusal.message.c_str());
        return refusal.status;
    }
    std::string error;
    auto summary = sim::RunBatch(o, error);
    if (!summary) {
        std::fprintf(stderr, "kestrix-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", o.json ? sim::BatchJson(o, *summary).c_str() : sim::BatchLine(*summary).c_str());
    return 0;
}
