/*
 * Drives HttpClient over real sockets against LoopbackServer objects that live in the test
 * process. A test starts a server whose handler scripts the raw reply, builds a Request with
 * local() and get(), sends it, and checks either the response or the exception; requests() then
 * shows what reached the server. The exceptions mark the stage that failed:
 * HttpConnectionCreateException for an unusable host, port or path, HttpOpenRequestException when
 * no acceptable reply is obtained, HttpDownloadException when the body fails after the headers.
 * The fixtures clear the proxy variables first and supply shortened timeouts, and the TLS fixture
 * adds generated certificates.
 */
#include "win32/http/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "foundation/base/ProductStrings.h"
#include "foundation/base/TextConversion.h"
#include "tests/win32/http/LoopbackServer.h"

namespace nimbhttp {
namespace {

using test::LoopbackServer;
using test::plainReply;
using test::Reply;
using test::SeenRequest;
using test::testCertificates;

std::wstring local(const char* scheme, int port, const std::string& path = "/") {
    return marqo::wideFromUtf8(std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path);
}

Request get(const std::wstring& url, Method method = Method::GET) {
    return Request{Url(url), method};
}

class HttpClientTest : public ::testing::Test {
  protected:
    // A fixture that overrides this has to call it, or its exchanges could go to a proxy named in
    // the environment.
    void SetUp() override { test::unsetProxyVariables(); }

    // Shortened timeouts so that the stalled servers end the test quickly.
    static HttpClientOptions quick() {
        HttpClientOptions options;
        options.connectTimeout = std::chrono::milliseconds(2000);
        options.exchangeTimeout = std::chrono::milliseconds(500);
        return options;
    }
    // Allows 5 s for the exchange, since a TLS handshake may not fit into the 500 ms of quick(),
    // and makes the test CA the one to trust.
    static HttpClientOptions trustingTestCa() {
        HttpClientOptions options = quick();
        options.exchangeTimeout = std::chrono::milliseconds(5000);
        options.caFile = testCertificates().caFile;
        return options;
    }
};

TEST_F(HttpClientTest, Replies) {
    // Exactly the cap, the largest body still accepted; BodyOverTheCapIsADownloadError sends one
    // byte more.
    const std::string big(marqo::limits::kHttpMaxBodyBytes, 'x');
    struct Case {
        std::string path;
        std::string reply;
        int status;
        std::string body;
    };
    // Three ways of ending a body are covered: Content-Length, chunks (3 bytes "abc" and 2 bytes
    // "de" join to "abcde") and the closing of the connection. A 404 is an ordinary response with
    // a body, not an exception.
    const Case cases[] = {
        {"/update.json", plainReply(200, "{\"version\":\"5.1\"}"), 200, "{\"version\":\"5.1\"}"},
        {"/missing", plainReply(404, "not here"), 404, "not here"},
        {"/empty", plainReply(200, ""), 200, ""},
        {"/at-cap", plainReply(200, big), 200, big},
        {"/chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
         200, "abcde"},
        {"/until-close", "HTTP/1.0 200 OK\r\n\r\nto the end", 200, "to the end"},
    };
    for (const Case& c : cases) {
        // The handler refers to the loop's c, which is fine because the server joins its thread at
        // the end of the same iteration.
        LoopbackServer server([&](const SeenRequest&) { return Reply{c.reply}; });
        HttpClient client(marqo::getUserAgent(), quick());
        Response response = client.send(get(local("http", server.port(), c.path)));
        EXPECT_EQ(response.getStatusCode(), c.status) << c.path;
        // The second call checks that reading the status does not use it up, unlike the body
        // below.
        EXPECT_EQ(response.getStatusCode(), c.status) << c.path;
        const std::vector<uint8_t> body = response.readBody();
        EXPECT_EQ(std::string(body.begin(), body.end()), c.body) << c.path;
        EXPECT_TRUE(response.readBody().empty()) << c.path << ": the body is handed out once";
        // Exactly one request, so a silent retry would show. The check is fatal because the next
        // line indexes the list.
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].target, c.path);
    }
}

TEST_F(HttpClientTest, TextEndsAtTheFirstNulByte) {
    // The explicit length 5 keeps the NUL and "cd" in the body. Built from the literal alone, the
    // string would stop at "ab" and the test would prove nothing.
    LoopbackServer server(
        [](const SeenRequest&) { return Reply{plainReply(200, std::string("ab\0cd", 5))}; });
    HttpClient client(marqo::getUserAgent(), quick());
    EXPECT_EQ(client.send(get(local("http", server.port()))).readText(), "ab");
}

TEST_F(HttpClientTest, BodyOverTheCapIsADownloadError) {
    const std::string body(marqo::limits::kHttpMaxBodyBytes + 1, 'x');
    // The first reply announces its size, so the excess is known from the headers; in the second
    // it shows only as the bytes are counted. Both have to end in the same error.
    for (const std::string& reply :
         {plainReply(200, body), "HTTP/1.0 200 OK\r\n\r\n" + body /* no length announced */}) {
        LoopbackServer server([&](const SeenRequest&) { return Reply{reply}; });
        HttpClient client(marqo::getUserAgent(), quick());
        Response response = client.send(get(local("http", server.port())));
        // The cap does not concern send(): status and headers arrive normally, and the failure
        // waits for readBody().
        EXPECT_EQ(response.getStatusCode(), 200);
        try {
            response.readBody();
            ADD_FAILURE() << "a body over the cap was accepted";
        } catch (const HttpDownloadException& e) {
            EXPECT_STREQ(e.what(), "Download error");
        }
    }
}

TEST_F(HttpClientTest, StalledServerEndsWithinTheTimeout) {
    // Silent before any header: no reply to open.
    {
        LoopbackServer server([](const SeenRequest&) { return Reply{"", true}; });
        HttpClient client(marqo::getUserAgent(), quick());
        try {
            client.send(get(local("http", server.port())));
            ADD_FAILURE() << "a silent server gave a reply";
        } catch (const HttpOpenRequestException& e) {
            EXPECT_STREQ(e.what(), "Opening Request error");
        }
    }
    // Silent in the middle of the body: the headers are there, the body fails.
    {
        LoopbackServer server([](const SeenRequest&) {
            // Announces 100 bytes but sends 4, so the client waits for the other 96 until the
            // exchange timeout of 500 ms ends it.
            return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf", true};
        });
        HttpClient client(marqo::getUserAgent(), quick());
        Response response = client.send(get(local("http", server.port())));
        EXPECT_EQ(response.getStatusCode(), 200);
        EXPECT_THROW(response.readBody(), HttpDownloadException);
    }
}

TEST_F(HttpClientTest, AbortEndsAStalledExchangeLongBeforeItsTimeout) {
    LoopbackServer server([](const SeenRequest&) { return Reply{"", true}; });
    std::atomic<bool> stop{false};
    HttpClientOptions options;  // the program's own timeouts: 30 s for the exchange
    // The client asks this callback while stopper writes the flag from another thread, hence the
    // atomic.
    options.abort = [&] { return stop.load(); };
    HttpClient client(marqo::getUserAgent(), options);
    std::thread stopper([&] {
        // The delay gives the client time to send its request and wait for the silent server, so
        // that a running exchange is aborted and not one that has yet to begin.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(client.send(get(local("http", server.port()))), HttpOpenRequestException);
    // Joined before stop leaves scope, since the thread holds a reference to it.
    stopper.join();
    // 5 s is far above the 200 ms after which the flag is set and far below the 30 s timeout: a
    // slow machine still passes, an ignored callback does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(HttpClientTest, ConnectionFailures) {
    HttpClient client(marqo::getUserAgent(), quick());
    // A well-formed address with no listener fails while opening the request, not as a connection
    // that cannot be created.
    EXPECT_THROW(client.send(get(local("http", test::unusedPort()))), HttpOpenRequestException);
    // 0 and 65536 lie just outside the valid range of 1 to 65535.
    for (int port : {0, 65536, -1, 100000}) {
        Request request = get(L"http://127.0.0.1/");
        // Written into the parsed Url directly, so that the client's own range check is tested and
        // not the parsing of the text.
        request.url.port = port;
        try {
            client.send(request);
            ADD_FAILURE() << "port " << port << " was used";
        } catch (const HttpConnectionCreateException& e) {
            EXPECT_STREQ(e.what(), "Connection error");
        }
    }
    // Url accepts an empty host, as UrlTest shows, so it is send() that refuses it.
    EXPECT_THROW(client.send(get(L"http://:80/")), HttpConnectionCreateException);
    // The space in the path is what fails here. A mere lack of a listener would give
    // HttpOpenRequestException, as with the unused port above.
    EXPECT_THROW(client.send(get(L"http://127.0.0.1:1/a b")), HttpConnectionCreateException);
}

TEST_F(HttpClientTest, VerbAndUserAgentArriveAsSent) {
    LoopbackServer server([](const SeenRequest&) { return Reply{plainReply(200, "")}; });
    HttpClient client(marqo::getUserAgent(), quick());
    // The cast makes a value outside the four named methods; it goes out as the verb UNKNOWN
    // instead of failing.
    const std::pair<Method, const char*> cases[] = {
        {Method::GET, "GET"},
        {Method::POST, "POST"},
        {Method::PUT, "PUT"},
        {Method::OPTIONS, "OPTIONS"},
        {static_cast<Method>(7), "UNKNOWN"},
    };
    for (const auto& [method, verb] : cases)
        EXPECT_EQ(client.send(get(local("http", server.port()), method)).getStatusCode(), 200);
    // A copy in order of arrival, so entry i belongs to cases[i]; the size check below guards the
    // indexing.
    const std::vector<SeenRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].method, cases[i].second);
        EXPECT_EQ(seen[i].userAgent, marqo::utf8FromWide(marqo::getUserAgent()));
    }
    // With a start position of 0, rfind can match at index 0 only, which makes this a prefix test.
    EXPECT_EQ(seen[0].userAgent.rfind("Strumvane/5.0 ", 0), 0u) << seen[0].userAgent;
}

TEST_F(HttpClientTest, RedirectsAreFollowedUpToTen) {
    // "/hop/N" sends the client to "/hop/N-1"; "/hop/0" answers.
    LoopbackServer server([](const SeenRequest& request) {
        // Dropping the 5 characters of "/hop/" leaves the number: "/hop/10" gives 10, which means
        // ten redirects and an eleventh request that is answered.
        const int left = std::stoi(request.target.substr(5));
        if (left == 0) return Reply{plainReply(200, "arrived")};
        return Reply{plainReply(302, "", "Location: /hop/" + std::to_string(left - 1) + "\r\n")};
    });
    HttpClient client(marqo::getUserAgent(), quick());
    Response response = client.send(get(local("http", server.port(), "/hop/10")));
    EXPECT_EQ(response.getStatusCode(), 200);
    EXPECT_EQ(response.readText(), "arrived");
    // Needs eleven redirects, one more than the client follows.
    EXPECT_THROW(client.send(get(local("http", server.port(), "/hop/11"))), HttpOpenRequestException);
}

TEST_F(HttpClientTest, RedirectToAnotherSchemeIsRefused) {
    LoopbackServer server(
        [](const SeenRequest&) { return Reply{plainReply(301, "", "Location: file:///etc/passwd\r\n")}; });
    HttpClient client(marqo::getUserAgent(), quick());
    // A 301 as such is followed, as RedirectFromHttpToHttpsIsFollowed shows, so the exception
    // comes from the scheme of the target.
    EXPECT_THROW(client.send(get(local("http", server.port()))), HttpOpenRequestException);
}

class HttpClientTlsTest : public HttpClientTest {
  protected:
    void SetUp() override {
        HttpClientTest::SetUp();
        // The first call makes the certificates. A fatal failure during SetUp keeps the test body
        // from running.
        ASSERT_FALSE(testCertificates().caFile.empty());
    }
};

TEST_F(HttpClientTlsTest, CertificateOfAnUnknownAuthorityIsRefused) {
    LoopbackServer server([](const SeenRequest&) { return Reply{plainReply(200, "secret")}; },
                          testCertificates().certFile, testCertificates().keyFile);
    HttpClientOptions options = quick();
    // With 500 ms a slow handshake could raise the same exception and hide whether the certificate
    // was checked.
    options.exchangeTimeout = std::chrono::milliseconds(5000);
    HttpClient client(marqo::getUserAgent(), options);  // the system's CA store
    EXPECT_THROW(client.send(get(local("https", server.port()))), HttpOpenRequestException);
    // The server records a request after the handshake and a complete head, so an empty list shows
    // that the client stopped before sending one.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTlsTest, CertificateOfTheTestAuthorityIsAccepted) {
    LoopbackServer server([](const SeenRequest&) { return Reply{plainReply(200, "secret")}; },
                          testCertificates().certFile, testCertificates().keyFile);
    // The server is set up as in the test before; trust in the CA file makes the difference.
    HttpClient client(marqo::getUserAgent(), trustingTestCa());
    Response response = client.send(get(local("https", server.port(), "/update.json")));
    EXPECT_EQ(response.getStatusCode(), 200);
    EXPECT_EQ(response.readText(), "secret");
}

TEST_F(HttpClientTlsTest, CertificateForAnotherHostIsRefused) {
    LoopbackServer server([](const SeenRequest&) { return Reply{plainReply(200, "secret")}; },
                          testCertificates().certFile, testCertificates().keyFile);
    HttpClient client(marqo::getUserAgent(), trustingTestCa());
    // "localhost" is the same machine, but the certificate names only 127.0.0.1.
    const std::wstring url = L"https://localhost:" + std::to_wstring(server.port()) + L"/";
    // The CA is trusted here, which leaves the host name as the reason to refuse.
    EXPECT_THROW(client.send(get(url)), HttpOpenRequestException);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTlsTest, RedirectFromHttpsToHttpIsRefused) {
    // Declared before secure, whose handler asks for its port, and so destroyed after it.
    LoopbackServer plain([](const SeenRequest&) { return Reply{plainReply(200, "downgraded")}; });
    LoopbackServer secure(
        [&](const SeenRequest&) {
            return Reply{
                plainReply(302, "", "Location: http://127.0.0.1:" + std::to_string(plain.port()) + "/\r\n")};
        },
        testCertificates().certFile, testCertificates().keyFile);
    HttpClient client(marqo::getUserAgent(), trustingTestCa());
    EXPECT_THROW(client.send(get(local("https", secure.port()))), HttpOpenRequestException);
    // One request over TLS and none on the plain server: the redirect was received but not
    // followed.
    EXPECT_EQ(secure.requests().size(), 1u);
    EXPECT_TRUE(plain.requests().empty());
}

TEST_F(HttpClientTlsTest, RedirectFromHttpToHttpsIsFollowed) {
    // The reverse order of the test above: here the plain server's handler needs the port of the
    // secure one.
    LoopbackServer secure([](const SeenRequest&) { return Reply{plainReply(200, "upgraded")}; },
                          testCertificates().certFile, testCertificates().keyFile);
    LoopbackServer plain([&](const SeenRequest&) {
        return Reply{
            plainReply(301, "", "Location: https://127.0.0.1:" + std::to_string(secure.port()) + "/new\r\n")};
    });
    HttpClient client(marqo::getUserAgent(), trustingTestCa());
    Response response = client.send(get(local("http", plain.port(), "/old")));
    EXPECT_EQ(response.getStatusCode(), 200);
    EXPECT_EQ(response.readText(), "upgraded");
    ASSERT_EQ(secure.requests().size(), 1u);
    // The target comes from the Location header, not from the "/old" of the first request.
    EXPECT_EQ(secure.requests()[0].target, "/new");
}

}  // namespace
}  // namespace nimbhttp
