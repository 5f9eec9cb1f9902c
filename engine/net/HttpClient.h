#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace kestrix::engine {

/// Why a GET gave no usable body. Every failure is a value; nothing here throws.
enum class HttpError {
    None,
    BadUrl,     // not a URL, or a scheme other than https (http only to loopback)
    Connect,    // name lookup or connection failed
    Tls,        // handshake failed or the certificate was refused
    Timeout,    // connect or total time-out passed
    TooLarge,   // the body went past the cap
    Redirect,   // a 3xx answer: redirects are never followed
    Status,     // any other answer than 2xx
    Cancelled,  // the caller asked to stop
    Transfer,   // anything else the transfer reported
};

/// The stable lower-case name of `error` ("timeout", "too_large"...), for logs.
[[nodiscard]] const char* HttpErrorName(HttpError error);

/// One GET. Defaults suit a small JSON document from a service.
struct HttpRequest {
    std::string url;
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 10000;
    size_t maxBodyBytes = 256 * 1024;
};

struct HttpResponse {
    HttpError error = HttpError::None;
    long status = 0;      // the server's status code when one arrived
    std::string body;     // only filled on success
    std::string message;  // one line saying what went wrong (empty on success)

    [[nodiscard]] bool ok() const { return error == HttpError::None; }
};

/// Whether `url` may be fetched at all: https anywhere, plain http only to a
/// loopback host (127.0.0.0/8, [::1], localhost), nothing else. On refusal
/// `why` says what was wrong.
/// Percent-encodes every byte outside RFC 3986's unreserved set (letters, digits, "-._~"). With
/// `escapeDots`, '.' too, so a path segment made of outside text can never read as "." or "..".
[[nodiscard]] std::string PercentEncode(std::string_view text, bool escapeDots = false);

[[nodiscard]] bool HttpUrlAllowed(std::string_view url, std::string* why = nullptr);

/// Runs one GET to the end and returns its outcome. Blocks: call it on a worker
/// thread. Certificates are always checked, redirects never followed, no proxy
/// is used for loopback, and a body past `maxBodyBytes` aborts the transfer.
/// A stop request on `stop` aborts it within a fraction of a second.
[[nodiscard]] HttpResponse HttpGet(const HttpRequest& request, std::stop_token stop = {});

/// A GET on its own worker thread. `onDone` runs once on that thread with the
/// outcome (a cancelled fetch still reports `Cancelled`). Destroying the fetch
/// cancels it and waits for the thread, which the stop request makes quick.
class HttpFetch {
public:
    using Done = std::function<void(HttpResponse)>;

    HttpFetch() = default;
    HttpFetch(HttpRequest request, Done onDone);
    ~HttpFetch();
    HttpFetch(HttpFetch&&) noexcept = default;
    HttpFetch& operator=(HttpFetch&&) noexcept;
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    void Cancel();
    /// Waits for the worker to finish (after its `onDone` has returned).
    void Wait();
    [[nodiscard]] bool started() const { return worker_.joinable(); }

private:
    std::jthread worker_;
};

}  // namespace kestrix::engine
