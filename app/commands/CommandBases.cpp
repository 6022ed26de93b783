/*
 * Supplies the two default command states, one fixed and one that follows the open document, and
 * the small helpers that the command files share.
 */
#include "app/commands/CommandBases.h"

#include "app/context/NoDocumentException.h"
#include "app/core/Application.h"
#include "foundation/base/TextConversion.h"

namespace marqo {

CommandState ApplicationCommand::state(Application*, const std::vector<std::string>&) const {
    CommandState state;
    state.enabled = true;
    return state;
}

CommandState DocumentCommand::state(Application* app, const std::vector<std::string>&) const {
    CommandState state;
    state.enabled = app && app->hasDocument();
    return state;
}

void runCommandLine(Application* app, const std::string& line) {
    if (app) app->executeCommand(line);
}

// Only the no-document exception becomes an empty pointer; any other exception passes on to the
// caller.
std::shared_ptr<DocumentWrapper> currentDocumentOrNull(Application* app) {
    if (!app) return nullptr;
    try {
        return app->getDocument();
    } catch (const NoDocumentException&) {
        return nullptr;
    }
}

// "/music/song.mp3" gives "/music", while "/song.mp3" keeps "/" because the loop stops at one
// character.
std::string folderText(const std::filesystem::path& file) {
    std::string folder = fromU8String(file.parent_path().u8string());
    // The root keeps its one separator.
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace marqo
