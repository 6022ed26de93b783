#pragma once
// The document file commands: open, save, import, reimport, close and the library folder.
//
// Thread safety: commands are immutable; they run on the thread that executes their line,
// under the registry's mutex.

#include <string>
#include <vector>

#include "app/commands/CommandBases.h"

namespace marqo {

class CmdOpen : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdOpenDocUuid : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdSave : public DocumentCommand {
    MARQO_COMMAND_MEMBERS

    // Executes the command's name as a line.
    static void run(Application* app);
};

class CmdSaveAs : public DocumentCommand {
    MARQO_COMMAND_MEMBERS

    // Executes the command's name as a line.
    static void run(Application* app);
};

class CmdImportTab : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdReimport : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdReimportFrom : public DocumentCommand {
    MARQO_COMMAND_MEMBERS

    // Executes the command's name as a line.
    static void run(Application* app);
};

class CmdCloseDocument : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdAddLibrary : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdImportToLibrary : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS
};

}  // namespace marqo
