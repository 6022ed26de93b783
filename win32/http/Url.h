#pragma once
// A URL split into scheme, host, port and path, read case-sensitively: only "https://" and
// "http://" are known; the port is the decimal number after a ":" behind the host, else 443 or
// 80; the path runs from the first "/" after the host (or whatever follows the port) to the end,
// query included.

#include <string>

namespace nimbhttp {

class Url {
  public:
    static constexpr int kHttps = 0;
    static constexpr int kHttp = 1;

    // Throws InvalidProtocolException for another scheme; std::invalid_argument when a ":"
    // behind the host is not followed by a digit; std::out_of_range for a port beyond int.
    explicit Url(const std::wstring& url);

    int scheme = kHttps;
    std::wstring host;
    int port = 443;
    std::wstring path;
};

}  // namespace nimbhttp
