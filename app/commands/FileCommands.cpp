#include "app/commands/FileCommands.h"

namespace marqo {

const std::string CmdOpen::NAME = "Open";
const std::string CmdOpenDocUuid::NAME = "OpenDocUuid";
const std::string CmdSave::NAME = "Save";
const std::string CmdSaveAs::NAME = "SaveAs";
const std::string CmdImportTab::NAME = "ImportTab";
const std::string CmdReimport::NAME = "Reimport";
const std::string CmdReimportFrom::NAME = "ReimportFrom";
const std::string CmdCloseDocument::NAME = "CloseDocument";
const std::string CmdAddLibrary::NAME = "AddLibrary";
const std::string CmdImportToLibrary::NAME = "ImportToLibrary";

MARQO_COMMAND_TEXTS(CmdOpen, "- Opens document file. Shows Open document dialog.")
void CmdOpen::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdOpenDocUuid, "[uuid] - Opens document file basing on its uuid.")
void CmdOpenDocUuid::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdSave, "- Saves the current documet.")
void CmdSave::execute(Application*, const std::vector<std::string>&) const {}

void CmdSave::run(Application* app) {
    runCommandLine(app, NAME);
}

MARQO_COMMAND_TEXTS(CmdSaveAs, "- Save a document under new file name.")
void CmdSaveAs::execute(Application*, const std::vector<std::string>&) const {}

void CmdSaveAs::run(Application* app) {
    runCommandLine(app, NAME);
}

MARQO_COMMAND_TEXTS(CmdImportTab,
                    "- Creates new document basing on TAB (*.gp?) file. Shows open file dialog.")
void CmdImportTab::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdReimport, "- Reimports *.gp? file applaying all the changes made in Strumvane.")
void CmdReimport::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(
    CmdReimportFrom,
    "- Reimports *.gp? file applaying all the changes made in Strumvane. Allows to choose file to reimport.")
void CmdReimportFrom::execute(Application*, const std::vector<std::string>&) const {}

void CmdReimportFrom::run(Application* app) {
    runCommandLine(app, NAME);
}

MARQO_COMMAND_TEXTS(CmdCloseDocument, "- Closes current documet. Can prompt for save if modified.")
void CmdCloseDocument::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdAddLibrary,
                    "- Allows selecting a library directory, that will be listed in Library View")
void CmdAddLibrary::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdImportToLibrary, "- Select file that will be copied to library")
void CmdImportToLibrary::execute(Application*, const std::vector<std::string>&) const {}

}  // namespace marqo
