#include "app/commands/ConfigCommands.h"

#include "app/core/Application.h"
#include "foundation/base/Log.h"

namespace marqo {

const std::string CmdReloadConfig::NAME = "ReloadConfig";
const std::string CmdLanguage::NAME = "Language";

MARQO_COMMAND_TEXTS(CmdReloadConfig, "- Reloads config.")
void CmdReloadConfig::execute(Application* app, const std::vector<std::string>&) const {
    // The asset defaults ("config", then the platform's folder) and the user file are read
    // again; nobody is told, readers see the new values on their next read.
    if (app) app->context->config.load();
}

MARQO_COMMAND_TEXTS(CmdLanguage, " [lang] - Get/Set the program language.")
void CmdLanguage::execute(Application* app, const std::vector<std::string>& words) const {
    if (!app) return;
    if (words.size() < 2) {
        logInfo("Current language: " + app->context->texts.getLanguage());
        return;
    }
    // The code is taken as given: texts it lacks come from its short code or the default.
    const std::string& code = words[1];
    app->context->texts.setLanguage(code);
    app->context->config.setString("language", code);
    app->onLanguageChange();
}

CommandState CmdLanguage::state(Application* app, const std::vector<std::string>& words) const {
    CommandState state;
    state.enabled = true;
    state.visible = true;
    state.value = 0;
    state.checked = app && words.size() >= 2 && words[1] == app->context->texts.getLanguage();
    return state;
}

}  // namespace marqo
