/*
 * Asks the configured server for a JSON document on a worker and hands the version and download
 * address of this platform's entry to the caller's callback. PerformChecking only queues the task;
 * check does the download, the parsing and the address test there. Versions are not compared here:
 * the callback gets the version as text, with showNoUpdateDlg passed through unchanged. A failed
 * check ends in the log and does not reach the callback.
 */
#include "shell/update/CheckForUpdate.h"

#include <cstdlib>
#include <stdexcept>

#include "app/context/AppContext.h"
#include "app/core/ApplicationGuard.h"
#include "foundation/base/Log.h"
#include "foundation/base/ProductStrings.h"
#include "foundation/base/TextConversion.h"
#include "foundation/json/Parser.h"

namespace marqo {

namespace {

// A download address the browser must not be sent to.
class NotHttpsAddress : public std::runtime_error {
  public:
    NotHttpsAddress() : std::runtime_error("the download address is not an https address") {}
};

bool isHttps(const std::string& url) {
    return url.rfind("https://", 0) == 0;
}

void check(const std::string& server, const std::shared_ptr<ApplicationGuard>& guard, bool showNoUpdateDlg,
           const CheckForUpdate::Result& result, nimbhttp::HttpClientOptions options) {
    // Replaces any abort handler the caller set. The options are this call's own copy, so the
    // caller's stay as they were.
    options.abort = [guard] { return guard->isClosed(); };
    try {
        nimbhttp::Url url(CheckForUpdate::updateUrl(server));
        nimbhttp::HttpClient client(getUserAgent(), options);
        nimbhttp::Response response = client.send(nimbhttp::Request{url, nimbhttp::Method::GET});
        const int status = response.getStatusCode();
        // Only 200 goes on to the parser; another success code such as 204 also ends the check
        // here.
        if (status != 200) {
            logInfo("Check for update: failed, error code " + std::to_string(status));
            return;
        }
        const std::string body = response.readText();
        nimbjson::json entry;
        {
            // Only this platform's entry is kept; the parsed document goes here.
            nimbjson::json document = nimbjson::Parser(body).parse();
            entry = document["update-v1"][getUpdatePlatformKey()];
        }
        const std::string version = entry["version"].asString();
        const std::string address = entry["url"].asString();
        // Must stay ahead of the callback, which would otherwise receive the refused address; the
        // throw lands in the handler below and is logged as a warning.
        if (!isHttps(address)) throw NotHttpsAddress();
        logInfo("Check for update: Version found: " + version);
        guard->run([&](Application&) { result(showNoUpdateDlg, version, address); });
    } catch (const std::exception& e) {
        if (guard->isClosed()) return;  // shut-down aborted the transfer
        logWarning(std::string("Failed checking for update: ") + e.what());
        logRawLine("");
    }
}

}  // namespace

std::wstring CheckForUpdate::updateUrl(const std::string& server) {
    return wideFromUtf8("https://" + server + "/update.json");
}

// True means only that a check was queued, not that it succeeded; false means no server is
// configured and the callback will not run.
bool CheckForUpdate::PerformChecking(const std::shared_ptr<AppContext>& context,
                                     const std::shared_ptr<ApplicationGuard>& guard, bool showNoUpdateDlg,
                                     Result result, nimbhttp::HttpClientOptions client) {
    const std::string server = context->config.getString("update/server", "");
    if (server.empty()) {
        logInfo("Check for update: no update server is configured");
        return false;
    }
#ifdef SV_TEST_SEAMS
    if (const char* caFile = std::getenv("STRUMVANE_TEST_CA_FILE"); caFile != nullptr && *caFile != '\0')
        client.caFile = caFile;
#endif
    // The task holds the guard, never the context: a worker must not end up with the context's
    // last reference and destroy the pool it runs on.
    context->scheduler.post(
        [server, guard, showNoUpdateDlg, result = std::move(result), client = std::move(client)] {
            check(server, guard, showNoUpdateDlg, result, client);
        },
        2);
    return true;
}

}  // namespace marqo
