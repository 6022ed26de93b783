#pragma once
// A small HTTP/1.1 server for the client's tests: it listens on 127.0.0.1 at a port the system
// picks, optionally speaks TLS with a certificate made for the test, and answers every request
// with what the test's handler returns. It never reaches beyond the loopback interface.
//
// Thread safety: one thread of its own accepts and answers connections one after another;
// requests() may be read from the test's thread (a mutex guards the list).

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nimbhttp::test {

struct SeenRequest {
    std::string method;
    std::string target;
    std::string userAgent;
};

struct Reply {
    std::string bytes;        // written as they stand (status line, headers, body)
    bool stallAfter = false;  // then keep the connection open without a word until the end
};

// Status line, Content-Length and the body.
std::string plainReply(int status, const std::string& body, const std::string& extraHeaders = "");

class LoopbackServer {
  public:
    using Handler = std::function<Reply(const SeenRequest&)>;

    // Serves plain HTTP, or TLS with the PEM certificate chain and key when both are given.
    explicit LoopbackServer(Handler handler, const std::string& certFile = "",
                            const std::string& keyFile = "");
    ~LoopbackServer();

    int port() const { return port_; }
    std::vector<SeenRequest> requests() const;

  private:
    void run();
    void serve(int fd);

    Handler handler_;
    void* tlsContext_ = nullptr;  // SSL_CTX
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<SeenRequest> requests_;  // guarded by mutex_
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (bound, then released).
int unusedPort();

// Removes the proxy settings from the environment, so that no proxy takes an exchange with the
// loopback server elsewhere.
void unsetProxyVariables();

// Throwaway certificates made with the openssl tool in a fresh temporary folder: a CA, and a
// server certificate it signed for the address 127.0.0.1 only.
struct TestCertificates {
    std::string caFile;
    std::string certFile;
    std::string keyFile;
};
const TestCertificates& testCertificates();

}  // namespace nimbhttp::test
