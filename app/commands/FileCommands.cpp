#include "app/commands/FileCommands.h"

#include <exception>
#include <filesystem>

#include "app/core/Application.h"
#include "app/core/DocumentWrapper.h"
#include "document/model/Document.h"
#include "document/storage/DocumentWriter.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"

namespace marqo {

namespace {

// Writes the document to `path` on the calling thread. A failure shows an error box and leaves
// the document modified (the writer changes nothing then); false.
bool saveOrReport(Application* app, Document& document, const std::filesystem::path& path) {
    try {
        return saveDocument(document, app->context->config, path);
    } catch (const std::exception& e) {
        logError(std::string("Saving the document failed: ") + e.what());
        app->showErrorMessage(wideFromUtf8(e.what()), L"Error saving document.");
        return false;
    }
}

// The file name SaveAs proposes: the document's own path, else "<artist>-<title>" (or the title
// alone), else the name of the tablature file it was imported from. A "/" of the title or
// artist becomes "-": here it would name a folder.
std::wstring proposedName(const Document& document, const DocInfo& info) {
    if (!document.path.empty()) return wideFromUtf8(fromU8String(document.path.u8string()));
    if (!info.title.empty()) {
        std::string name = info.artist.empty() ? info.title : info.artist + "-" + info.title;
        for (char& c : name)
            if (c == '/') c = '-';
        return wideFromUtf8(name);
    }
    return wideFromUtf8(fromU8String(document.importPath.stem().u8string()));
}

}  // namespace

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
void CmdOpen::execute(Application* app, const std::vector<std::string>&) const {
    if (!app) return;
    app->runAfterDocSaved([app] {
        const Application::FilePath file = app->askDocumentFile();
        if (!file) return;
        // The prompt was just offered: the close does not offer it again.
        app->closeDocument([app, path = *file] {
            app->openDocument(path);
            // Remembered once the open started, whether or not the load succeeds.
            app->context->config.setText("folders/doc", folderText(path));
        });
    });
}

MARQO_COMMAND_TEXTS(CmdOpenDocUuid, "[uuid] - Opens document file basing on its uuid.")
void CmdOpenDocUuid::execute(Application* app, const std::vector<std::string>& words) const {
    if (!app) return;
    if (words.size() != 2) {
        logError("invalid number of parameters for command " + words[0]);
        return;
    }
    app->openDocumentByUuid(words[1]);
}

MARQO_COMMAND_TEXTS(CmdSave, "- Saves the current documet.")
void CmdSave::execute(Application* app, const std::vector<std::string>&) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return;
    // The command keeps the document while it writes it.
    const std::shared_ptr<Document> document = wrapper->document;
    if (document->path.empty()) {
        CmdSaveAs::run(app);
        return;
    }
    saveOrReport(app, *document, document->path);
}

void CmdSave::run(Application* app) {
    runCommandLine(app, NAME);
}

MARQO_COMMAND_TEXTS(CmdSaveAs, "- Save a document under new file name.")
void CmdSaveAs::execute(Application* app, const std::vector<std::string>&) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return;
    const std::shared_ptr<Document> document = wrapper->document;
    const Application::FilePath file = app->askSaveAsFile(proposedName(*document, document->getDocInfo()));
    if (!file) return;
    // A saved document becomes a new one under its new file; the old file keeps the old uuid.
    const bool wasSaved = !document->path.empty();
    const std::string previousUuid = document->getUuid();
    if (wasSaved) document->generateNewUuid();
    if (!saveOrReport(app, *document, *file)) {
        // Nothing is stored under the new uuid: the document goes on as it was.
        if (wasSaved) document->setUuid(previousUuid);
        return;
    }
    app->context->config.setText("folders/doc", folderText(*file));
}

void CmdSaveAs::run(Application* app) {
    runCommandLine(app, NAME);
}

MARQO_COMMAND_TEXTS(CmdImportTab,
                    "- Creates new document basing on TAB (*.gp?) file. Shows open file dialog.")
void CmdImportTab::execute(Application* app, const std::vector<std::string>&) const {
    if (!app) return;
    app->runAfterDocSaved([app] {
        const Application::FilePath file = app->askTabFile();
        if (!file) return;
        app->closeDocument([app, path = *file] { app->openDocumentFromTab(path); });
    });
}

MARQO_COMMAND_TEXTS(CmdReimport, "- Reimports *.gp? file applaying all the changes made in Strumvane.")
void CmdReimport::execute(Application* app, const std::vector<std::string>&) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return;
    std::filesystem::path source;
    try {
        // No stored source (or no text) throws: the user is asked for the file instead.
        const nimbjson::json stored =
            app->context->config.getDocumentValue(wrapper->document->getUuid(), "reimport");
        source = std::filesystem::path(toU8String(stored.asString()));
    } catch (const std::exception&) {
        CmdReimportFrom::run(app);
        return;
    }
    app->reimport(source);
}

MARQO_COMMAND_TEXTS(
    CmdReimportFrom,
    "- Reimports *.gp? file applaying all the changes made in Strumvane. Allows to choose file to reimport.")
void CmdReimportFrom::execute(Application* app, const std::vector<std::string>&) const {
    if (!currentDocumentOrNull(app)) return;
    const Application::FilePath file = app->askTabFile();
    if (file) app->reimport(*file);
}

void CmdReimportFrom::run(Application* app) {
    runCommandLine(app, NAME);
}

MARQO_COMMAND_TEXTS(CmdCloseDocument, "- Closes current documet. Can prompt for save if modified.")
void CmdCloseDocument::execute(Application* app, const std::vector<std::string>&) const {
    if (currentDocumentOrNull(app)) app->runAfterDocClosed({});
}

MARQO_COMMAND_TEXTS(CmdAddLibrary,
                    "- Allows selecting a library directory, that will be listed in Library View")
void CmdAddLibrary::execute(Application* app, const std::vector<std::string>&) const {
    if (app) app->chooseLibraryFolder();
}

MARQO_COMMAND_TEXTS(CmdImportToLibrary, "- Select file that will be copied to library")
void CmdImportToLibrary::execute(Application* app, const std::vector<std::string>&) const {
    if (app) app->importToLibrary();
}

}  // namespace marqo
