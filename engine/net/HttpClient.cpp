/*
 * Fetches a URL with a blocking libcurl GET and reports either the body or an error kind with a
 * message. HttpGet checks the address, runs the transfer and then judges the status; HttpFetch
 * does the same on its own thread and hands the result to a callback. During a transfer, curl
 * calls back into WriteBody, which enforces the size cap, and Progress, which watches the stop
 * token. Both work on one Transfer, whose flags are read once curl returns.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <charconv>
#include <memory>
#include <mutex>
#include <new>

namespace kestrix::engine {
namespace {

void GlobalInitOnce() {
    // Several HttpFetch workers may get here at once; call_once lets one do the set-up while the
    // others wait for it to finish.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
// Strings from curl_url_get come from curl's allocator, so they must go back through curl_free,
// not delete.
struct PartDeleter {
    void operator()(char* p) const { curl_free(p); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;
using Part = std::unique_ptr<char, PartDeleter>;

Part GetPart(CURLU* url, CURLUPart what) {
    char* out = nullptr;
    if (curl_url_get(url, what, &out, 0) != CURLUE_OK) return nullptr;
    return Part(out);
}

// Four decimal parts of at most 255, the first 127. The URL parser has already
// turned shorthand forms ("127.1", hex) into this one.
bool IsLoopbackV4(std::string_view host) {
    int parts[4];
    const char* p = host.data();
    const char* end = host.data() + host.size();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (p == end || *p != '.') return false;
            ++p;
        }
        auto [next, ec] = std::from_chars(p, end, parts[i]);
        // from_chars accepts a minus sign for an int, so the lower bound is needed too; a number
        // too big for int comes back as an error.
        if (ec != std::errc() || next == p || parts[i] < 0 || parts[i] > 255) return false;
        p = next;
    }
    // Requiring the end of the text refuses names that merely begin like an address, such as
    // "127.0.0.1.lan".
    return p == end && parts[0] == 127;
}

bool IsLoopbackHost(std::string_view host) {
    // curl answers "localhost" itself with a loopback address, never asking DNS.
    return host == "localhost" || host == "[::1]" || IsLoopbackV4(host);
}

// Checks `text` and, when allowed, returns the parsed URL that will be fetched,
// so what is checked is exactly what curl connects to.
UrlHandle ParseAllowed(std::string_view text, bool& loopback, std::string* why) {
    // An empty handle means refused; the reason is written only if the caller asked for one.
    auto fail = [&](const char* reason) {
        if (why != nullptr) *why = reason;
        return UrlHandle();
    };
    if (text.empty()) return fail("no address");
    UrlHandle url(curl_url());
    if (!url) return fail("out of memory");
    // A string_view need not end in a NUL, which curl's C interface requires.
    const std::string copy(text);
    if (curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) return fail("not a URL");
    Part scheme = GetPart(url.get(), CURLUPART_SCHEME);
    Part host = GetPart(url.get(), CURLUPART_HOST);
    if (!scheme || !host) return fail("not a URL");
    const std::string_view s(scheme.get());
    // Set for https as well as http, because Run also uses it to decide about the proxy.
    loopback = IsLoopbackHost(host.get());
    if (s == "https") return url;
    if (s == "http") {
        if (loopback) return url;
        return fail("plain http is only allowed to this machine; use https");
    }
    return fail("only https addresses are fetched");
}

// State shared by Run and the curl callbacks. It lives on Run's stack, which is enough because
// curl_easy_perform blocks until the transfer is over. The flags tell apart failures that curl
// reports with the same write error.
struct Transfer {
    std::string body;
    size_t cap = 0;
    bool tooLarge = false;
    bool outOfMemory = false;
    std::stop_token stop;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The body never grows past the cap, so this subtraction cannot wrap, whereas adding n to the
    // size could. With a cap of 1000 and 900 bytes held, 100 more fit and 101 do not.
    if (n > t->cap - t->body.size()) {
        t->tooLarge = true;
        return 0;  // anything short of n makes curl abort with a write error
    }
    // An exception must not unwind through curl's C frames, so it becomes a flag and a short
    // return.
    try {
        t->body.append(data, n);
    } catch (const std::bad_alloc&) {
        t->outOfMemory = true;
        return 0;
    }
    return n;
}

// A nonzero result makes curl abort with CURLE_ABORTED_BY_CALLBACK, which Classify turns into
// Cancelled. Cancelling therefore takes effect at curl's next progress call, not at once.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

HttpResponse Fail(HttpError error, std::string message, long status = 0) {
    HttpResponse r;
    r.error = error;
    r.status = status;
    r.message = std::move(message);
    return r;
}

HttpError Classify(CURLcode code, const Transfer& t) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT: return HttpError::Connect;
        case CURLE_OPERATION_TIMEDOUT: return HttpError::Timeout;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS: return HttpError::Tls;
        case CURLE_FILESIZE_EXCEEDED: return HttpError::TooLarge;
        // A chunk refused by WriteBody ends up here, while a declared length over the cap gives
        // CURLE_FILESIZE_EXCEEDED; both must read as TooLarge.
        case CURLE_WRITE_ERROR: return t.tooLarge ? HttpError::TooLarge : HttpError::Transfer;
        case CURLE_ABORTED_BY_CALLBACK: return HttpError::Cancelled;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return HttpError::BadUrl;
        default: return HttpError::Transfer;
    }
}

HttpResponse Run(const HttpRequest& request, std::stop_token stop) {
    std::string why;
    bool loopback = false;
    // Declared before the easy handle, so it is destroyed after it: curl uses this URL object
    // during the transfer and does not take ownership.
    UrlHandle url = ParseAllowed(request.url, loopback, &why);
    if (!url) return Fail(HttpError::BadUrl, "refused address: " + why);
    if (stop.stop_requested()) return Fail(HttpError::Cancelled, "cancelled");

    GlobalInitOnce();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return Fail(HttpError::Transfer, "could not start a transfer");
    CURL* c = easy.get();

    Transfer t;
    t.cap = request.maxBodyBytes;
    t.stop = std::move(stop);
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(c, CURLOPT_CURLU, url.get());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    // A redirect target would not have passed ParseAllowed, so a 3xx answer is returned as an
    // error instead of being followed.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // To curl, a total timeout of 0 means no limit, and a connect timeout of 0 means its built-in
    // default.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    // A declared length past the cap stops the transfer before any body arrives.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // signals would reach the whole process
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Kestrix");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Without this curl skips the progress callback, and a stop request would go unnoticed until
    // the transfer ended.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    // A proxy from the environment has no business with this machine's own servers.
    if (loopback) curl_easy_setopt(c, CURLOPT_PROXY, "");

    const CURLcode code = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Tested before the curl code, which would only show a generic write error.
    if (t.outOfMemory) return Fail(HttpError::Transfer, "out of memory", status);
    if (code != CURLE_OK) {
        const HttpError error = Classify(code, t);
        std::string message = error == HttpError::TooLarge
                                  ? "body larger than " + std::to_string(request.maxBodyBytes) + " bytes"
                                  : std::string(errorText[0] != '\0' ? errorText : curl_easy_strerror(code));
        return Fail(error, std::move(message), status);
    }
    if (status >= 300 && status < 400) return Fail(HttpError::Redirect, "redirect not followed", status);
    // curl treats any completed HTTP exchange as success, so the status is judged here: 204 passes
    // with an empty body, 304 was caught above as a redirect and 404 fails. The body of a failed
    // status is dropped.
    if (status < 200 || status >= 300) return Fail(HttpError::Status, "status " + std::to_string(status), status);
    HttpResponse r;
    r.status = status;
    r.body = std::move(t.body);
    return r;
}

}  // namespace

const char* HttpErrorName(HttpError error) {
    switch (error) {
        case HttpError::None: return "none";
        case HttpError::BadUrl: return "bad_url";
        case HttpError::Connect: return "connect";
        case HttpError::Tls: return "tls";
        case HttpError::Timeout: return "timeout";
        case HttpError::TooLarge: return "too_large";
        case HttpError::Redirect: return "redirect";
        case HttpError::Status: return "status";
        case HttpError::Cancelled: return "cancelled";
        case HttpError::Transfer: return "transfer";
    }
    // Reached only by a value outside the enumerators.
    return "transfer";
}

// Applies the same check as HttpGet without any network traffic, so a caller can refuse an address
// early and show why.
bool HttpUrlAllowed(std::string_view url, std::string* why) {
    bool loopback = false;
    return static_cast<bool>(ParseAllowed(url, loopback, why));
}

HttpResponse HttpGet(const HttpRequest& request, std::stop_token stop) {
    // Allocation failures while building strings become an ordinary error; on an HttpFetch worker
    // an escaping exception would end the process.
    try {
        return Run(request, std::move(stop));
    } catch (const std::exception& e) {
        return Fail(HttpError::Transfer, e.what());
    }
}

// The worker owns the request and callback, so the caller's copies may go away. onDone runs on the
// worker thread, for failures and cancellations too, and must not throw. It must not destroy or
// wait on its own HttpFetch either, since a thread cannot join itself.
HttpFetch::HttpFetch(HttpRequest request, Done onDone)
    : worker_([request = std::move(request), onDone = std::move(onDone)](std::stop_token stop) {
          HttpResponse r = HttpGet(request, std::move(stop));
          if (onDone) onDone(std::move(r));
      }) {}

HttpFetch::~HttpFetch() = default;  // the jthread asks its worker to stop, then joins

// Assigning over a running fetch asks the old worker to stop and blocks until it has finished, its
// callback included.
HttpFetch& HttpFetch::operator=(HttpFetch&& other) noexcept = default;

// Returns at once. The callback still comes, with Cancelled, or with the real result if the
// transfer ended first.
void HttpFetch::Cancel() { worker_.request_stop(); }

// Does not cancel, so it can block for the whole transfer. A second call finds nothing to join and
// returns.
void HttpFetch::Wait() {
    if (worker_.joinable()) worker_.join();
}

// Meant for one piece of a URL, not a whole one, because separators are escaped too: "a/b c"
// becomes "a%2Fb%20c". Text in UTF-8 is escaped byte by byte.
std::string PercentEncode(std::string_view text, bool escapeDots) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and the shift below would
        // index outside kHex. As unsigned, 0xE9 splits into 14 and 9, giving "%E9".
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '~' || (c == '.' && !escapeDots);
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    return out;
}

}  // namespace kestrix::engine
