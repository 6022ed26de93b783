/*
 * Runs the update check against an HTTPS server on the loopback address and judges it by its log
 * lines, the requests the server saw and the calls of the result function. A threaded test starts
 * the server first, because the application's configuration needs its port, then the log capture,
 * then the check. It pumps the application's queues until a log line, a call or a request shows
 * how far the check has come. The last test covers the address and platform key without any
 * server.
 */
#include "shell/update/CheckForUpdate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "foundation/base/ProductStrings.h"
#include "tests/support/LogCapture.h"
#include "tests/support/app/TestApplication.h"
#include "tests/win32/http/LoopbackServer.h"

namespace marqo::testing {
namespace {

using nimbhttp::test::LoopbackServer;
using nimbhttp::test::plainReply;
using nimbhttp::test::Reply;
using nimbhttp::test::SeenRequest;
using nimbhttp::test::testCertificates;

// What the result function received, from the check's worker.
struct Received {
    // Guards the members below, which the result function writes while the test polls count() from
    // its own thread.
    std::mutex mutex;
    int calls = 0;
    bool flag = false;
    std::string version, url;
    CheckForUpdate::Result function() {
        // The function keeps a pointer to this object, which must therefore stay in place for as
        // long as the check may call it.
        return [this](bool showNoUpdateDlg, const std::string& v, const std::string& u) {
            std::lock_guard lock(mutex);
            ++calls;
            flag = showNoUpdateDlg;
            version = v;
            url = u;
        };
    }
    int count() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

class CheckForUpdateThreadTest : public ::testing::Test {
  protected:
    // A proxy set in the environment could draw the requests away from the loopback server.
    void SetUp() override { nimbhttp::test::unsetProxyVariables(); }

    // The test application with "update/server" naming the loopback server.
    static std::unique_ptr<TestApplication> appFor(const LoopbackServer& server) {
        TestApplication::Options options;
        options.userConfig =
            R"({"update": {"server": "127.0.0.1:)" + std::to_string(server.port()) + R"("}})";
        return std::make_unique<TestApplication>(options);
    }
    // The test authority, and a short exchange so that a stalled server ends the check soon.
    static nimbhttp::HttpClientOptions client() {
        nimbhttp::HttpClientOptions options;
        options.caFile = testCertificates().caFile;
        // Both limits together come to 3.5 seconds, well inside the 10 seconds RepliesTable waits
        // for the closing log line.
        options.connectTimeout = std::chrono::milliseconds(2000);
        options.exchangeTimeout = std::chrono::milliseconds(1500);
        return options;
    }
};

// Pumps the test thread's queues for a while (TestApplication::pumpUntil fails on timeout).
void pumpFor(TestApplication& app, std::chrono::milliseconds time) {
    // Serves the checks that something does not happen: there is no condition to wait for, so a
    // wrong call is given a fixed time to arrive.
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        app.pumpOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string reply(const std::string& body, int status = 200) {
    return plainReply(status, body, "Content-Type: application/json\r\n");
}

TEST_F(CheckForUpdateThreadTest, RepliesTable) {
    // The win64 entry carries another version and address, so a result of 5.1 shows that the
    // linux64 entry was chosen; the extra "other" key must do no harm.
    const std::string found =
        R"({"update-v1": {"win64": {"version": "9.9", "url": "https://w"},
                          "linux64": {"version": "5.1", "url": "https://example.org/get"}}, "other": 1})";
    struct Case {
        const char* name;
        Reply reply;
        const char* line;  // the line the check ends with
        bool called;
    };
    // Each failing case stops the check at a different point, from the status code to the scheme
    // of the download address. A version given as a number and a missing linux64 entry end in the
    // same InvalidType line. The oversized body is a single byte over the cap.
    const Case cases[] = {
        {"found", {reply(found)}, "Strumvane I: Check for update: Version found: 5.1", true},
        {"404", {reply("", 404)}, "Strumvane I: Check for update: failed, error code 404", false},
        {"not json", {reply("<html>")}, "Strumvane W: Failed checking for update: ", false},
        {"number version",
         {reply(R"({"update-v1": {"linux64": {"version": 5.1, "url": "https://example.org/get"}}})")},
         "Strumvane W: Failed checking for update: nimbjson::InvalidType",
         false},
        {"only win64",
         {reply(R"({"update-v1": {"win64": {"version": "5.1", "url": "https://example.org/get"}}})")},
         "Strumvane W: Failed checking for update: nimbjson::InvalidType",
         false},
        {"body over the cap",
         {reply(std::string(limits::kHttpMaxBodyBytes + 1, ' '))},
         "Strumvane W: Failed checking for update: Download error",
         false},
        {"stall", {"", true}, "Strumvane W: Failed checking for update: Opening Request error", false},
        {"address not https",
         {reply(R"({"update-v1": {"linux64": {"version": "5.1", "url": "http://example.org/get"}}})")},
         "Strumvane W: Failed checking for update: the download address is not an https address",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case keeps the request count below at one.
        LoopbackServer server([&](const SeenRequest&) { return c.reply; }, testCertificates().certFile,
                              testCertificates().keyFile);
        auto app = appFor(server);
        LogCapture log;
        Received received;
        // True says only that the check was started; how it ended is read from the log.
        ASSERT_TRUE(
            CheckForUpdate::PerformChecking(app->context, app->guard, true, received.function(), client()));
        ASSERT_TRUE(app->pumpUntil([&] { return log.contains(c.line); }, std::chrono::seconds(10)));
        // The log line may come before the result function has run, so a success needs a second
        // wait. For a failure the pumping gives an unwanted call time to show.
        if (c.called) {
            EXPECT_TRUE(app->pumpUntil([&] { return received.count() > 0; }));
        } else {
            pumpFor(*app, std::chrono::milliseconds(100));
        }
        EXPECT_EQ(received.count(), c.called ? 1 : 0);
        if (c.called) {
            EXPECT_TRUE(received.flag);
            EXPECT_EQ(received.version, "5.1");
            EXPECT_EQ(received.url, "https://example.org/get");
        }
        const auto requests = server.requests();
        // Exactly one request means no retry after a failure and no fetch of the download address
        // after a success. It also guards the index below.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].target, "/update.json");
        EXPECT_EQ(requests[0].userAgent, "Strumvane/5.0 Linux x64 (Linux)");
    }
}

TEST_F(CheckForUpdateThreadTest, NoServerConfiguredLogsAndAsksNobody) {
    TestApplication app;  // the shipped configuration leaves "update/server" empty
    LogCapture log;
    Received received;
    EXPECT_FALSE(
        CheckForUpdate::PerformChecking(app.context, app.guard, true, received.function(), client()));
    // Compared before any pumping, so the line must be written within the call itself, and it must
    // be the only one with this prefix.
    EXPECT_EQ(log.withPrefix("Strumvane I: "),
              std::vector<std::string>{"Strumvane I: Check for update: no update server is configured"});
    pumpFor(app, std::chrono::milliseconds(100));
    EXPECT_EQ(received.count(), 0);
}

TEST_F(CheckForUpdateThreadTest, UntrustedCertificateFails) {
    LoopbackServer server([](const SeenRequest&) { return Reply{reply("{}")}; }, testCertificates().certFile,
                          testCertificates().keyFile);
    auto app = appFor(server);
    LogCapture log;
    Received received;
    nimbhttp::HttpClientOptions systemStore = client();
    // Without the test authority's file nothing vouches for the server's certificate, so the check
    // must fail while opening the request and never get to the "{}" body.
    systemStore.caFile.clear();
    ASSERT_TRUE(
        CheckForUpdate::PerformChecking(app->context, app->guard, false, received.function(), systemStore));
    EXPECT_TRUE(app->pumpUntil(
        [&] { return log.contains("Strumvane W: Failed checking for update: Opening Request error"); }));
    EXPECT_EQ(received.count(), 0);
}

TEST_F(CheckForUpdateThreadTest, ExitDuringAStalledCheckEndsAtOnceAndCallsNothing) {
    LoopbackServer server(
        [](const SeenRequest&) {
            return Reply{"", true};
        },
        testCertificates().certFile, testCertificates().keyFile);
    auto app = appFor(server);
    LogCapture log;
    Received received;
    nimbhttp::HttpClientOptions slow = client();
    // With the 1500 ms of client() the stall could end by itself inside the five seconds allowed
    // below, and the test would pass without the shut-down interrupting anything.
    slow.exchangeTimeout = std::chrono::milliseconds(limits::kHttpExchangeTimeoutMs);  // the program's own
    ASSERT_TRUE(CheckForUpdate::PerformChecking(app->context, app->guard, true, received.function(), slow));
    // Once the server has seen the request, the check is surely in the middle of its exchange when
    // the application goes.
    ASSERT_TRUE(app->pumpUntil([&] { return !server.requests().empty(); }));

    // Shut-down: the guard closes, the context (and its pool) goes with the application.
    const auto start = std::chrono::steady_clock::now();
    app.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(received.count(), 0);
    // A check cut off by shut-down is no failure, so it must leave neither a warning nor an error.
    // The capture outlives the application and sees lines logged during its destruction too.
    EXPECT_EQ(log.countWithPrefix("Strumvane W: "), 0u);
    EXPECT_EQ(log.countWithPrefix("Strumvane E: "), 0u);
}

TEST(CheckForUpdateUrl, ServerSettingMakesTheAddress) {
    EXPECT_EQ(CheckForUpdate::updateUrl("updates.example.org"), L"https://updates.example.org/update.json");
    // A port in the setting is kept; only the scheme and the file name are added around it.
    EXPECT_EQ(CheckForUpdate::updateUrl("127.0.0.1:8443"), L"https://127.0.0.1:8443/update.json");
    // The replies in RepliesTable rely on this key: their usable entry stands under "linux64".
    EXPECT_EQ(getUpdatePlatformKey(), "linux64");
}

}  // namespace
}  // namespace marqo::testing
