/*
 * Checks how Url splits a text into scheme, host, port and path, and which exception it throws
 * when it cannot. Scheme and port are judged strictly, while an empty host or an unusual path is
 * passed on as it stands.
 */
#include "win32/http/Url.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "win32/http/HttpErrors.h"

namespace nimbhttp {
namespace {

TEST(Url, Parts) {
    struct Case {
        const wchar_t* text;
        int scheme;
        const wchar_t* host;
        int port;
        const wchar_t* path;
    };
    // Without a port the scheme decides: 443 or 80. The path keeps its query, and stays empty if
    // nothing follows the host. A colon after the first slash belongs to the path.
    const Case cases[] = {
        {L"https://updates.example/update.json", Url::kHttps, L"updates.example", 443, L"/update.json"},
        {L"http://host:8080/a/b?x=1&y=2", Url::kHttp, L"host", 8080, L"/a/b?x=1&y=2"},
        {L"https://host", Url::kHttps, L"host", 443, L""},
        {L"http://host/", Url::kHttp, L"host", 80, L"/"},
        {L"https://host:8443", Url::kHttps, L"host", 8443, L""},
        {L"http://host:81abc", Url::kHttp, L"host", 81, L"abc"},  // the path starts after the digits
        {L"http://:80/x", Url::kHttp, L"", 80, L"/x"},
        {L"https://", Url::kHttps, L"", 443, L""},
        {L"https://h/p:9", Url::kHttps, L"h", 443, L"/p:9"},
    };
    for (const Case& c : cases) {
        const Url url(c.text);
        EXPECT_EQ(url.scheme, c.scheme) << c.text;
        EXPECT_EQ(url.host, c.host) << c.text;
        EXPECT_EQ(url.port, c.port) << c.text;
        EXPECT_EQ(url.path, c.path) << c.text;
    }
}

TEST(Url, Errors) {
    // The prefix must be lower case and include both slashes.
    for (const wchar_t* text :
         {L"ftp://host/", L"HTTPS://host/", L"Http://host", L"https:/", L"http:/", L"", L"host"}) {
        try {
            Url url(text);
            ADD_FAILURE() << "accepted " << url.host.size();
        } catch (const InvalidProtocolException& e) {
            EXPECT_STREQ(e.what(), "Invalid protocol");
        }
    }
    // A colon promises digits: none is an error, not the default port, and 99999999999 does not
    // fit an int.
    EXPECT_THROW(Url(L"https://host:"), std::invalid_argument);
    EXPECT_THROW(Url(L"https://host:/x"), std::invalid_argument);
    EXPECT_THROW(Url(L"https://host:99999999999/"), std::out_of_range);
}

}  // namespace
}  // namespace nimbhttp
