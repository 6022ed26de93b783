#pragma once
// The commands of the interface language and the configuration.
//
// Thread safety: commands are immutable; they run on the thread that executes their line,
// under the registry's mutex.

#include <string>
#include <vector>

#include "app/commands/CommandBases.h"

namespace marqo {

class CmdReloadConfig : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdLanguage : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

}  // namespace marqo
