#pragma once
// A small synchronous HTTP client over libcurl's easy interface: one request without headers or
// body, the status code and the whole body of the reply.
//
// What the session does for every request: the proxy comes from the environment (http_proxy,
// https_proxy, no_proxy, as the desktop's settings); redirects are followed, at most 10 and never
// from https to http; only http and https are spoken; TLS always verifies the peer and its host
// name against the system's CA store. An exchange that stalls is ended: 10 s to connect, 30 s for
// the whole exchange; a body beyond marqo::limits::kHttpMaxBodyBytes is refused.
//
// Thread safety: a client and its responses hold no shared state; each object is used by one
// thread at a time (the update check runs it on a worker).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/base/Limits.h"
#include "win32/http/HttpErrors.h"
#include "win32/http/Url.h"

namespace nimbhttp {

enum class Method { GET = 0, POST = 1, PUT = 2, OPTIONS = 3 };

struct Request {
    Url url;
    Method method = Method::GET;
};

// One libcurl easy handle, shared; the last reference closes it.
class _Handle {
  public:
    explicit _Handle(void* handle) : handle_(handle) {}
    ~_Handle();
    _Handle(const _Handle&) = delete;
    _Handle& operator=(const _Handle&) = delete;

    void* get() const { return handle_; }

  private:
    void* handle_;
};

// Settings of a session that only tests change; the program always uses the defaults.
struct HttpClientOptions {
    std::chrono::milliseconds connectTimeout{marqo::limits::kHttpConnectTimeoutMs};
    std::chrono::milliseconds exchangeTimeout{marqo::limits::kHttpExchangeTimeoutMs};
    std::string caFile;  // a CA bundle instead of the system's store (UTF-8 path); empty: the system's
    // Asked while an exchange runs (at least once a second, also while it stalls): true ends it
    // at once, as a failed request. Empty: never.
    std::function<bool()> abort;
};

class Response {
  public:
    // The HTTP status code of the final reply; asking again reads nothing anew.
    // Throws HttpDownloadException when there is none.
    int getStatusCode();
    // The whole body, handed out once (later calls give an empty vector).
    // Throws HttpDownloadException when the exchange failed after the headers or the body is
    // larger than the client accepts.
    std::vector<uint8_t> readBody();
    // The body as text, ending at its first NUL byte.
    std::string readText();

  private:
    friend class HttpClient;
    Response(std::shared_ptr<_Handle> request, std::vector<uint8_t> body, bool downloadFailed)
        : request_(std::move(request)), body_(std::move(body)), downloadFailed_(downloadFailed) {}

    std::shared_ptr<_Handle> request_;
    std::optional<int> statusCode_;
    std::vector<uint8_t> body_;
    bool downloadFailed_ = false;
    bool bodyTaken_ = false;
};

class HttpClient {
  public:
    // Opens the session. Throws HttpClientCreateException.
    explicit HttpClient(const std::wstring& userAgent, HttpClientOptions options = {});

    // Connects, sends the request and receives the reply (following redirects).
    // Throws HttpConnectionCreateException or HttpOpenRequestException.
    Response send(const Request& request);

  private:
    std::shared_ptr<_Handle> session_;
    HttpClientOptions options_;
};

}  // namespace nimbhttp
