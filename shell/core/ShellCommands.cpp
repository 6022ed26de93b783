/*
 * Implements three commands that act on the program's windows: two pass straight on to the
 * application or the debug console, while the third loads a JSON description from the assets,
 * builds a dialog from it and shows it, turning standard exceptions on the way into a log line.
 */
#include "shell/core/ShellCommands.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "app/context/AppContext.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "foundation/json/Parser.h"
#include "shell/console/DebugConsole.h"
#include "shell/core/WinApplication.h"
#include "win32/dialogs/Dialog.h"

namespace marqo {

const std::string CmdFullScreen::NAME = "FullScreen";
const std::string CmdOpenConsole::NAME = "OpenConsole";
const std::string CmdTestUi::NAME = "TestUi";

MARQO_COMMAND_TEXTS(CmdFullScreen, "- Full screen / windowed toggle.")

void CmdFullScreen::execute(Application* app, const std::vector<std::string>&) const {
    if (app) app->toggleFullScreen();
}

void CmdFullScreen::run(Application* app) {
    runCommandLine(app, NAME);
}

MARQO_COMMAND_TEXTS(CmdOpenConsole, "- Opens console, showing logs, allows to launch commands manually.")

void CmdOpenConsole::execute(Application*, const std::vector<std::string>&) const {
    DebugConsole::open();
}

MARQO_COMMAND_TEXTS(CmdTestUi, "[dialog] - Shows dialog as defined in json file. For testing purposes only.")

bool CmdTestUi::isDialogName(const std::string& name) {
    // The cast matters because isalnum is undefined for negative values, which bytes of non-ASCII
    // UTF-8 text can be where char is signed. "about-2" passes; "../x" fails at its first dot.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
    });
}

void CmdTestUi::execute(Application* app, const std::vector<std::string>& words) const {
    // The dialog name is the second word, so a line without one ends here, with nothing logged.
    if (app == nullptr || words.size() < 2) return;
    try {
        // Thrown inside the try block so that a refused name is logged the same way as a missing
        // asset or a parse error.
        if (!isDialogName(words[1]))
            throw std::invalid_argument("not a dialog name (letters, digits, '_' and '-' only): " + words[1]);
        const std::string text =
            app->context->assets->open(wideFromUtf8("ui/" + words[1] + ".json"))->readAll();
        auto dialog = nimbui::Dialog::Create(nimbjson::Parser(text).parse(), nullptr, nullptr);
        // Reached only after parsing and creation succeed, so a bad description leaves the
        // previously held dialog in place.
        shown = dialog;
        // Stays empty when the application is not a WinApplication; the dialog is then shown
        // without an owner.
        std::shared_ptr<nimbwin::Window> owner;
        if (auto* windowed = dynamic_cast<WinApplication*>(app)) owner = windowed->getMainWindow().window;
        dialog->show(owner);
    } catch (const std::exception& e) {
        logError(std::string("TestUi failed: ") + e.what());
    }
}

}  // namespace marqo
