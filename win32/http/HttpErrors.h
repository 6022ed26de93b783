#pragma once
// One exception class per failure of the HTTP client; `what` texts are fixed and carry no
// system error code.

#include <exception>

namespace nimbhttp {

// The URL starts with neither "https://" nor "http://".
class InvalidProtocolException : public std::exception {
  public:
    const char* what() const noexcept override { return "Invalid protocol"; }
};

// The session could not be made (the transfer library did not start).
class HttpClientCreateException : public std::exception {
  public:
    const char* what() const noexcept override { return "Unable to create HtppClient"; }
};

// No connection can be set up for the URL (a port outside 1-65535, a host the URL cannot hold).
class HttpConnectionCreateException : public std::exception {
  public:
    const char* what() const noexcept override { return "Connection error"; }
};

// The request got no reply headers: refused, unreachable, TLS failure, timeout, refused redirect.
class HttpOpenRequestException : public std::exception {
  public:
    const char* what() const noexcept override { return "Opening Request error"; }
};

// The status code or the body cannot be read: the exchange failed after the headers, or the
// body is larger than the client accepts.
class HttpDownloadException : public std::exception {
  public:
    const char* what() const noexcept override { return "Download error"; }
};

}  // namespace nimbhttp
