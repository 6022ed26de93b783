#include "app/commands/ViewCommands.h"

#include <optional>
#include <stdexcept>

#include "app/commands/CommandNumber.h"
#include "app/commands/PlaybackCommands.h"
#include "app/context/ViewNames.h"
#include "app/core/Application.h"
#include "app/core/DocumentWrapper.h"
#include "audio/PlaybackPosController.h"
#include "document/edit/DocumentEdits.h"
#include "document/model/Document.h"
#include "foundation/base/Log.h"
#include "library/LibraryView.h"
#include "views/Marqo3dView.h"
#include "views/MarqoView.h"

namespace marqo {

namespace {

// The current view when it is one of the tablature views.
std::shared_ptr<MarqoView> currentMarqoView(Application* app) {
    return app ? std::dynamic_pointer_cast<MarqoView>(app->getCurrentView()) : nullptr;
}

// The track a "Track" word asks for from the track `current`: "Up" or "-" the one before,
// "Down" or "+" the one after (compared exactly), a word beginning with a digit the number it
// begins with (read as a stream reads an int); nothing for any other word and for a number past
// the int range. Not clamped.
std::optional<int64_t> trackTarget(const std::string& word, int32_t current) {
    if (word == "Up" || word == "-") return int64_t{current} - 1;
    if (word == "Down" || word == "+") return int64_t{current} + 1;
    if (word.empty() || word[0] < '0' || word[0] > '9') return std::nullopt;
    return readStreamInt(word);
}

// Stores `name` as the document's "view" and shows the view of slot `slot`; false without a
// document. A slot without a view (its making failed) leaves the current view as it is.
bool showDocumentView(Application* app, const std::string& name, int slot) {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return false;
    app->context->config.setDocumentString(wrapper->document->getUuid(), "view", name);
    if (const std::shared_ptr<ViewGL> view = wrapper->views[static_cast<size_t>(slot)])
        app->setCurrentView(view);
    return true;
}

// The DocumentCommand state, checked while the current view is the very view of the open
// document's slot `slot`.
CommandState documentViewState(Application* app, const std::vector<std::string>& words,
                               const DocumentCommand& command, int slot) {
    CommandState state = command.DocumentCommand::state(app, words);
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return state;
    const std::shared_ptr<ViewGL> view = wrapper->views[static_cast<size_t>(slot)];
    state.checked = view && app->getCurrentView() == view;
    state.value = state.checked ? 1 : 0;
    return state;
}

// The section number of a "SetSection" line: 0 without one, else the word as std::stoi reads
// it (a word without a leading number, or out of the int range, throws).
int sectionNumber(const std::vector<std::string>& words) {
    return words.size() >= 2 ? std::stoi(words[1]) : 0;
}

}  // namespace

const std::string CmdOverview::NAME = ViewNames::OVERVIEW;
const std::string CmdMarqo2d::NAME = ViewNames::MARQO2D;
const std::string CmdMarqo25d::NAME = ViewNames::MARQO25D;
const std::string CmdMarqo3d::NAME = ViewNames::MARQO3D;
const std::string CmdLibrary::NAME = ViewNames::LIBRARY;
const std::string CmdCamPos::NAME = "CamPos";
const std::string CmdTrack::NAME = "Track";
const std::string CmdPrintSections::NAME = "PrintSections";
const std::string CmdSetSection::NAME = "SetSection";
const std::string CmdToggleDebugHud::NAME = "ToggleDebugHud";
const std::string CmdSelectLyricLine::NAME = "SelectLyricLine";

MARQO_COMMAND_TEXTS(CmdOverview, "- Opens Overview view for the current document.")
void CmdOverview::execute(Application* app, const std::vector<std::string>&) const {
    if (showDocumentView(app, NAME, DocumentWrapper::kOverview)) app->invalidateCurrentView();
}

CommandState CmdOverview::state(Application* app, const std::vector<std::string>& words) const {
    return documentViewState(app, words, *this, DocumentWrapper::kOverview);
}

void CmdOverview::run(Application* app) {
    runCommandLine(app, NAME);
}

MARQO_COMMAND_TEXTS(CmdMarqo2d, "- Opens Marqo 2D view for the current document.")
void CmdMarqo2d::execute(Application* app, const std::vector<std::string>&) const {
    showDocumentView(app, NAME, DocumentWrapper::kMarqo2dView);
}

CommandState CmdMarqo2d::state(Application* app, const std::vector<std::string>& words) const {
    return documentViewState(app, words, *this, DocumentWrapper::kMarqo2dView);
}

MARQO_COMMAND_TEXTS(CmdMarqo25d, "- Opens Marqo 2.5D view for the current document.")
void CmdMarqo25d::execute(Application* app, const std::vector<std::string>&) const {
    showDocumentView(app, NAME, DocumentWrapper::kMarqo25dView);
}

CommandState CmdMarqo25d::state(Application* app, const std::vector<std::string>& words) const {
    return documentViewState(app, words, *this, DocumentWrapper::kMarqo25dView);
}

MARQO_COMMAND_TEXTS(CmdMarqo3d, "- Opens Marqo 3D view for the current document.")
void CmdMarqo3d::execute(Application* app, const std::vector<std::string>&) const {
    showDocumentView(app, NAME, DocumentWrapper::kMarqo3dView);
}

CommandState CmdMarqo3d::state(Application* app, const std::vector<std::string>& words) const {
    return documentViewState(app, words, *this, DocumentWrapper::kMarqo3dView);
}

MARQO_COMMAND_TEXTS(CmdLibrary, "- Opens Library.")
void CmdLibrary::execute(Application* app, const std::vector<std::string>&) const {
    if (!app) return;
    // The document stays open and keeps its stored view; only playback ends.
    CmdStop::run(app);
    app->setCurrentView(app->getLibraryView());
}

CommandState CmdLibrary::state(Application* app, const std::vector<std::string>& words) const {
    CommandState state = ApplicationCommand::state(app, words);
    if (!app) return state;
    const std::shared_ptr<ViewGL> current = app->getCurrentView();
    state.checked = current && current->viewType == ViewGL::kLibrary;
    state.value = state.checked ? 1 : 0;
    return state;
}

void CmdLibrary::run(Application* app) {
    runCommandLine(app, NAME);
}

MARQO_COMMAND_TEXTS(CmdCamPos, "[fret] - Fix camera on given fret in Marqo3d view.")
void CmdCamPos::execute(Application* app, const std::vector<std::string>& words) const {
    const std::shared_ptr<Marqo3dView> view =
        app ? std::dynamic_pointer_cast<Marqo3dView>(app->getCurrentView()) : nullptr;
    if (!view || words.size() != 2) return;
    // Read as a stream reads an int: a word that does not begin with a number is 0, which lets
    // the camera follow the notes again; a number beyond the int range is refused.
    const std::optional<int> fret = readStreamInt(words[1]);
    if (!fret) {
        logError("Invalid argument: " + words[1]);
        return;
    }
    // The view posts the change to the rendering thread.
    view->fixCameraOnFret(*fret);
}

CommandState CmdCamPos::state(Application* app, const std::vector<std::string>&) const {
    CommandState state;
    state.enabled = app && std::dynamic_pointer_cast<Marqo3dView>(app->getCurrentView()) != nullptr;
    return state;
}

MARQO_COMMAND_TEXTS(CmdTrack, "[ Up | Down | <track number> ] - Changes current track for Marqo View.")
void CmdTrack::execute(Application* app, const std::vector<std::string>& words) const {
    const std::shared_ptr<MarqoView> view = currentMarqoView(app);
    if (!view) return;
    if (words.size() != 2) {
        logError("invalid number of parameters for command " + words[0]);
        return;
    }
    const int32_t current = view->selectedTrack->trackIndex.load();
    const std::optional<int64_t> target = trackTarget(words[1], current);
    if (!target) {
        logError("Invalid argument: " + words[1]);
        return;
    }
    const auto count = static_cast<int64_t>(view->document->tracks.size());
    // A song without tracks has no track to choose (the clamp would give -1).
    if (count == 0) return;
    const int64_t track = *target > count - 1 ? count - 1 : *target < 0 ? 0 : *target;
    view->selectedTrack->setTrack(static_cast<int32_t>(track));
}

CommandState CmdTrack::state(Application* app, const std::vector<std::string>& words) const {
    CommandState state;
    const std::shared_ptr<MarqoView> view = currentMarqoView(app);
    if (!view) {
        state.enabled = false;
        state.visible = false;
        return state;
    }
    if (words.size() != 2) return state;
    const int32_t current = view->document->indexOfTrack(view->getSelectedTrack());
    const std::optional<int64_t> target = trackTarget(words[1], current);
    if (!target) return state;
    state.visible = true;
    state.enabled = *target >= 0 && *target < static_cast<int64_t>(view->document->tracks.size());
    return state;
}

MARQO_COMMAND_TEXTS(CmdPrintSections, "- Prints section present in the document.")
void CmdPrintSections::execute(Application* app, const std::vector<std::string>&) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return;
    uint64_t number = 1;
    for (const std::shared_ptr<Section>& section : wrapper->document->sections) {
        logInfo(std::to_string(number++) + ": " + section->name + " (" +
                std::to_string(section->firstMeasure) + "-" + std::to_string(section->lastMeasure) + ")");
    }
}

MARQO_COMMAND_TEXTS(
    CmdSetSection,
    "[num] - Sets start and stop playback markers to given section. For num = 0 whole song is selected.")
void CmdSetSection::execute(Application* app, const std::vector<std::string>& words) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return;
    const int number = sectionNumber(words);
    CmdStop::run(app);
    const Document& document = *wrapper->document;
    if (number == 0) {
        // The whole song: back to the start, no loop; the stop marker stays where it was.
        wrapper->startMarker->update(0, 100, false);
        if (wrapper->stopMarker->enabled) wrapper->stopMarker->enabled = false;
        wrapper->playbackPos->update(0, 100, false);
        return;
    }
    if (number < 0 || static_cast<size_t>(number) > document.sections.size()) return;
    const Section& section = *document.sections[number - 1];
    // at(): a section reaching past the measures fails the command before anything moves.
    const int64_t beginMs = document.measureHeaders.at(section.firstMeasure)->getBeginMs();
    const int64_t endMs = document.measureHeaders.at(section.lastMeasure)->getEndMs();
    wrapper->startMarker->update(beginMs, 100, false);
    wrapper->stopMarker->update(endMs, 100, false);
    if (!wrapper->stopMarker->enabled) wrapper->stopMarker->enabled = true;
    wrapper->playbackPos->update(wrapper->startMarker->position(), 100, false);
}

CommandState CmdSetSection::state(Application* app, const std::vector<std::string>& words) const {
    CommandState state = DocumentCommand::state(app, words);
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) {
        state.enabled = false;
        state.visible = false;
        return state;
    }
    const int number = sectionNumber(words);
    Document& document = *wrapper->document;
    if (number < 0 || static_cast<size_t>(number) > document.sections.size()) {
        state.enabled = false;
        state.visible = false;
        return state;
    }
    const int64_t start = wrapper->startMarker->position();
    const int64_t stop = wrapper->stopMarker->position();
    if (number == 0) {
        state.checked = start == 0 && (stop == document.getDurationMs() || !wrapper->stopMarker->enabled);
        return state;
    }
    const Section& section = *document.sections[number - 1];
    state.checked = start == document.measureHeaders.at(section.firstMeasure)->getBeginMs() &&
                    stop == document.measureHeaders.at(section.lastMeasure)->getEndMs();
    state.caption = section.name;
    return state;
}

MARQO_COMMAND_TEXTS(CmdToggleDebugHud, "- Shows/hides debug Dud.", "DebugHud")
void CmdToggleDebugHud::execute(Application* app, const std::vector<std::string>&) const {
    if (app) app->toggleDebugHud();
}

MARQO_COMMAND_TEXTS(CmdSelectLyricLine, "[number] - Select lyric line to use.")
void CmdSelectLyricLine::execute(Application* app, const std::vector<std::string>& words) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return;
    if (words.size() != 2) throw std::invalid_argument("Parameter required");
    const int number = std::stoi(words[1]);
    // One undo step; the index is not checked against the lyrics (a document without lyrics
    // throws and records nothing).
    SelectLyricLine::set(wrapper->undoRedo, wrapper->document, static_cast<uint64_t>(int64_t{number} - 1));
    app->invalidateCurrentView();
}

CommandState CmdSelectLyricLine::state(Application* app, const std::vector<std::string>& words) const {
    CommandState state = DocumentCommand::state(app, words);
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper || words.size() != 2) return state;
    const auto index = static_cast<uint64_t>(int64_t{std::stoi(words[1])} - 1);
    state.enabled = wrapper->document->hasLyricLine(index);
    state.checked = index == wrapper->document->getSelectedLyricLine();
    return state;
}

}  // namespace marqo
