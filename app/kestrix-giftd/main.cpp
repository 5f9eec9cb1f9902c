// kestrix-giftd: the gift-code service. Operators add, list and revoke codes in an
// SQLite file; `serve` publishes each code's reward record for the game to look up.

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "GiftServer.h"
#include "GiftStore.h"
#include "common/OptionTable.h"

using namespace kestrix;
using namespace kestrix::giftd;

namespace {

// Written by hand rather than built from the option table, so a change to the options in Rows has
// to be repeated here.
constexpr const char* kUsage =
    "Usage: kestrix-giftd COMMAND [options]\n"
    "\n"
    "The gift-code service: codes in an SQLite file, published over HTTP.\n"
    "\n"
    "Commands:\n"
    "  serve --db FILE --port N [--host ADDR]\n"
    "        publish each code's reward record at http://ADDR:N/CODE (ADDR defaults\n"
    "        to 127.0.0.1; put an https proxy in front to reach players)\n"
    "  add CODE --db FILE [--diamond N] [--fighter NAME]... [--udid SHORTID] [--expires DATE]\n"
    "        a new code: 8 letters, digits, '-' or '_'; SHORTID is the 6-character user id\n"
    "        the game's gift-code dialog shows; DATE (YYYY-MM-DD, UTC) is its last day\n"
    "  list --db FILE\n"
    "        every code, one line each\n"
    "  revoke CODE --db FILE\n"
    "        the code is no longer published\n";

// Exit status 1 stands for work that failed, 2 (from Usage) for a command line that was wrong.
int Fail(const std::string& message) {
    std::fprintf(stderr, "kestrix-giftd: %s\n", message.c_str());
    return 1;
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "kestrix-giftd: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

// Defaults double as "not given" marks: an empty `db` and a `port` of -1 cannot come from parsing,
// since --db refuses empty text and --port starts at 0.
struct Args {
    std::string db;
    std::string host = "127.0.0.1";
    long long port = -1;
    GiftCode entry;
};

// Each command gets only its own options, so `list --port 80` fails as an unknown option. The
// handlers write into `a` by reference, so it must outlive the table. The help texts are empty
// because kUsage is what gets printed.
app::OptionTable Rows(const std::string& command, Args& a) {
    app::OptionTable rows{app::TextOption("--db", "FILE", "", "a file", a.db)};
    if (command == "serve") {
        rows.push_back(app::IntOption("--port", "N", "", 0, 65535, [&a](long long n) { a.port = n; }));
        rows.push_back(app::TextOption("--host", "ADDR", "", "an address", a.host));
    }
    if (command == "add") {
        // The upper bound is the largest int32_t, which keeps the cast below lossless; the tighter
        // limit on diamonds is applied by CheckGiftCode.
        rows.push_back(app::IntOption("--diamond", "N", "", 0, 2147483647LL,
                                      [&a](long long n) { a.entry.diamond = static_cast<int32_t>(n); }));
        // Each --fighter appends, so repeating it grants several in the order given, whereas
        // repeating a text option replaces the earlier value.
        rows.push_back(app::WordOption("--fighter", "NAME", "", [&a](const std::string* v) {
            if (v == nullptr || v->empty()) return std::string("--fighter needs a name");
            a.entry.fighters.push_back(*v);
            return std::string();
        }));
        rows.push_back(app::TextOption("--udid", "SHORTID", "", "the 6-character user id", a.entry.udid));
        rows.push_back(app::TextOption("--expires", "DATE", "", "a date, YYYY-MM-DD", a.entry.expires));
    }
    return rows;
}

// Gives one line such as "ABCD1234 diamond=50 fighter=A,B udid=any expires=never", with " revoked"
// at the end where it applies.
std::string Describe(const GiftCode& e) {
    std::string line = e.code + " diamond=" + std::to_string(e.diamond);
    if (!e.fighters.empty()) {
        line += " fighter=";
        for (size_t i = 0; i < e.fighters.size(); ++i) line += (i > 0 ? "," : "") + e.fighters[i];
    }
    line += " udid=" + (e.udid.empty() ? std::string("any") : e.udid);
    line += " expires=" + (e.expires.empty() ? std::string("never") : e.expires);
    if (e.revoked) line += " revoked";
    return line;
}

int Serve(GiftStore& store, const Args& a) {
    // Signals wait for a thread of their own, which stops the server cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before any thread is started: new threads inherit the mask, and a thread with
    // these signals unblocked could take one and end the process before sigwait sees it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    GiftServer server(store, stdout);
    const int port = server.Bind(a.host, static_cast<int>(a.port));
    if (port < 0) return Fail("cannot listen on " + a.host + ":" + std::to_string(a.port));
    // Prints the port that Bind returned, which is the one actually chosen when --port is 0. The
    // flush makes the line appear at once even when stdout is a pipe or a file.
    std::printf("kestrix-giftd: serving %s on http://%s:%d/\n", a.db.c_str(), a.host.c_str(), port);
    std::fflush(stdout);
    // The signal set is copied into the thread; the server is used by reference, which holds
    // because the thread is joined before `server` goes out of scope.
    std::thread waiter([&server, signals] {
        int sig = 0;
        sigwait(&signals, &sig);
        server.Stop();
    });
    const bool ok = server.Listen();
    // Listen also returns on its own failure: wake the waiter so it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // If a real signal has already ended the wait, the extra SIGTERM does no harm, because it is
    // blocked in that thread.
    waiter.join();
    std::printf("kestrix-giftd: stopped\n");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("no command");
    const std::string command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::printf("%s", kUsage);
        return 0;
    }
    if (command != "serve" && command != "add" && command != "list" && command != "revoke")
        return Usage("unknown command: " + command);
    size_t first = 1;
    Args a;
    if (command == "add" || command == "revoke") {
        // A word starting with "--" is taken as an option, so `add --db FILE` reports the missing
        // code instead of storing "--db" as one.
        if (args.size() < 2 || args[1].rfind("--", 0) == 0) return Usage(command + " needs a CODE");
        a.entry.code = args[1];
        first = 2;
    }
    // The table is a temporary that lasts for this call; what it parsed stays behind in `a`.
    // `first` skips the command and, for add and revoke, the code.
    const std::string error =
        app::ParseWithTable(Rows(command, a), std::vector<std::string>(args.begin() + first, args.end()));
    if (!error.empty()) return Usage(error);
    if (a.db.empty()) return Usage(command + " needs --db FILE");
    if (command == "serve" && a.port < 0) return Usage("serve needs --port N");
    // Checked before the file is touched, so a typo creates no database.
    if (command == "add") {
        if (std::string why = CheckGiftCode(a.entry); !why.empty()) return Fail(why);
    }
    GiftStore store;
    // Opening creates the file when it is missing, for list and revoke as well.
    if (!store.Open(a.db)) return Fail(store.error());
    if (command == "serve") return Serve(store, a);
    if (command == "add") {
        if (!store.Add(a.entry)) return Fail(store.error());
        std::printf("added %s\n", Describe(a.entry).c_str());
        return 0;
    }
    if (command == "revoke") {
        if (!store.Revoke(a.entry.code)) return Fail(store.error());
        std::printf("revoked %s\n", a.entry.code.c_str());
        return 0;
    }
    // Only `list` gets this far, since the other commands have returned above. Revoked and expired
    // codes are listed too.
    std::vector<GiftCode> codes;
    if (!store.List(codes)) return Fail(store.error());
    for (const GiftCode& e : codes) std::printf("%s\n", Describe(e).c_str());
    std::printf("%zu code%s\n", codes.size(), codes.size() == 1 ? "" : "s");
    return 0;
}
