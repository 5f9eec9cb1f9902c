#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace kestrix::giftd {

class GiftStore;

/// Publishes each code's reward record at "/" + code: 200 with the record, 404 for a
/// code that is unknown, revoked or past its date, 400 for a malformed one. Every
/// lookup is one line on `log`.
class GiftServer {
public:
    GiftServer(GiftStore& store, std::FILE* log);
    ~GiftServer();
    GiftServer(const GiftServer&) = delete;
    GiftServer& operator=(const GiftServer&) = delete;

    /// Binds `host`:`port` (0: a free port); the bound port, or -1.
    int Bind(const std::string& host, int port);
    /// Serves until Stop (blocks).
    bool Listen();
    void Stop();
    [[nodiscard]] bool running() const;

private:
    GiftStore& store_;
    std::FILE* log_;
    std::unique_ptr<httplib::Server> server_;
};

/// The code as a log may show it: printable ASCII, others as \xNN, cut at 40 bytes.
[[nodiscard]] std::string LogSafe(const std::string& text);

}  // namespace kestrix::giftd
