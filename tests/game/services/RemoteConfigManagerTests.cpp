/*
 * Runs the remote configuration fetch against an HTTP server on this machine and checks which
 * documents are activated and which leave the old value standing. The address travels through an
 * environment variable, the transfer runs on a worker, and its outcome is handed over on the main
 * thread while frames are stepped. So a test starts a fetch, steps until the callback count rises,
 * then reads status and value. Loops over cases rebuild the world and the singletons each time, so
 * one case's value cannot hide in the next.
 */
#include "services/RemoteConfigManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "support/LocalHttpServer.h"
#include "support/WorldFixture.h"

using namespace kestrix;
using test::HostileRoutes;
using test::LocalHttpServer;

namespace {

// Carries no behaviour. It gives the start-up coroutine a component to run on.
struct Boot : engine::Component {};

class RemoteConfigTest : public test::WorldFixture {
protected:
    // The routes are registered before the server starts. The good document says 3 while the
    // built-in default is 1, so a test can tell a fetched value from the default.
    void SetUp() override {
        WorldFixture::SetUp();
        routes.Install(server.server(), R"({"trail_per_day": 3})");
        // Whatever document a case wants, at /doc.
        server.server().Get("/doc", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(docMutex);
            res.set_content(doc, "application/json");
        });
        ASSERT_TRUE(server.Start());
    }
    // The order matters: the world goes while the server is still up, so a running fetch is
    // cancelled and not cut off by a vanished server. Removing the variable keeps this address
    // from reaching later tests in the same process.
    void TearDown() override {
        routes.stopDrip = true;
        WorldFixture::TearDown();  // ends the world, and with it any fetch in flight
        server.Stop();
        unsetenv("KESTRIX_REMOTE_CONFIG_URL");
    }

    /// A fresh manager in a fresh world pointed at `path` of the local server.
    RemoteConfigManager* Manager(const std::string& path) {
        setenv("KESTRIX_REMOTE_CONFIG_URL", server.Url(path).c_str(), 1);
        RemoteConfigManager* rc = RemoteConfigManager::I();
        // Two seconds bound the whole transfer, which keeps the /drip case short. A test that
        // needs a transfer to stay open raises this before it starts the fetch.
        rc->mTotalTimeoutMs = 2000;
        rc->mCallback = [this] {
            ++calls;
            callThread = std::this_thread::get_id();
            callFrame = engine::Time::frameCount();
        };
        return rc;
    }
    void ServeDoc(std::string body) {
        std::lock_guard lock(docMutex);
        doc = std::move(body);
    }
    /// Steps frames until the completion callback has run (bounded, so a broken
    /// fetch fails the test instead of hanging it).
    void StepUntilDone() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waits for the count to rise above its present value, not just above zero, so it also
        // works for a second fetch on the same manager.
        const int before = calls;
        while (calls == before && std::chrono::steady_clock::now() < until) {
            Step(1);
            // Stepping frames takes almost no real time, so the pause gives the worker and the
            // server a chance to get on.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal assertion in a helper returns from the helper alone. The calling test goes on
        // and its own checks still run.
        ASSERT_GT(calls, before) << "the fetch never completed";
    }
    /// Fetches once into a new world and returns the manager.
    RemoteConfigManager* FetchFrom(const std::string& path) {
        // World and singletons are renewed before Manager is called, so the value is back at its
        // default and calls counts this fetch alone.
        world = std::make_unique<engine::World>();
        engine::ResetAllSingletons();
        calls = 0;
        RemoteConfigManager* rc = Manager(path);
        rc->InitializeRemoteConfig();
        StepUntilDone();
        return rc;
    }

    LocalHttpServer server;
    HostileRoutes routes;
    // Guards doc, which the test writes while the server's handler reads it on another thread.
    std::mutex docMutex;
    std::string doc;
    int calls = 0;
    std::thread::id callThread;
    int callFrame = -1;
};

TEST_F(RemoteConfigTest, GoodDocumentIsActivatedOnTheMainThreadAtTheEndOfAFrame) {
    RemoteConfigManager* rc = Manager("/good");
    rc->InitializeRemoteConfig();
    EXPECT_EQ(rc->LastFetchStatus(), RemoteFetchStatus::Pending);
    EXPECT_EQ(rc->GetLongValue(RemoteConfigManager::sTrailPerDayKey), 1);  // the default until then
    StepUntilDone();
    EXPECT_EQ(rc->LastFetchStatus(), RemoteFetchStatus::Success);
    EXPECT_EQ(rc->GetLongValue("trail_per_day"), 3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(callThread, std::this_thread::get_id());
    // StepUntilDone stops with the frame in which the callback ran, so the recorded frame must
    // still be the current one.
    EXPECT_EQ(callFrame, engine::Time::frameCount());
    Step(5);
    EXPECT_EQ(calls, 1);  // once per fetch
    EXPECT_EQ(routes.goodHits, 1);
}

TEST_F(RemoteConfigTest, DocumentsInRangeAreTakenAsTheyStand) {
    struct Case {
        const char* body;
        int64_t value;
    };
    // Both ends of the range belong to it: 1000 and -1000 are taken, while 1001 and -1001 are
    // refused in the next test.
    const Case cases[] = {
        {R"({"trail_per_day": 0})", 0},  // no trial that day
        {R"({"trail_per_day": -2})", -2},
        {R"({"trail_per_day": 1000})", 1000},
        {R"({"trail_per_day": -1000})", -1000},
        {R"({})", 1},  // nothing fetched for the key: the default stands
        {R"({"other": "x", "trail_per_day": 2})", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ServeDoc(c.body);
        RemoteConfigManager* rc = FetchFrom("/doc");
        EXPECT_EQ(rc->LastFetchStatus(), RemoteFetchStatus::Success);
        EXPECT_EQ(rc->GetLongValue("trail_per_day"), c.value);
    }
}

TEST_F(RemoteConfigTest, HostileDocumentsFailTheFetchAndKeepTheDefault) {
    // Some rows look harmless but are not integers in range. 1e3 equals 1000 but is written as a
    // floating-point number. 18446744073709551615 is 2^64 - 1, which a plain cast to int64_t would
    // turn into -1, a value within the range. The number after it is one below the smallest
    // int64_t.
    const char* bodies[] = {
        R"({"trail_per_day": 5000})",
        R"({"trail_per_day": 1001})",
        R"({"trail_per_day": -1001})",
        R"({"trail_per_day": 2.5})",
        R"({"trail_per_day": "3"})",
        R"({"trail_per_day": 1e3})",
        R"({"trail_per_day": null})",
        R"({"trail_per_day": true})",
        R"({"trail_per_day": [3]})",
        R"({"trail_per_day": 18446744073709551615})",
        R"({"trail_per_day": -9223372036854775809})",
        R"({"trail_per_day": 3)",
        R"([{"trail_per_day": 3}])",
        R"("trail_per_day")",
        "",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        ServeDoc(body);
        engine::LogCapture log;
        RemoteConfigManager* rc = FetchFrom("/doc");
        EXPECT_EQ(rc->LastFetchStatus(), RemoteFetchStatus::Failure);
        EXPECT_EQ(rc->GetLongValue("trail_per_day"), 1);
        EXPECT_EQ(calls, 1);  // the callback runs whatever the outcome
        EXPECT_EQ(log.Count("RemoteConfig: fetch failed"), 1u);
    }
}

TEST_F(RemoteConfigTest, HostileRepliesFailTheFetchAndKeepTheDefault) {
    struct Case {
        const char* path;
        const char* reason;  // in the log line
    };
    // The timeout expected for /drip comes from the limit of 2000 ms that Manager sets. Each
    // reason must appear in the log exactly once.
    const Case cases[] = {
        {"/html", "not a JSON document"}, {"/big", "too_large"},  {"/big-chunked", "too_large"}, {"/drip", "timeout"},
        {"/redirect", "redirect"},        {"/missing", "status"}, {"/error", "status"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine::LogCapture log;
        RemoteConfigManager* rc = FetchFrom(c.path);
        EXPECT_EQ(rc->LastFetchStatus(), RemoteFetchStatus::Failure);
        EXPECT_EQ(rc->GetLongValue("trail_per_day"), 1);
        EXPECT_EQ(log.Count(c.reason), 1u);
    }
    // The counter adds up over the whole loop, since the routes outlive the world of each case, so
    // one check at the end covers every row.
    EXPECT_EQ(routes.goodHits, 0);  // the redirect was not followed
}

TEST_F(RemoteConfigTest, AFailedFetchAfterASuccessKeepsTheActivatedValue) {
    ServeDoc(R"({"trail_per_day": 3})");
    // FetchFrom would start over with a new manager, so both fetches are made by hand on this one.
    // The second document holds the string "9", which is refused for its type, and the value stays
    // 3 and does not drop back to 1.
    RemoteConfigManager* rc = Manager("/doc");
    rc->InitializeRemoteConfig();
    StepUntilDone();
    ASSERT_EQ(rc->GetLongValue("trail_per_day"), 3);
    ServeDoc(R"({"trail_per_day": "9"})");
    rc->FetchDataAsync();
    StepUntilDone();
    EXPECT_EQ(rc->LastFetchStatus(), RemoteFetchStatus::Failure);
    EXPECT_EQ(rc->GetLongValue("trail_per_day"), 3);
    EXPECT_EQ(calls, 2);
}

TEST_F(RemoteConfigTest, NoAddressSetFailsAtOnceWithTheCallbackAndTheDefault) {
    // Manager() would set the address again, so the callback is attached by hand here.
    unsetenv("KESTRIX_REMOTE_CONFIG_URL");
    RemoteConfigManager* rc = RemoteConfigManager::I();
    rc->mCallback = [this] { ++calls; };
    engine::LogCapture log;
    rc->InitializeRemoteConfig();
    EXPECT_EQ(calls, 0);  // even this outcome arrives at the end of a frame
    Step(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rc->LastFetchStatus(), RemoteFetchStatus::Failure);
    EXPECT_EQ(rc->GetLongValue("trail_per_day"), 1);
    EXPECT_EQ(log.Count("no remote_config_url set"), 1u);
    EXPECT_EQ(routes.anyHits, 0);
}

TEST_F(RemoteConfigTest, StartUpFetchWaitsForAnalyticsBeforeTouchingTheConfiguration) {
    RemoteConfigManager* rc = Manager("/good");
    bool ready = false;
    // Captured by reference, so changing ready below is what lets the waiting coroutine go on.
    rc->mAnalyticsReady = [&] { return ready; };
    int viaInit = 0;
    Boot* boot = world->CreateGameObject("boot")->AddComponent<Boot>();
    boot->StartCoroutine(rc->Init([&] { ++viaInit; }));
    // Thirty frames pass without a request, a changed status or a callback: the wait must come
    // before any of these.
    Step(30);
    EXPECT_EQ(rc->LastFetchStatus(), RemoteFetchStatus::NoFetchYet);
    EXPECT_EQ(routes.anyHits, 0);
    EXPECT_EQ(viaInit, 0);

    ready = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits on viaInit, the callback given to Init, and not on calls, which StepUntilDone watches.
    while (viaInit == 0 && std::chrono::steady_clock::now() < until) {
        Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(viaInit, 1);
    EXPECT_EQ(rc->GetLongValue("trail_per_day"), 3);
}

TEST_F(RemoteConfigTest, WorldEndingMidFetchCancelsItWithoutACallback) {
    RemoteConfigManager* rc = Manager("/drip");
    // Longer than the ten seconds waited below, so the time limit cannot complete the fetch, and
    // run the callback, before the world ends.
    rc->mTotalTimeoutMs = 30000;
    rc->InitializeRemoteConfig();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The world may end only after the request has reached the server. Otherwise the test could
    // pass without a transfer to cancel.
    while (routes.anyHits == 0 && std::chrono::steady_clock::now() < until) {
        Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(routes.anyHits, 1);
    world.reset();  // cancels the transfer and joins its worker
    engine::ResetAllSingletons();
    EXPECT_EQ(calls, 0);
}

}  // namespace
