#include "app/commands/ConfigCommands.h"

namespace marqo {

const std::string CmdReloadConfig::NAME = "ReloadConfig";
const std::string CmdLanguage::NAME = "Language";

MARQO_COMMAND_TEXTS(CmdReloadConfig, "- Reloads config.")
void CmdReloadConfig::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdLanguage, " [lang] - Get/Set the program language.")
void CmdLanguage::execute(Application*, const std::vector<std::string>&) const {}

}  // namespace marqo
