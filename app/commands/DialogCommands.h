#pragma once
// The commands of the application's dialogs: exit, about, update check, web pages and the ffmpeg
// settings.
//
// Thread safety: commands are immutable; they run on the thread that executes their line,
// under the registry's mutex.

#include <string>
#include <vector>

#include "app/commands/CommandBases.h"

namespace marqo {

class CmdExit : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS

    // Executes the words "Exit" and "Quit".
    static void run(Application* app);
};

class CmdAbout : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdCheckUpdate : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS

    // Executes the words "CheckUpdate" and "showNoUpdateDlg" (or an empty word, a silent check).
    static void run(Application* app, bool showNoUpdateDlg);

    // The check's answer, on its worker: hands the upgrade dialog to the UI thread (queue 0,
    // priority 2, no wake-up) when the version is newer than ours and not the one the user
    // skipped, or whenever the user asked ("showNoUpdateDlg").
    void callback(Application* app, bool showNoUpdateDlg, const std::string& version,
                  const std::string& url) const;
    // Byte-wise: the common length compared as unsigned bytes, then the longer one is greater.
    static bool isNewerVersion(const std::string& version, const std::string& current);
};

class CmdOpenInBrowser : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdFFmpegSettings : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS

    // Executes the command's name as a line.
    static void run(Application* app);
};

}  // namespace marqo
