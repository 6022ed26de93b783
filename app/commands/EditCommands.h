#pragma once
// The commands that edit the open document: undo and redo, backing track, cover and song
// information.
//
// Thread safety: commands are immutable; they run on the thread that executes their line,
// under the registry's mutex.

#include <filesystem>
#include <memory>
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

    // On the UI thread (at once when called there, else queued): loads `path` and sets it as the
    // backing track of `document`, with the cover of its MP3 tag when the document has none, as
    // one undo step. Nothing changes when `document` is no longer the open one (a warning line)
    // or the file cannot be read (an error box naming it).
    static void execute_internal(Application* app, const std::filesystem::path& path,
                                 const std::shared_ptr<Document>& document);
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
