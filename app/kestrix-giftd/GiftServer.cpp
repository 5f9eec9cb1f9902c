/*
 * Answers HTTP GETs for gift codes with JSON. The constructor installs the one route, which checks
 * the code's form, asks the store about it as of today's UTC date, replies, and then logs the
 * outcome. Bind has to succeed before Listen, which blocks until Stop is called from another
 * thread or serving fails. The store and the log are borrowed and must outlive the server.
 */
#include "GiftServer.h"

#include <httplib.h>

#include <ctime>
#include <mutex>

#include "GiftStore.h"
#include "modes/GiftCodeLimits.h"

namespace kestrix::giftd {
namespace {

// "no-store" keeps caches from replaying an answer after a code is revoked or expires.
void Reply(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body, "application/json");
}

}  // namespace

std::string LogSafe(const std::string& text) {
    std::string out;
    for (const char c : text.substr(0, 40)) {
        const auto u = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a literal "\x0a" in a request cannot be mistaken for an
        // escaped line break. Byte 0xC3 becomes "\xc3": 0xC3 >> 4 is 12, 'c', and 0xC3 & 15 is 3.
        // The unsigned copy keeps both indexes within 0 to 15.
        if (u >= 0x20 && u < 0x7f && c != '\\') {
            out += c;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    if (text.size() > 40) out += "...";
    return out;
}

GiftServer::GiftServer(GiftStore& store, std::FILE* log)
    : store_(store), log_(log), server_(std::make_unique<httplib::Server>()) {
    // Static, so all servers in the process share it and lines from concurrent handlers do not
    // mix, even when they write to the same log.
    static std::mutex logMutex;
    // [\s\S]: a code with a line break in it is logged and refused like any other.
    server_->Get(R"(/([\s\S]*))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string code = req.matches[1];
        std::string outcome;
        if (!giftcode::IsPublishableCode(code)) {
            Reply(res, 400, R"({"error":"malformed code"})");
            outcome = "malformed";
        } else {
            LookupResult result = LookupResult::Unknown;
            GiftCode entry;
            if (!store_.Lookup(code, TodayUtc(), result, entry)) {
                Reply(res, 500, R"({"error":"database"})");
                outcome = "error (" + store_.error() + ")";
            } else if (result == LookupResult::Found) {
                Reply(res, 200, RewardRecordJson(entry));
                outcome = "found";
            } else {
                // Clients get the same 404 whether the code is unknown, revoked or expired; only
                // the log tells them apart.
                Reply(res, 404, R"({"error":"unknown code"})");
                outcome = LookupResultName(result);
            }
        }
        if (log_ != nullptr) {
            std::lock_guard lock(logMutex);
            std::fprintf(log_, "%s lookup %s from %s: %s %d\n", UtcNowText().c_str(), LogSafe(code).c_str(),
                         req.remote_addr.c_str(), outcome.c_str(), res.status);
            std::fflush(log_);
        }
    });
    // Anything but a GET of a code (POST, a bare "/") is not ours to answer.
    server_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library also calls this for the error statuses set by the route above, so a body
        // that is already there must be kept.
        if (res.body.empty()) res.set_content(R"({"error":"not found"})", "application/json");
    });
    server_->set_payload_max_length(1024);
    server_->set_read_timeout(5, 0);
    server_->set_write_timeout(5, 0);
}

GiftServer::~GiftServer() { Stop(); }

int GiftServer::Bind(const std::string& host, int port) {
    if (port == 0) return server_->bind_to_any_port(host);
    return server_->bind_to_port(host, port) ? port : -1;
}

bool GiftServer::Listen() { return server_->listen_after_bind(); }
void GiftServer::Stop() { server_->stop(); }
bool GiftServer::running() const { return server_->is_running(); }

}  // namespace kestrix::giftd
