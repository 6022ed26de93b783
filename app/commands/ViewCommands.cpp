#include "app/commands/ViewCommands.h"

#include "app/context/ViewNames.h"

namespace marqo {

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
void CmdPrintSections::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(
    CmdSetSection,
    "[num] - Sets start and stop playback markers to given section. For num = 0 whole song is selected.")
void CmdSetSection::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdToggleDebugHud, "- Shows/hides debug Dud.", "DebugHud")
void CmdToggleDebugHud::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdSelectLyricLine, "[number] - Select lyric line to use.")
void CmdSelectLyricLine::execute(Application*, const std::vector<std::string>&) const {}

}  // namespace marqo
