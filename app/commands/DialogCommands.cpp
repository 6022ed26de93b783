/*
 * Ends the program, opens its dialogs and web pages and checks for a newer version, leaving the
 * visible work to Application. The update check is the one path with several steps: execute starts
 * it, the answer reaches callback, and callback queues the upgrade dialog. Both later steps go
 * through the application's guard and carry their data by value, since the call that created them
 * may have ended by then.
 */
#include "app/commands/DialogCommands.h"

#include <algorithm>

#include "app/commands/PlaybackCommands.h"
#include "app/core/Application.h"
#include "foundation/base/Log.h"
#include "foundation/base/ProductStrings.h"

namespace marqo {

const std::string CmdExit::NAME = "Exit";
const std::string CmdAbout::NAME = "About";
const std::string CmdCheckUpdate::NAME = "CheckUpdate";
const std::string CmdOpenInBrowser::NAME = "OpenInBrowser";
const std::string CmdFFmpegSettings::NAME = "FFmpegSettings";

MARQO_COMMAND_TEXTS(CmdExit, "- Exits application.")
void CmdExit::execute(Application* app, const std::vector<std::string>&) const {
    if (!app) return;
    CmdStop::run(app);
    // Cancelled at the unsaved-changes prompt, the program goes on (playback stopped).
    app->runAfterDocClosed([app] { app->quit(); });
}

void CmdExit::run(Application* app) {
    // execute reads none of its words, so the second word has no effect on the exit itself.
    if (app) app->context->commands->executeTokens({NAME, "Quit"});
}

MARQO_COMMAND_TEXTS(CmdAbout, "- Shows about dialog.")
void CmdAbout::execute(Application* app, const std::vector<std::string>&) const {
    if (app) app->showAbout();
}

MARQO_COMMAND_TEXTS(CmdCheckUpdate, "[showNoUpdateDlg] - Checks for update.")
void CmdCheckUpdate::execute(Application* app, const std::vector<std::string>& words) const {
    if (!app) return;
    // Any word counts, the command word too; compared exactly.
    const bool showNoUpdateDlg = std::find(words.begin(), words.end(), "showNoUpdateDlg") != words.end();
    // Without a checker the command ends with a log line, even when the user asked for an answer.
    if (!app->startUpdateCheck) {
        logWarning("No update check is available.");
        return;
    }
    // The answer comes on a worker and may come after the application is gone.
    app->startUpdateCheck(showNoUpdateDlg, [this, guard = app->guard](bool flag, const std::string& version,
                                                                      const std::string& url) {
        guard->run([&](Application& application) { callback(&application, flag, version, url); });
    });
}

void CmdCheckUpdate::callback(Application* app, bool showNoUpdateDlg, const std::string& version,
                              const std::string& url) const {
    // Two reasons lead to the dialog. If the answer names a newer version that equals the skipped
    // one, a silent check ends here, but a check with showNoUpdateDlg still shows it, with newer
    // true.
    if (!app) return;
    const bool newer = isNewerVersion(version, getVersionString());
    const std::string skipped = app->context->config.getString("skipUpgradeVersion", "");
    if (!((newer && version != skipped) || showNoUpdateDlg)) return;
    // No wake-up: the UI thread's pump timer shows it.
    app->context->scheduler.postTo(
        0,
        [guard = app->guard, newer, version, url] {
            guard->run([&](Application& application) { application.showUpgradeDialog(newer, version, url); });
        },
        2);
}

// "2.1" is newer than "2.0", and "2.0.1" is newer than "2.0" because it is longer; equal texts
// give 0 and so false.
bool CmdCheckUpdate::isNewerVersion(const std::string& version, const std::string& current) {
    // std::string compares its bytes as unsigned char, then by length.
    return version.compare(current) > 0;
}

void CmdCheckUpdate::run(Application* app, bool showNoUpdateDlg) {
    // The empty word of a silent check matches nothing in execute's search, so the flag stays
    // false there.
    if (app) app->context->commands->executeTokens({NAME, showNoUpdateDlg ? "showNoUpdateDlg" : ""});
}

MARQO_COMMAND_TEXTS(CmdOpenInBrowser, "[url] - Opens given url in default system browser.")
void CmdOpenInBrowser::execute(Application* app, const std::vector<std::string>& words) const {
    if (!app) return;
    // The word is passed on as typed; openUrl opens only web addresses.
    const std::string url = words.size() < 2 ? std::string(kHomePageUrl) : words[1];
    // Both sources can be empty, the built-in address and a typed word, so the test follows the
    // choice between them.
    if (url.empty()) {
        logWarning("There is no home page to open.");
        return;
    }
    app->openUrl(url);
}

MARQO_COMMAND_TEXTS(CmdFFmpegSettings, "- Shows FFMpeg settings dialog.")
void CmdFFmpegSettings::execute(Application* app, const std::vector<std::string>&) const {
    if (app) app->showFFmpegSettings();
}

void CmdFFmpegSettings::run(Application* app) {
    runCommandLine(app, NAME);
}

}  // namespace marqo
