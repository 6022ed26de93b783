/*
 * Splits a URL from left to right: the scheme sets the default port, the first "/" or ":" ends the
 * host, and the rest holds an optional port and the path.
 */
#include "win32/http/Url.h"

#include "win32/http/HttpErrors.h"

namespace nimbhttp {

Url::Url(const std::wstring& url) {
    std::size_t start = 0;
    if (url.size() >= 8 && url.compare(0, 8, L"https://") == 0) {
        scheme = kHttps;
        port = 443;
        start = 8;
    } else if (url.size() >= 7 && url.compare(0, 7, L"http://") == 0) {
        scheme = kHttp;
        port = 80;
        start = 7;
    } else {
        throw InvalidProtocolException();
    }

    std::size_t pos = url.find_first_of(L"/:", start);
    if (pos == std::wstring::npos) {
        host = url.substr(start);
        return;
    }
    host = url.substr(start, pos - start);
    if (url[pos] == L':') {
        port = std::stoi(url.substr(pos + 1), nullptr, 10);
        pos = url.find_first_not_of(L"0123456789", pos + 1);
        if (pos == std::wstring::npos) return;
    }
    path = url.substr(pos);
}

}  // namespace nimbhttp
