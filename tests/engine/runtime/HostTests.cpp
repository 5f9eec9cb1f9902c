/*
 * Runs a headless Host and checks that its clock and random numbers follow from the options and
 * not from the machine. Options are filled in first, Init prepares the world and services, and
 * only then are components added or numbers drawn. A temporary data folder keeps the runs apart
 * from real user data.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/runtime/Host.h"
#include "engine/runtime/Services.h"
#include "support/TempDir.h"

using namespace kestrix::engine;

namespace {

// Counts its updates and keeps the time seen in the latest one, so one run shows both the frame
// count and the final clock value.
struct Clock : Component {
    double lastReal = 0;
    int frames = 0;
    void Update() override {
        ++frames;
        lastReal = Time::realtimeAsDouble();
    }
};

TEST(HostTest, HeadlessRunsFixedStepsOnAVirtualClockAndStopsAtTheFrameLimit) {
    kestrix::test::TempDir dir;
    HostOptions o;
    o.headless = true;
    o.frames = 90;
    o.dataDir = dir.Path().string();
    Host host(o);
    ASSERT_TRUE(host.Init());
    auto* clock = host.world().CreateGameObject("clock")->AddComponent<Clock>();
    EXPECT_EQ(host.Run(), 0);
    EXPECT_EQ(host.framesRun(), 90);
    EXPECT_EQ(clock->frames, 90);
    // Exactly three virtual seconds, whatever the machine's speed.
    EXPECT_DOUBLE_EQ(clock->lastReal, 90 * Host::kFixedStep);
    EXPECT_EQ(Services::DataDir(), dir.Path());
}

TEST(HostTest, SameSeedSameRandomSequence) {
    kestrix::test::TempDir dir;
    // Builds a whole new host per call, so equal sequences can only come from the seed.
    auto draw = [&](uint64_t seed) {
        HostOptions o;
        o.headless = true;
        o.seed = seed;
        o.dataDir = dir.Path().string();
        Host host(o);
        EXPECT_TRUE(host.Init());
        std::vector<int> v;
        for (int i = 0; i < 8; ++i) v.push_back(Services::Random().Range(0, 1000));
        return v;
    };
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));
}

TEST(HostTest, UnusableDataDirFailsInitWithAMessage) {
    kestrix::test::TempDir dir;
    std::filesystem::path file = dir.Path() / "plain-file";
    { std::ofstream(file) << "x"; }
    HostOptions o;
    o.headless = true;
    o.dataDir = (file / "sub").string();  // a folder under a file cannot exist
    Host host(o);
    LogCapture capture;
    EXPECT_FALSE(host.Init());
    EXPECT_GE(capture.Lines().size(), 1u);
}

}  // namespace
