#include "app/commands/DialogCommands.h"

#include "app/core/Application.h"

namespace marqo {

const std::string CmdExit::NAME = "Exit";
const std::string CmdAbout::NAME = "About";
const std::string CmdCheckUpdate::NAME = "CheckUpdate";
const std::string CmdOpenInBrowser::NAME = "OpenInBrowser";
const std::string CmdFFmpegSettings::NAME = "FFmpegSettings";

MARQO_COMMAND_TEXTS(CmdExit, "- Exits application.")
void CmdExit::execute(Application*, const std::vector<std::string>&) const {}

void CmdExit::run(Application* app) {
    if (app) app->context->commands->executeTokens({NAME, "Quit"});
}

MARQO_COMMAND_TEXTS(CmdAbout, "- Shows about dialog.")
void CmdAbout::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdCheckUpdate, "[showNoUpdateDlg] - Checks for update.")
void CmdCheckUpdate::execute(Application*, const std::vector<std::string>&) const {}

void CmdCheckUpdate::run(Application* app, bool showNoUpdateDlg) {
    if (app) app->context->commands->executeTokens({NAME, showNoUpdateDlg ? "showNoUpdateDlg" : ""});
}

MARQO_COMMAND_TEXTS(CmdOpenInBrowser, "[url] - Opens given url in default system browser.")
void CmdOpenInBrowser::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdFFmpegSettings, "- Shows FFMpeg settings dialog.")
void CmdFFmpegSettings::execute(Application*, const std::vector<std::string>&) const {}

void CmdFFmpegSettings::run(Application* app) {
    runCommandLine(app, NAME);
}

}  // namespace marqo
