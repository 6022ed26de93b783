#pragma once
// The command that moves the playback position or a playback marker.
//
// Thread safety: commands are immutable; they run on the thread that executes their line,
// under the registry's mutex.

#include <string>
#include <vector>

#include "app/commands/CommandBases.h"

namespace marqo {

class CmdMove : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
};

}  // namespace marqo
