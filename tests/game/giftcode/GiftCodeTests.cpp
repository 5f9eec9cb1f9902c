/*
 * Checks gift codes end to end: what the client sends, how it reads a reply, what it pays and what
 * survives a restart. Most tests run the real store and server on a loopback port and redeem
 * through a helper that steps frames until the callback fires; the others put a hand-written HTTP
 * server in its place to delay or spoil replies. Balance, used-code list and grant journal are
 * then compared, since a refused code must leave all three alone. The store's own rules and the
 * seasonal gift's stored day are tested at the end without the service.
 */
#include "modes/GiftCodeManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "GiftServer.h"
#include "GiftStore.h"
#include "data/ConfigDataManager.h"
#include "data/ConfigRecords.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Clock.h"
#include "game/save/SaveFixture.h"
#include "modes/GameManager.h"
#include "modes/GiftCodeLimits.h"
#include "save/DataManager.h"
#include "save/DateTimeHelper.h"
#include "save/GrantJournal.h"
#include "support/LocalHttpServer.h"

namespace kestrix {
namespace {

using Code = GiftCodeManager::eReturnCode;
using Outcome = GiftCodeManager::Outcome;

// kestrix-giftd's store and server on a free loopback port, its lookups counted from its log.
class GiftService {
public:
    // Opens the database, binds to port 0 so the system picks a free port, then listens on a
    // thread of its own. If opening or binding fails no thread is started and running() stays
    // false, which the fixture asserts on. The wait of up to 500 times 2 ms lets the first request
    // find a listening server.
    explicit GiftService(const std::filesystem::path& db) : log_(std::tmpfile()) {
        ok_ = store_.Open(db.string());
        server_ = std::make_unique<giftd::GiftServer>(store_, log_);
        port_ = server_->Bind("127.0.0.1", 0);
        if (!ok_ || port_ <= 0) return;
        thread_ = std::thread([this] { server_->Listen(); });
        for (int i = 0; i < 500 && !server_->running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The order matters: Stop ends Listen, the join waits for the thread to leave it, and only
    // then is the log closed, because the server writes to it until that point. The thread is not
    // joinable when the constructor returned early.
    ~GiftService() {
        server_->Stop();
        if (thread_.joinable()) thread_.join();
        std::fclose(log_);
    }
    // Not copyable: the thread's lambda holds this, and the log handle is closed by exactly one
    // destructor.
    GiftService(const GiftService&) = delete;
    GiftService& operator=(const GiftService&) = delete;

    [[nodiscard]] bool running() const { return ok_ && server_->running(); }
    [[nodiscard]] std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Returns the store's verdict, so tests can also check that a malformed entry is refused.
    // Left-out arguments mean no fighters, no device binding and no expiry date.
    bool Add(const std::string& code, int diamond, std::vector<std::string> fighters = {}, std::string udid = {},
             std::string expires = {}) {
        giftd::GiftCode e;
        e.code = code;
        e.diamond = diamond;
        e.fighters = std::move(fighters);
        e.udid = std::move(udid);
        e.expires = std::move(expires);
        return store_.Add(e);
    }
    giftd::GiftStore& store() { return store_; }
    /// Lookups the server has logged so far.
    int Lookups() {
        std::fflush(log_);
        std::rewind(log_);
        int n = 0;
        char line[512];
        while (std::fgets(line, sizeof line, log_) != nullptr)
            if (std::string(line).find(" lookup ") != std::string::npos) ++n;
        // Moves back to the end so the next log line is appended instead of overwriting earlier
        // ones. The C library also requires a reposition between reading and writing the same
        // stream.
        std::fseek(log_, 0, SEEK_END);
        return n;
    }

private:
    std::FILE* log_;
    giftd::GiftStore store_;
    std::unique_ptr<giftd::GiftServer> server_;
    std::thread thread_;
    int port_ = -1;
    bool ok_ = false;
};

class GiftCodeTest : public test::SaveFixture {
protected:
    void SetUp() override {
        // The base fixture and the boot come first, because the service keeps its database in the
        // fixture's directory and the managers must be ready before a code is redeemed.
        SaveFixture::SetUp();
        Boot();
        service = std::make_unique<GiftService>(dir.Path() / "codes.db");
        ASSERT_TRUE(service->running());
        GiftCodeManager::sUrl = service->Base();
        // Shorter than the 5 s and 15 s that TearDown puts back, so a lookup that gets stuck fails
        // the test quickly.
        GiftCodeManager::sConnectTimeoutMs = 2000;
        GiftCodeManager::sTotalTimeoutMs = 3000;
    }
    void TearDown() override {
        // These settings are static and outlive the test, so each is put back here; a leftover
        // stop point or address would change the tests that follow.
        GrantJournal::SetStopForTests(GrantJournal::Stop::None);
        GiftCodeManager::sUrl.clear();
        GiftCodeManager::sNetworkReachable = nullptr;
        GiftCodeManager::sConnectTimeoutMs = 5000;
        GiftCodeManager::sTotalTimeoutMs = 15000;
        SaveFixture::TearDown();  // ends the world, and with it a lookup in flight
        // Comes after the world has ended, so no lookup is still talking to the server when it
        // goes away. Does nothing if a test has already closed the service.
        service.reset();
    }
    // Brings the save data and the game flow up as a start of the game does. Needed again after
    // every Restart.
    static void Boot() {
        DataManager::I()->Init(nullptr);
        GameManager::I()->Init(nullptr);
    }
    // Stands for closing the game and starting it again on the same save files. The journal's stop
    // point is lifted first, so that a crash staged for the old run does not carry over into the
    // new one.
    void NextRun() {
        GrantJournal::SetStopForTests(GrantJournal::Stop::None);
        Restart();
        Boot();
    }
    /// Redeems as the dialog does: the outcome arrives at the end of a frame (bounded wait).
    Outcome Redeem(const std::string& code) {
        bool done = false;
        Outcome out;
        const bool started = GiftCodeManager::I()->SendGiftCode(code, [&](const Outcome& o) {
            out = o;
            done = true;
        });
        EXPECT_TRUE(started);
        // The callback writes to locals of this function, so the wait is far longer than the 3 s
        // lookup limit set in SetUp; the callback is due well before the function returns.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < until) {
            Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(done) << "the lookup never ended";
        EXPECT_FALSE(GiftCodeManager::I()->Busy());
        return out;
    }
    static GameSaveData& Save() { return DataManager::I()->saveData; }
    static const std::vector<std::string>& Used() { return GiftCodeManager::I()->mSaveData.UsedGiftCode; }
    // Compares the exact text, so case and spelling count.
    static bool IsUsed(const std::string& code) {
        return std::find(Used().begin(), Used().end(), code) != Used().end();
    }
    /// A fighter of the table the fresh record owns, and one it does not.
    static std::string Fighter(bool owned) {
        for (const ConfigFighterRecord& r : ConfigDataManager::configFighter()->records)
            if (DataManager::I()->IsUnlockCharacter(r.name) == owned) return r.name;
        return {};
    }

    // Held by pointer so that TearDown can end it after the world, and a test can close it halfway
    // to make the port unreachable.
    std::unique_ptr<GiftService> service;
};

TEST_F(GiftCodeTest, EachReplyOfTheServicePaysOrRefusesAsItShould) {
    const std::string owned = Fighter(true);
    const std::string locked = Fighter(false);
    ASSERT_FALSE(owned.empty());
    ASSERT_FALSE(locked.empty());
    ASSERT_TRUE(service->Add("DIAMOND5", 50));
    // The same fighter twice in one code must still come out as a single normal success.
    ASSERT_TRUE(service->Add("NEWFIGHT", 0, {locked, locked}));
    // One fighter already owned and one the game does not know: nothing is left to pay, yet the
    // code counts as redeemed.
    ASSERT_TRUE(service->Add("OWNEDONE", 0, {owned, "NoSuchFighter"}));
    ASSERT_TRUE(service->Add("OWNED+10", 0) == false);  // malformed: refused by the service
    ASSERT_TRUE(service->Add("OWNEDTEN", 10, {owned}));
    ASSERT_TRUE(service->Add("REVOKED1", 5));
    ASSERT_TRUE(service->store().Revoke("REVOKED1"));
    ASSERT_TRUE(service->Add("EXPIRED1", 5, {}, {}, "2020-01-01"));
    struct Case {
        const char* code;
        Code result;
        const char* message;
        int diamonds;  // paid
    };
    // The message depends on what was really paid. NEWFIGHT unlocks a fighter and mentions it
    // beside 0 Diamond; OWNEDTEN holds an owned fighter, so only its 10 Diamond are named.
    // Revoked, expired and unknown codes give the same answer, so the player cannot tell them
    // apart.
    const Case cases[] = {
        {"DIAMOND5", Code::None, "Receive gift success!! 50 Diamond", 50},
        {"NEWFIGHT", Code::None, "Receive gift success!! 0 Diamond and anwsome fighters!!", 0},
        {"OWNEDONE", Code::None, "Giftcode contains some fighter but you really have it!!", 0},
        {"OWNEDTEN", Code::None, "Receive gift success!! 10 Diamond", 10},
        {"REVOKED1", Code::Invalid_GiftCode, "Giftcode error: Invalid_GiftCode!!", 0},
        {"EXPIRED1", Code::Invalid_GiftCode, "Giftcode error: Invalid_GiftCode!!", 0},
        {"UNKNOWN1", Code::Invalid_GiftCode, "Giftcode error: Invalid_GiftCode!!", 0},
    };
    int lookups = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const int before = Save().diamond;
        const Outcome o = Redeem(c.code);
        EXPECT_EQ(o.code, c.result) << o.detail;
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(Save().diamond, before + c.diamonds);
        // A code is remembered exactly when it succeeded, even if it paid nothing, as OWNEDONE
        // does.
        EXPECT_EQ(IsUsed(c.code), c.result == Code::None);
        // Each redemption must cost one request, no more: a hidden retry would push the log count
        // ahead of this counter.
        EXPECT_EQ(service->Lookups(), ++lookups);
    }
    EXPECT_TRUE(DataManager::I()->IsUnlockCharacter(locked));
    EXPECT_FALSE(DataManager::I()->IsUnlockCharacter("NoSuchFighter"));
    // A finished grant leaves the journal; an entry still pending would be taken up again at the
    // next start.
    EXPECT_TRUE(GrantJournal::I()->mSaveData.Pending.empty());
    // Used codes are listed in the order of redemption, exactly as typed.
    EXPECT_EQ(Used(), (std::vector<std::string>{"DIAMOND5", "NEWFIGHT", "OWNEDONE", "OWNEDTEN"}));
}

TEST_F(GiftCodeTest, ChecksBeforeTheRequestSendNothing) {
    // Stored so that the service is up and holds a code, while the seven-character spelling typed
    // below must be stopped by the game itself.
    ASSERT_TRUE(service->Add("SEVENCH8", 5));
    EXPECT_EQ(Redeem("SEVENCH").code, Code::Invalid_GiftCode);
    EXPECT_EQ(Redeem("").code, Code::Invalid_GiftCode);
    EXPECT_EQ(Redeem("NINECHARS").code, Code::Invalid_GiftCode);
    // Eight characters, not eight bytes: "é" is one character.
    EXPECT_EQ(Redeem("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9").code, Code::Invalid_GiftCode);  // 4 characters, 8 bytes
    // Replaces the platform's network check; TearDown sets it back to null.
    GiftCodeManager::sNetworkReachable = [] { return false; };
    // With no network even a wrong-length code says so first.
    const Outcome offline = Redeem("SEVENCH");
    EXPECT_EQ(offline.code, Code::NoInternetConnection);
    EXPECT_EQ(offline.message, "Giftcode error: NoInternetConnection!!");
    // Covers all five attempts above: none of them reached the service.
    EXPECT_EQ(service->Lookups(), 0);
}

TEST_F(GiftCodeTest, TheSameCodeTwicePaysOnceAndTheSecondAsksNobody) {
    ASSERT_TRUE(service->Add("TWICE-42", 30));
    const int before = Save().diamond;
    EXPECT_EQ(Redeem("TWICE-42").code, Code::None);
    EXPECT_EQ(Redeem("TWICE-42").code, Code::UsedGiftCode);
    // Still one lookup after two attempts, so the second was refused from the local list alone.
    EXPECT_EQ(service->Lookups(), 1);
    NextRun();  // remembered in the save file
    const Outcome again = Redeem("TWICE-42");
    EXPECT_EQ(again.code, Code::UsedGiftCode);
    EXPECT_EQ(again.message, "Giftcode error: UsedGiftCode!!");
    // Only the first of the three attempts paid: the balance is up by 30, not 60 or 90.
    EXPECT_EQ(Save().diamond, before + 30);
    EXPECT_EQ(service->Lookups(), 1);
    // Exact, case-sensitive: another spelling is another code (unknown to the service here).
    EXPECT_EQ(Redeem("twice-42").code, Code::Invalid_GiftCode);
}

TEST_F(GiftCodeTest, ADeviceBoundCodePaysOnlyOnThatDevice) {
    const std::string mine = GiftCodeManager::I()->GetShortUDID();
    ASSERT_EQ(mine.size(), 6u);
    std::string other = mine;
    // Changes the first character to one that is sure to differ: an id starting with "a" gets "b",
    // any other gets "a". The length stays at six, so the store accepts it as a well-formed id.
    other[0] = other[0] == 'a' ? 'b' : 'a';
    ASSERT_TRUE(service->Add("BOUNDOTH", 40, {}, other));
    ASSERT_TRUE(service->Add("BOUNDME1", 40, {}, mine));
    const int before = Save().diamond;
    const Outcome wrong = Redeem("BOUNDOTH");
    EXPECT_EQ(wrong.code, Code::WrongUDID);
    EXPECT_EQ(wrong.message, "Giftcode error: WrongUDID!!");
    // A wrong device does not use the code up, so it is not listed as redeemed here.
    EXPECT_FALSE(IsUsed("BOUNDOTH"));
    EXPECT_EQ(Save().diamond, before);
    EXPECT_EQ(Redeem("BOUNDME1").code, Code::None);
    EXPECT_EQ(Save().diamond, before + 40);
}

TEST_F(GiftCodeTest, AnUnreachableServiceIsAnInternalErrorAndTheCodeStaysFree) {
    ASSERT_TRUE(service->Add("LATERON1", 7));
    const std::string base = service->Base();
    service.reset();  // the port is closed now
    // sUrl still holds the old address, so this request meets a closed port.
    EXPECT_EQ(Redeem("LATERON1").code, Code::InternalError);
    GiftCodeManager::sUrl = "https://127.0.0.1:1/";  // nothing listens there
    EXPECT_EQ(Redeem("LATERON1").code, Code::InternalError);
    GiftCodeManager::sUrl = "http://gift.example/";  // plain http off this machine is refused unasked
    EXPECT_EQ(Redeem("LATERON1").code, Code::InternalError);
    // None of the three failures marks the code as used, so the player can try it again once the
    // service is back.
    EXPECT_TRUE(Used().empty());
}

TEST_F(GiftCodeTest, ALookupRunningRefusesASecondOne) {
    test::LocalHttpServer slow;
    std::atomic<bool> release{false};
    // Holds the reply until release is set, for 2000 waits of 1 ms at most. That is below the 3 s
    // total time-out, so the lookup is still alive when the reply comes.
    slow.server().Get("/(.*)", [&](const httplib::Request&, httplib::Response& res) {
        for (int i = 0; i < 2000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        res.set_content(R"({"Diamond": 3})", "application/json");
    });
    ASSERT_TRUE(slow.Start());
    GiftCodeManager::sUrl = slow.Url("/");
    bool done = false;
    ASSERT_TRUE(GiftCodeManager::I()->SendGiftCode("WAITING1", [&](const Outcome&) { done = true; }));
    EXPECT_TRUE(GiftCodeManager::I()->Busy());
    // A refused call returns false and must drop its callback altogether; if it ever ran, it would
    // fail the test.
    EXPECT_FALSE(GiftCodeManager::I()->SendGiftCode("WAITING2", [](const Outcome&) { ADD_FAILURE(); }));
    Step(3);  // the game keeps drawing meanwhile
    EXPECT_FALSE(done);
    release = true;
    for (int i = 0; i < 5000 && !done; ++i) {
        Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done);
    EXPECT_TRUE(IsUsed("WAITING1"));
    EXPECT_FALSE(IsUsed("WAITING2"));
    // Stopped by hand because the handler refers to release, which is declared after the server
    // and so destroyed before it.
    slow.Stop();
}

// A crash after the save file recorded the grant, or after the progress record took it:
// the next start pays exactly once, and the code stays used.
TEST_F(GiftCodeTest, ACrashBetweenTheStepsNeverPaysTwiceOrLosesTheGrant) {
    const std::string locked = Fighter(false);
    ASSERT_TRUE(service->Add("CRASH-01", 25, {locked}));
    ASSERT_TRUE(service->Add("CRASH-02", 25));
    int expected = Save().diamond;
    // The two stop points lie on either side of the payment. AfterRecord leaves a grant written
    // down but unpaid, which the next start must pay; AfterPay leaves it paid but still in the
    // journal, which the next start must not pay again. Starting from a balance B, the expected
    // values are B + 25 after the first round and B + 50 after the second.
    for (auto [stop, code] : {std::pair{GrantJournal::Stop::AfterRecord, "CRASH-01"},
                              std::pair{GrantJournal::Stop::AfterPay, "CRASH-02"}}) {
        SCOPED_TRACE(code);
        GrantJournal::SetStopForTests(stop);
        (void)Redeem(code);
        expected += 25;
        NextRun();  // the process died where it stopped
        EXPECT_EQ(Save().diamond, expected);
        EXPECT_TRUE(IsUsed(code));
        // Recovery has to clear the entry as well as settle it, or each later start would find it
        // again.
        EXPECT_TRUE(GrantJournal::I()->mSaveData.Pending.empty());
        EXPECT_EQ(Redeem(code).code, Code::UsedGiftCode);
        // A second restart shows that the recovery itself is not repeated.
        NextRun();
        EXPECT_EQ(Save().diamond, expected);
    }
    EXPECT_TRUE(DataManager::I()->IsUnlockCharacter(locked));
}

// Replies a hostile or broken endpoint may give: nothing is paid, nothing remembered, and
// the outcome says whether trying again may help.
TEST_F(GiftCodeTest, HostileRepliesPayNothing) {
    test::LocalHttpServer standIn;
    // Atomic, like the flag below, because handlers run on the server's threads while the test
    // reads or sets them.
    std::atomic<int> rewardHits{0};
    std::atomic<bool> stopDrip{false};
    httplib::Server& s = standIn.server();
    const std::string reward = R"({"Diamond": 99999})";
    // Registers a fixed reply under the code's own path. The handler keeps copies of status,
    // content and type, since it runs long after this call has returned.
    auto body = [&s](const std::string& code, int status, std::string content, const char* type) {
        s.Get("/h/" + code, [status, content, type](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(content, type);
        });
    };
    body("HTMLPAGE", 200, "<!DOCTYPE html><html><body><h1>Gift codes</h1></body></html>", "text/html");
    // Well-formed JSON with a small amount, but about 10 MiB long because of the padding. An
    // oversized body counts as an invalid code, not as an internal error.
    body("BIGBODY1", 200, "{\"Diamond\": 1, \"pad\": \"" + std::string(10 * 1024 * 1024, 'x') + "\"}",
         "application/json");
    // This and the 404 below carry a readable reward, so the test fails if the body is paid in
    // spite of the status.
    body("ERROR500", 500, reward, "application/json");
    body("MISSING4", 404, reward, "application/json");
    body("EMPTYBDY", 200, "", "application/json");
    body("TOPARRAY", 200, "[{\"Diamond\": 5}]", "application/json");
    body("DIAMSTRG", 200, R"({"Diamond": "50"})", "application/json");
    // Must be refused and not cut down to 50.
    body("DIAMFRAC", 200, R"({"Diamond": 50.5})", "application/json");
    body("DIAMNEG1", 200, R"({"Diamond": -5})", "application/json");
    body("DIAMHUGE", 200, R"({"Diamond": 100001})", "application/json");
    // This is 2^64 - 1, which turns into -1 when forced into a signed 64-bit number, so the range
    // has to be checked before any narrowing.
    body("DIAMWRAP", 200, R"({"Diamond": 18446744073709551615})", "application/json");
    body("DIAMBOOL", 200, R"({"Diamond": true})", "application/json");
    // The amount is fine and only the fighter list has the wrong type: one bad member spoils the
    // whole reply, and the 5 Diamond are not paid on their own.
    body("FIGHTSTR", 200, R"({"Diamond": 5, "Fighter": "Rendo"})", "application/json");
    body("FIGHTNUM", 200, R"({"Diamond": 5, "Fighter": [7]})", "application/json");
    body("UDIDNUMB", 200, R"({"UDID": 123456, "Diamond": 5})", "application/json");
    body("TRUNCATD", 200, R"({"Diamond": 5)", "application/json");
    // Points at a path that would pay, and that path counts its visits, so following the redirect
    // would show up twice.
    s.Get("/h/REDIRECT", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/h/REWARDED"); });
    s.Get("/h/REWARDED", [&](const httplib::Request&, httplib::Response& res) {
        ++rewardHits;
        res.set_content(R"({"Diamond": 5})", "application/json");
    });
    // One byte every 100 ms: past the total time-out long before it ends.
    s.Get("/h/SLOWDRIP", [&](const httplib::Request&, httplib::Response& res) {
        // The offset counts the bytes sent so far: first a brace, then spaces, so the JSON never
        // completes. Left alone it would take 100 times 100 ms, about 10 s. Because bytes keep
        // arriving, only a limit on the total time can end it.
        res.set_chunked_content_provider("application/json", [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= 100 || stopDrip) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return sink.write(offset == 0 ? "{" : " ", 1);
        });
    });
    ASSERT_TRUE(standIn.Start());
    GiftCodeManager::sUrl = standIn.Url("/h/");
    // Cut to 1 s so the slow reply is given up after about ten of its hundred bytes.
    GiftCodeManager::sTotalTimeoutMs = 1000;

    struct Case {
        const char* code;
        Code result;
    };
    // InternalError is kept for a server error and a time-out, where another try may work. A reply
    // that did arrive but cannot be used, a redirect and a 404 all count as an invalid code.
    const Case cases[] = {
        {"HTMLPAGE", Code::Invalid_GiftCode}, {"BIGBODY1", Code::Invalid_GiftCode},
        {"SLOWDRIP", Code::InternalError},    {"REDIRECT", Code::Invalid_GiftCode},
        {"ERROR500", Code::InternalError},    {"MISSING4", Code::Invalid_GiftCode},
        {"EMPTYBDY", Code::Invalid_GiftCode}, {"TOPARRAY", Code::Invalid_GiftCode},
        {"DIAMSTRG", Code::Invalid_GiftCode}, {"DIAMFRAC", Code::Invalid_GiftCode},
        {"DIAMNEG1", Code::Invalid_GiftCode}, {"DIAMHUGE", Code::Invalid_GiftCode},
        {"DIAMWRAP", Code::Invalid_GiftCode}, {"DIAMBOOL", Code::Invalid_GiftCode},
        {"FIGHTSTR", Code::Invalid_GiftCode}, {"FIGHTNUM", Code::Invalid_GiftCode},
        {"UDIDNUMB", Code::Invalid_GiftCode}, {"TRUNCATD", Code::Invalid_GiftCode},
    };
    const int diamonds = Save().diamond;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Outcome o = Redeem(c.code);
        EXPECT_EQ(o.code, c.result) << o.detail;
        EXPECT_EQ(o.message, GiftCodeManager::ErrorMessage(c.result));
        EXPECT_FALSE(IsUsed(c.code));
    }
    // Lets the slow handler finish at its next byte, so that stopping the server does not wait for
    // the rest.
    stopDrip = true;
    EXPECT_EQ(Save().diamond, diamonds);
    EXPECT_TRUE(Used().empty());
    EXPECT_TRUE(GrantJournal::I()->mSaveData.Pending.empty());
    EXPECT_EQ(rewardHits, 0);  // the redirect was not followed
    standIn.Stop();
}

// Whatever a code holds, it is one segment under the base address: it cannot climb out of
// the path, start a query or a fragment.
TEST_F(GiftCodeTest, ACodeCannotChangeWhereTheRequestGoes) {
    test::LocalHttpServer standIn;
    std::vector<std::string> paths;
    std::mutex mutex;
    // Records the path as the server sees it after decoding, and adds "?params" if a query was
    // parsed. A question mark that arrives without that suffix was therefore sent encoded, as part
    // of the path.
    standIn.server().Get(R"(/([\s\S]*))", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        paths.push_back(req.path + (req.params.empty() ? "" : "?params"));
        res.status = 404;
    });
    ASSERT_TRUE(standIn.Start());
    GiftCodeManager::sUrl = standIn.Url("/codes/");
    const std::string codes[] = {"../admin", "a/../../b", "ab?x=1#c", "%2e%2e/x", "........", "a b\tc\nde"};
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        // Uses the game's own length rule, so codes that would never be sent are left out and the
        // recorded paths line up with the rest.
        if (!giftcode::HasCodeLength(code)) continue;
        EXPECT_EQ(Redeem(code).code, Code::Invalid_GiftCode);
    }
    standIn.Stop();
    // Read without the lock, which is fine because the server has been stopped and no handler can
    // add to the list.
    ASSERT_EQ(paths.size(), 5u);  // "a/../../b" is nine characters: never sent
    EXPECT_EQ(paths[0], "/codes/../admin");
    EXPECT_EQ(paths[1], "/codes/ab?x=1#c");
    // The typed percent signs were encoded too. Decoding once gives back the typed text; had they
    // been sent as they were, the server would have seen "../x".
    EXPECT_EQ(paths[2], "/codes/%2e%2e/x");
    EXPECT_EQ(paths[3], "/codes/........");
    EXPECT_EQ(paths[4], "/codes/a b\tc\nde");
    // Shows the encoding itself. Dots are escaped as well, since a plain ".." segment could be
    // resolved away before the request is sent.
    EXPECT_EQ(GiftCodeManager::LookupUrl("https://g.example/c/", "../a?b#c"), "https://g.example/c/%2E%2E%2Fa%3Fb%23c");
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

// Adds good and bad entries to one store, then opens the same file a second time to see what was
// kept. The entries are tried in order against the same database, so the duplicate at the end
// depends on the first one having been stored.
TEST(GiftStoreTest, RefusesWhatTheGameWouldRefuseAndKeepsEveryChange) {
    test::TempDir dir;
    const std::string db = (dir.Path() / "codes.db").string();
    struct Case {
        giftd::GiftCode entry;
        bool ok;
    };
    auto code = [](std::string c, int diamond, std::vector<std::string> fighters = {}, std::string udid = {},
                   std::string expires = {}) {
        giftd::GiftCode e;
        e.code = std::move(c);
        e.diamond = diamond;
        e.fighters = std::move(fighters);
        e.udid = std::move(udid);
        e.expires = std::move(expires);
        return e;
    };
    // Each refused entry breaks one rule: length, characters, amount, empty reward, device id,
    // date, fighter name or uniqueness. 2027 has no 29 February and 2028 has, so the date is
    // checked against the calendar and not just its shape. The last entry differs from the first
    // in its amount, which shows that the code alone must be unique.
    const Case cases[] = {
        {code("GOODCODE", 5), true},
        {code("SHORT", 5), false},
        {code("../admin", 5), false},
        {code("GOODCOD\xc3\xa9", 5), false},
        {code("NEGATIVE", -1), false},
        {code("TOOMUCH1", giftcode::kMaxDiamond + 1), false},
        {code("NOTHING1", 0), false},
        {code("BADUDID1", 5, {}, "abc"), false},
        {code("BADDATE1", 5, {}, {}, "2027-02-29"), false},
        {code("LEAPDAY1", 5, {}, {}, "2028-02-29"), true},
        {code("BADNAME1", 0, {"Ren\ndo"}), false},
        {code("GOODCODE", 7), false},  // exists already
    };
    giftd::GiftStore store;
    ASSERT_TRUE(store.Open(db)) << store.error();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.code);
        EXPECT_EQ(store.Add(c.entry), c.ok) << store.error();
        if (!c.ok) {
            // Each refusal must leave a reason behind for whoever runs the tool.
            EXPECT_FALSE(store.error().empty());
        }
    }
    EXPECT_TRUE(store.Revoke("GOODCODE"));
    // Revoking reports a change, so a code already revoked gives false just like one that does not
    // exist.
    EXPECT_FALSE(store.Revoke("GOODCODE"));
    EXPECT_FALSE(store.Revoke("NOSUCH11"));
    // A second connection, as `list` beside a running `serve`, sees every committed change.
    giftd::GiftStore other;
    ASSERT_TRUE(other.Open(db));
    std::vector<giftd::GiftCode> listed;
    ASSERT_TRUE(other.List(listed));
    // Only the two accepted entries are there. The revoked one stays listed with its mark and is
    // not deleted.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].code, "GOODCODE");
    EXPECT_TRUE(listed[0].revoked);
    giftd::LookupResult r{};
    giftd::GiftCode found;
    // The return value says whether the query worked; what it found is in r. The expiry date
    // itself is still valid, and the day after is not.
    ASSERT_TRUE(other.Lookup("LEAPDAY1", "2028-02-29", r, found));
    EXPECT_EQ(r, giftd::LookupResult::Found);
    ASSERT_TRUE(other.Lookup("LEAPDAY1", "2028-03-01", r, found));
    EXPECT_EQ(r, giftd::LookupResult::Expired);
    // The entry is filled in even when it has expired, and an empty fighter list is written as an
    // empty array, not left out.
    EXPECT_EQ(giftd::RewardRecordJson(found), R"({"Diamond":5,"Fighter":[]})");
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

// Boots the game on a save directory without any gift service, which the seasonal gift does not
// need.
class SeasonalGiftTest : public test::SaveFixture {
protected:
    static void Boot() {
        DataManager::I()->Init(nullptr);
        GameManager::I()->Init(nullptr);
    }
};

// The first start writes tomorrow (UTC) into the record; later starts, days on, keep that text.
TEST_F(SeasonalGiftTest, FirstStartStoresTomorrowAndLaterStartsKeepIt) {
    int64_t now = 0;
    std::optional<int32_t> offset;
    std::string error;
    ASSERT_TRUE(engine::ParseClockTime("2026-12-31T23:30:00Z", now, offset, error)) << error;
    auto clock = std::make_shared<engine::FixedClock>(now, 3600);  // a zone east of UTC changes nothing
    // Must be in place before Boot, which reads the time when it writes the first record.
    engine::ScopedClock scoped(clock);
    Boot();
    const std::string claimed = NoelGiftManager::I()->mSaveData.ClaimedDay;
    DateTime parsed;
    ASSERT_TRUE(DateTime::ParseIso(claimed, parsed)) << claimed;
    // Exactly one day later, time of day included. At the 3600 s offset the local date is already
    // 1 January, so a local reckoning would have stored 2 January.
    EXPECT_EQ(parsed.wallMicros, now + engine::civil::kMicrosPerDay);
    // Compares only the start of the text: rfind from position 0 matches there or not at all. What
    // follows the seconds is left open.
    EXPECT_EQ(claimed.rfind("2027-01-01T23:30:00", 0), 0u) << claimed;
    // Moves to 3 January 2027, past the stored day, so a start that recomputed the date would give
    // a different text.
    clock->AdvanceSeconds(3 * 86400.0);
    Restart();
    Boot();
    EXPECT_EQ(NoelGiftManager::I()->mSaveData.ClaimedDay, claimed);
}

}  // namespace
}  // namespace kestrix
