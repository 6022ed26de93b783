#include "app/commands/ViewCommands.h"

#include <stdexcept>

#include "app/commands/PlaybackCommands.h"
#include "app/context/ViewNames.h"
#include "app/core/Application.h"
#include "app/core/DocumentWrapper.h"
#include "audio/PlaybackPosController.h"
#include "document/edit/DocumentEdits.h"
#include "document/model/Document.h"
#include "foundation/base/Log.h"

namespace marqo {

namespace {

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
void CmdOverview::execute(Application*, const std::vector<std::string>&) const {}

void CmdOverview::run(Application* app) {
    runCommandLine(app, NAME);
}

MARQO_COMMAND_TEXTS(CmdMarqo2d, "- Opens Marqo 2D view for the current document.")
void CmdMarqo2d::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdMarqo25d, "- Opens Marqo 2.5D view for the current document.")
void CmdMarqo25d::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdMarqo3d, "- Opens Marqo 3D view for the current document.")
void CmdMarqo3d::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdLibrary, "- Opens Library.")
void CmdLibrary::execute(Application*, const std::vector<std::string>&) const {}

void CmdLibrary::run(Application* app) {
    runCommandLine(app, NAME);
}

MARQO_COMMAND_TEXTS(CmdCamPos, "[fret] - Fix camera on given fret in Marqo3d view.")
void CmdCamPos::execute(Application*, const std::vector<std::string>&) const {}

CommandState CmdCamPos::state(Application*, const std::vector<std::string>&) const {
    return CommandState{};
}

MARQO_COMMAND_TEXTS(CmdTrack, "[ Up | Down | <track number> ] - Changes current track for Marqo View.")
void CmdTrack::execute(Application*, const std::vector<std::string>&) const {}

CommandState CmdTrack::state(Application*, const std::vector<std::string>&) const {
    return CommandState{};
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
