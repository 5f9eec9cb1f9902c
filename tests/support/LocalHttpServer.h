/*
 * Runs an HTTP or HTTPS server inside the test process and gives it routes that answer well,
 * badly, slowly or at great length. A test registers handlers through `server()`, calls `Start()`,
 * and points its client at `Url()`, which needs the port that `Start()` obtained. Requests are
 * handled off the test's thread, so the counters and the stop flag shared with the handlers are
 * atomic. The handlers hold a pointer to their `HostileRoutes`, which must therefore outlive the
 * serving.
 */
#pragma once

// A web server of the test's own on 127.0.0.1 and a free port, plain or TLS with a
// freshly made self-signed certificate (which a checking client must refuse).
// Include only from tests linked with cpp-httplib and OpenSSL.

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "support/TempDir.h"

namespace kestrix::test {

class LocalHttpServer {
public:
    /// A plain http server.
    LocalHttpServer() : server_(std::make_unique<httplib::Server>()) {}
    /// A https server whose certificate no authority signed.
    struct SelfSigned {};
    // The files must exist before `SSLServer` is constructed, because its constructor loads them.
    // `dir_` is declared first, so it is ready here and is removed only after the server is gone.
    explicit LocalHttpServer(SelfSigned) {
        const auto cert = dir_.Path() / "cert.pem";
        const auto key = dir_.Path() / "key.pem";
        WriteSelfSigned(cert, key);
        server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
        tls_ = true;
    }
    ~LocalHttpServer() { Stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return *server_; }

    /// Binds to a free port and serves on a thread; false when it could not.
    bool Start() {
        // `WriteSelfSigned` reports nothing itself; a certificate or key that could not be loaded
        // shows up here.
        if (!server_->is_valid()) return false;
        // Binding on the calling thread fixes `port_` before the serving thread exists, so `Url()`
        // needs no lock.
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // Waits for the new thread to enter its accept loop: 500 polls of 2 ms, about one second,
        // before giving up.
        for (int i = 0; i < 500 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return server_->is_running();
    }
    void Stop() {
        // False when no thread was started or it was already joined, so the destructor may call
        // this after an explicit `Stop()`.
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string Url(const std::string& path) const {
        return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    static void WriteSelfSigned(const std::filesystem::path& certPath, const std::filesystem::path& keyPath) {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        // X.509 versions count from zero, so 2 means v3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from now for 3600 seconds; the certificate is made anew for each server.
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer equal to subject, signed with its own key, is what makes it self-signed. The
        // signature covers the fields above, so signing comes last.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
        if (FILE* f = std::fopen(certPath.c_str(), "wb")) {
            PEM_write_X509(f, cert);
            std::fclose(f);
        }
        if (FILE* f = std::fopen(keyPath.c_str(), "wb")) {
            // No cipher is given, so the key is written unencrypted and loads without a
            // passphrase.
            PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
            std::fclose(f);
        }
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    TempDir dir_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool tls_ = false;
};

/// Serves the hostile answers both the client and the remote configuration are
/// tested against, counting the requests of each path.
struct HostileRoutes {
    // A followed `/redirect` adds one here and two to `anyHits`; an unfollowed one adds only one
    // to `anyHits`.
    std::atomic<int> goodHits{0};
    std::atomic<int> anyHits{0};
    std::atomic<bool> stopDrip{false};

    void Install(httplib::Server& s, const std::string& goodBody) {
        s.Get("/good", [this, goodBody](const httplib::Request&, httplib::Response& res) {
            ++goodHits;
            ++anyHits;
            res.set_content(goodBody, "application/json");
        });
        s.Get("/html", [this](const httplib::Request&, httplib::Response& res) {
            ++anyHits;
            res.set_content("<!DOCTYPE html><html><body><h1>Welcome</h1></body></html>", "text/html");
        });
        s.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            ++anyHits;
            res.set_content(std::string(10 * 1024 * 1024, 'x'), "application/json");
        });
        // Ten megabytes in chunks, with no length declared up front.
        s.Get("/big-chunked", [this](const httplib::Request&, httplib::Response& res) {
            ++anyHits;
            res.set_chunked_content_provider("application/json", [](size_t offset, httplib::DataSink& sink) {
                // `offset` is the number of bytes already sent: 160 blocks of 64 KiB reach 10 MiB,
                // and the next call ends the body.
                if (offset >= 10u * 1024 * 1024) {
                    sink.done();
                    return true;
                }
                const std::string block(64 * 1024, 'y');
                return sink.write(block.data(), block.size());
            });
        });
        // One byte every 100 ms, for at most five seconds.
        s.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
            ++anyHits;
            res.set_chunked_content_provider("application/json", [this](size_t offset, httplib::DataSink& sink) {
                // 50 bytes at 100 ms each give the five seconds; `stopDrip` is looked at once per
                // byte, so it cuts in at the next one.
                if (offset >= 50 || stopDrip) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // An opening brace followed by spaces stays incomplete JSON however long the
                // client reads.
                return sink.write(offset == 0 ? "{" : " ", 1);
            });
        });
        s.Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
            ++anyHits;
            res.set_redirect("/good");
        });
        s.Get("/missing", [this](const httplib::Request&, httplib::Response& res) {
            ++anyHits;
            res.status = 404;
            // The body is valid JSON, so only the status tells the client that this failed.
            res.set_content("{}", "application/json");
        });
        s.Get("/error", [this](const httplib::Request&, httplib::Response& res) {
            ++anyHits;
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
    }
};

}  // namespace kestrix::test
