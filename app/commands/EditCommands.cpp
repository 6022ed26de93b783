#include "app/commands/EditCommands.h"

namespace marqo {

const std::string CmdUndo::NAME = "Undo";
const std::string CmdRedo::NAME = "Redo";
const std::string CmdAddBackingTrack::NAME = "AddBackingTrack";
const std::string CmdAddCoverImage::NAME = "AddCoverImage";
const std::string CmdRemoveBackingTrack::NAME = "RemoveBackingTrack";
const std::string CmdRemoveCoverImage::NAME = "RemoveCoverImage";
const std::string CmdDocInfo::NAME = "DocInfo";

MARQO_COMMAND_TEXTS(CmdUndo, "- Reverts last change on the document.")
void CmdUndo::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdRedo, "- Executes again last undone action on the document.")
void CmdRedo::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdAddBackingTrack,
                    "- Opens File dialog, allows user to choose mp3 file for backing track. Adds backing "
                    "track to the current document.")
void CmdAddBackingTrack::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdAddCoverImage,
                    "- Opens file open dialog to choose album cover image for the document. Sets album cover "
                    "image for the current document.")
void CmdAddCoverImage::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdRemoveBackingTrack, "- Removes backing track from the current document.")
void CmdRemoveBackingTrack::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdRemoveCoverImage, "- Remove album cover image from current document.")
void CmdRemoveCoverImage::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdDocInfo, "- Edit document meta-data.")
void CmdDocInfo::execute(Application*, const std::vector<std::string>&) const {}

}  // namespace marqo
