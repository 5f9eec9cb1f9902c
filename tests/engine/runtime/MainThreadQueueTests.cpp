#include "engine/runtime/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "engine/runtime/Services.h"
#include "support/TempDir.h"

using namespace kestrix::engine;

namespace {

TEST(MainThreadQueueTest, PostsFromManyThreadsRunOnceEachOnTheDrainingThreadInEachPostersOrder) {
    constexpr int kThreads = 8;
    constexpr int kEach = 2000;
    MainThreadQueue queue;
    const std::thread::id mainId = std::this_thread::get_id();
    // Touched only by tasks, so only by the draining thread: no lock needed, and
    // the sanitizer build would see it if a task ran anywhere else.
    std::vector<int> lastSeen(kThreads, -1);
    int ran = 0;
    int outOfOrder = 0;
    int offThread = 0;
    std::atomic<int> postersDone{0};

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                EXPECT_TRUE(queue.Post([&, t, i] {
                    if (std::this_thread::get_id() != mainId) ++offThread;
                    if (lastSeen[t] != i - 1) ++outOfOrder;
                    lastSeen[t] = i;
                    ++ran;
                }));
            }
            ++postersDone;
        });
    }
    // Drain while they post, as frames would.
    while (postersDone < kThreads) queue.Drain();
    for (auto& p : posters) p.join();
    queue.Drain();

    EXPECT_EQ(ran, kThreads * kEach);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(offThread, 0);
    EXPECT_EQ(queue.pending(), 0u);
}

TEST(MainThreadQueueTest, WorkPostedWhileDrainingWaitsForTheNextDrain) {
    MainThreadQueue queue;
    std::vector<int> order;
    queue.Post([&] {
        order.push_back(1);
        queue.Post([&] { order.push_back(3); });
        // Draining from inside a task runs nothing (it would run over the list being run).
        EXPECT_EQ(queue.Drain(), 0u);
    });
    queue.Post([&] { order.push_back(2); });
    EXPECT_EQ(queue.Drain(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadQueueTest, ClosingDropsWaitingWorkUnrunAndRefusesMore) {
    MainThreadQueue queue;
    auto token = std::make_shared<int>(0);
    bool ran = false;
    queue.Post([&ran, token] { ran = true; });
    EXPECT_EQ(token.use_count(), 2);
    queue.Close();
    EXPECT_EQ(token.use_count(), 1);  // dropped, not kept until some later drain
    EXPECT_FALSE(queue.Post([&ran, token] { ran = true; }));
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(queue.Drain(), 0u);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(queue.closed());
}

TEST(MainThreadQueueTest, TheWorldRunsPostedWorkAtTheEndOfItsFrameAndClosesTheQueueWhenItEnds) {
    auto world = std::make_unique<World>();
    std::shared_ptr<MainThreadQueue> queue = Services::MainThread();
    EXPECT_EQ(queue, Services::MainThread());  // one queue per world

    std::atomic<bool> posted{false};
    int ranInFrame = -1;
    std::thread worker([&] {
        queue->Post([&] { ranInFrame = Time::frameCount(); });
        posted = true;
    });
    worker.join();
    ASSERT_TRUE(posted);
    EXPECT_EQ(ranInFrame, -1);  // nothing runs on the posting thread
    world->Step(1.0 / 30.0);
    EXPECT_EQ(ranInFrame, Time::frameCount());
    EXPECT_EQ(queue->pending(), 0u);

    // A worker that outlives its world posts into a closed queue.
    bool ranLate = false;
    queue->Post([&] { ranLate = true; });
    world.reset();
    EXPECT_TRUE(queue->closed());
    EXPECT_FALSE(queue->Post([&] { ranLate = true; }));
    EXPECT_FALSE(ranLate);
}

TEST(ServicesSettingsTest, RemoteConfigUrlComesFromTheDataDirFileThenTheEnvironment) {
    kestrix::test::TempDir dir;
    std::ofstream(dir.Path() / Settings::kFileName) << R"({"remote_config_url": "https://file.example/rc.json"})";
    World world;
    EXPECT_EQ(Services::Settings().Get("remote_config_url"), "");  // unconfigured: no file read
    Services::Configure(dir.Path(), 1);
    EXPECT_EQ(Services::Settings().Get("remote_config_url"), "https://file.example/rc.json");

    setenv("KESTRIX_REMOTE_CONFIG_URL", "https://env.example/rc.json", 1);
    Services::Configure(dir.Path(), 1);  // settings are read again after a configure
    EXPECT_EQ(Services::Settings().Get("remote_config_url"), "https://env.example/rc.json");
    unsetenv("KESTRIX_REMOTE_CONFIG_URL");
}

}  // namespace
