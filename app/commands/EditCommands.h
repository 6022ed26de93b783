#pragma once
// The commands that edit the open document: undo and redo, backing track, cover and song
// information.
//
// Thread safety: commands are immutable; they run on the thread that executes their line,
// under the registry's mutex.

#include <string>
#include <vector>

#include "app/commands/CommandBases.h"

namespace marqo {

class CmdUndo : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdRedo : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdAddBackingTrack : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdAddCoverImage : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdRemoveBackingTrack : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdRemoveCoverImage : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdDocInfo : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
};

}  // namespace marqo
