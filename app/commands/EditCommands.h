#pragma once
// The commands that edit the open document: undo and redo, backing track, cover and song
// information.
//
// Thread safety: commands are immutable; they run on the thread that executes their line,
// under the registry's mutex.

#include <string>
#include <vector>

#include "app/commands/CommandBases.h"
#include "document/model/DocInfo.h"

namespace marqo {

class Document;

class CmdUndo : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

class CmdRedo : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

class CmdAddBackingTrack : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdAddCoverImage : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdRemoveBackingTrack : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

class CmdRemoveCoverImage : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

class CmdDocInfo : public DocumentCommand {
    MARQO_COMMAND_MEMBERS

    // The dialog's OK: records `edited` as one undo step when `document` is still the open one
    // and the record differs from its current information.
    void callback(Application* app, const std::shared_ptr<Document>& document, const DocInfo& edited) const;
};

}  // namespace marqo
