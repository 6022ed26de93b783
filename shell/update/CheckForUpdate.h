#pragma once
// Asks the update server whether a newer version exists: one HTTPS GET of "/update.json" on the
// server of the setting "update/server" (a host name, optionally ":port"), on a worker, and
// hands the version text and download address of this platform's entry
// ("update-v1" → "linux64" → "version", "url") to the result function. It decides nothing
// itself. After any failure the result function is not called; the log has one line.
//
// The check holds no application and no context: it reaches the application only through the
// application's guard, and calls the result function inside it. Closing the guard (shut-down)
// also aborts a transfer still running, so exit never waits for a stalled server.
//
// The download address is opened in the browser later, so an address that is not https fails
// the check.
//
// Thread safety: PerformChecking may be called from any thread (it reads the configuration
// under its own lock); the transfer and the result function run on one worker.

#include <functional>
#include <memory>
#include <string>

#include "win32/http/HttpClient.h"

namespace marqo {

struct AppContext;
class ApplicationGuard;

class CheckForUpdate {
  public:
    using Result =
        std::function<void(bool showNoUpdateDlg, const std::string& version, const std::string& url)>;

    // Starts the check on the worker pool (priority 2) and returns at once: true. With no
    // server configured it logs so, starts nothing and returns false (the caller may tell the
    // user). `client` are the HTTP client's settings (tests shorten the timeouts); in test
    // builds the environment variable STRUMVANE_TEST_CA_FILE names a CA bundle to trust instead
    // of the system's.
    static bool PerformChecking(const std::shared_ptr<AppContext>& context,
                                const std::shared_ptr<ApplicationGuard>& guard, bool showNoUpdateDlg,
                                Result result, nimbhttp::HttpClientOptions client = {});

    // The address asked for a server setting: "https://" + server + "/update.json".
    static std::wstring updateUrl(const std::string& server);
};

}  // namespace marqo
