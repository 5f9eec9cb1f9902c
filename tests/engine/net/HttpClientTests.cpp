/*
 * Runs the HTTP client against a local server that serves good, oversized, redirecting, failing
 * and very slow replies. HttpGet blocks and reports each failure as a value in the response;
 * HttpFetch does the same work on its own thread and hands the response to a callback. The address
 * rules are checked both directly and through HttpGet, where a refused address must never cause a
 * connection.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "support/LocalHttpServer.h"

using namespace kestrix::engine;
using kestrix::test::HostileRoutes;
using kestrix::test::LocalHttpServer;

namespace {

// Gives each test its own running server and hit counters, so the checks for zero hits see only
// that test's requests.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The routes have to be in place before the server starts to answer.
        routes.Install(server.server(), R"({"ok": true})");
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        // Set before Stop, so that a drip still being sent can end and does not hold up the
        // shutdown.
        routes.stopDrip = true;
        server.Stop();
    }
    // Short limits keep a failing test from hanging. The 64 KiB body cap is what the two /big
    // routes run into.
    HttpRequest Request(const std::string& path) {
        HttpRequest r;
        r.url = server.Url(path);
        r.connectTimeoutMs = 2000;
        r.totalTimeoutMs = 3000;
        r.maxBodyBytes = 64 * 1024;
        return r;
    }

    LocalHttpServer server;
    HostileRoutes routes;
};

TEST_F(HttpClientTest, GoodReplyGivesItsBodyAndStatus) {
    const HttpResponse r = HttpGet(Request("/good"));
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"ok": true})");
    EXPECT_TRUE(r.message.empty());
}

// A failed request yields an error code and a message but never a body, so callers cannot mistake
// an error page or a cut-off download for data. The status is compared only where it is fixed; for
// the oversized replies it does not matter.
TEST_F(HttpClientTest, HostileRepliesFailAsValuesWithNoBody) {
    struct Case {
        const char* path;
        HttpError error;
        long status;  // -1: whatever arrived
    };
    const Case cases[] = {
        {"/big", HttpError::TooLarge, -1},          // declared length past the cap
        {"/big-chunked", HttpError::TooLarge, -1},  // no length: the cap cuts the stream
        {"/redirect", HttpError::Redirect, 302},   {"/missing", HttpError::Status, 404},
        {"/error", HttpError::Status, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const HttpResponse r = HttpGet(Request(c.path));
        EXPECT_EQ(r.error, c.error) << HttpErrorName(r.error) << ": " << r.message;
        if (c.status >= 0) {
            EXPECT_EQ(r.status, c.status);
        }
        EXPECT_TRUE(r.body.empty());
        EXPECT_FALSE(r.message.empty());
    }
    // The redirect's target was never asked for.
    EXPECT_EQ(routes.goodHits, 0);
}

TEST_F(HttpClientTest, SlowDripPastTheTotalTimeOutIsATimeout) {
    HttpRequest req = Request("/drip");  // 5 s of drip against a 500 ms limit
    req.totalTimeoutMs = 500;
    const HttpResponse r = HttpGet(req);
    EXPECT_EQ(r.error, HttpError::Timeout) << r.message;
    EXPECT_TRUE(r.body.empty());
}

// The request is built while the server still runs, because its address contains the port. After
// Stop nobody listens there and the connection is refused.
TEST_F(HttpClientTest, ClosedPortIsAConnectFailure) {
    HttpRequest req = Request("/good");
    server.Stop();
    const HttpResponse r = HttpGet(req);
    EXPECT_EQ(r.error, HttpError::Connect) << HttpErrorName(r.error) << ": " << r.message;
}

// The address is judged before a socket is opened, and the server's count of zero hits proves it.
// The cases cover a non-loopback host, foreign schemes, a missing scheme and an empty address.
TEST_F(HttpClientTest, RefusedAddressesNeverReachTheServer) {
    const std::string port = std::to_string(server.port());
    const std::string urls[] = {
        // 0.0.0.0 would reach this machine's server, but it is not a loopback address.
        "http://0.0.0.0:" + port + "/good",
        "ftp://127.0.0.1:" + port + "/good",
        "gopher://127.0.0.1:" + port + "/good",
        "127.0.0.1:" + port + "/good",
        "",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        HttpRequest req;
        req.url = url;
        const HttpResponse r = HttpGet(req);
        EXPECT_EQ(r.error, HttpError::BadUrl) << r.message;
        EXPECT_NE(r.message.find("refused address"), std::string::npos) << r.message;
    }
    EXPECT_EQ(routes.anyHits, 0);
}

TEST(HttpUrlRules, HttpsAnywherePlainHttpOnlyToLoopback) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://config.example.com/game.json", true},
        {"https://127.0.0.1:8443/x", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.255.255.254/x", true},
        {"http://localhost:9000/x", true},
        {"http://[::1]:9000/x", true},
        {"http://config.example.com/game.json", false},
        {"http://127.0.0.1.example.com/x", false},  // a name that merely starts like loopback
        {"http://128.0.0.1/x", false},
        {"http://0.0.0.0/x", false},
        {"http://[::2]/x", false},
        {"http://localhost.example.com/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(HttpUrlAllowed(c.url, &why), c.allowed) << c.url << " (" << why << ")";
        if (!c.allowed) {
            // A refusal has to come with a reason that can be shown or logged.
            EXPECT_FALSE(why.empty()) << c.url;
        }
    }
}

// Being on loopback does not relax the certificate check. The handshake fails before the request
// is sent, so the handler never runs and the hit count stays at 0.
TEST(HttpTls, SelfSignedCertificateOnLoopbackIsRefused) {
    LocalHttpServer server{LocalHttpServer::SelfSigned{}};
    std::atomic<int> hits{0};
    server.server().Get("/good", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("{}", "application/json");
    });
    ASSERT_TRUE(server.Start());
    HttpRequest req;
    req.url = server.Url("/good");
    req.totalTimeoutMs = 3000;
    const HttpResponse r = HttpGet(req);
    EXPECT_EQ(r.error, HttpError::Tls) << HttpErrorName(r.error) << ": " << r.message;
    EXPECT_EQ(hits, 0);
}

TEST_F(HttpClientTest, FetchRunsOnAWorkerAndCancelStopsADrip) {
    std::promise<std::pair<HttpError, std::thread::id>> done;
    HttpFetch fetch(Request("/good"), [&](HttpResponse r) { done.set_value({r.error, std::this_thread::get_id()}); });
    // Waits for the callback. A promise accepts only one value, so a second report would throw.
    const auto [error, thread] = done.get_future().get();
    EXPECT_EQ(error, HttpError::None);
    EXPECT_NE(thread, std::this_thread::get_id());

    // A cancelled transfer ends well before its 3 s limit and still reports once.
    std::promise<HttpError> cancelled;
    HttpRequest drip = Request("/drip");
    // With 30 s allowed, the client's own time limit cannot be what ends this transfer.
    drip.totalTimeoutMs = 30000;
    HttpFetch slow(drip, [&](HttpResponse r) { cancelled.set_value(r.error); });
    slow.Cancel();
    slow.Wait();
    EXPECT_EQ(cancelled.get_future().get(), HttpError::Cancelled);
}

// The destructor must cancel the transfer and also wait for its callback. The callback writes to a
// local variable, and the count is read right after the scope ends, so a report arriving later
// would be missed.
TEST_F(HttpClientTest, DestroyingARunningFetchCancelsIt) {
    std::atomic<int> reports{0};
    {
        HttpRequest drip = Request("/drip");
        drip.totalTimeoutMs = 30000;
        HttpFetch slow(drip, [&](HttpResponse r) {
            EXPECT_EQ(r.error, HttpError::Cancelled);
            ++reports;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // let it connect
    }
    EXPECT_EQ(reports, 1);
}

}  // namespace
