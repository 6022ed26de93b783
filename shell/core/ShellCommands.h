#pragma once
// The commands of the windowed program, registered by WinApplication after the application's
// own: "FullScreen" (toggles full-screen mode), "OpenConsole" (the debug console) and
// "TestUi <name>" (shows the dialog described by "ui/<name>.json" as it stands, without the
// data and handlers of the dialog's own class).
//
// "TestUi" accepts only names of letters, digits, '_' and '-': the name becomes part of an asset
// path, and "../.." would reach any JSON file. Another name, a missing asset or a bad
// description logs "Strumvane E: TestUi failed: " with the reason.
//
// Thread safety: commands run on the UI thread (they touch windows), under the registry's mutex.

#include <memory>
#include <string>
#include <vector>

#include "app/commands/CommandBases.h"

namespace nimbui {
class Dialog;
}

namespace marqo {

class CmdFullScreen : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS

    // Executes the line "FullScreen" (the full-screen window's close request).
    static void run(Application* app);
};

class CmdOpenConsole : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdTestUi : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS

    // Whether `name` may name a dialog description: letters, digits, '_' and '-', not empty.
    static bool isDialogName(const std::string& name);

  private:
    // The last dialog shown, kept until the next "TestUi" replaces it.
    mutable std::shared_ptr<nimbui::Dialog> shown;
};

}  // namespace marqo
