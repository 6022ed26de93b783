#include "app/commands/PlaybackCommands.h"

namespace marqo {

const std::string CmdPlayPause::NAME = "PlayPause";
const std::string CmdRestart::NAME = "Restart";
const std::string CmdStop::NAME = "Stop";
const std::string CmdRewindToBegin::NAME = "RewindToBegin";
const std::string CmdRepeatModeToggle::NAME = "RepeatModeToggle";
const std::string CmdRunUpToggle::NAME = "RunUpToggle";
const std::string CmdSpeed::NAME = "Speed";

MARQO_COMMAND_TEXTS(CmdPlayPause, "- Play / Pause toggle.", "Play", "Pause")
void CmdPlayPause::execute(Application*, const std::vector<std::string>&) const {}

void CmdPlayPause::run(Application* app) {
    runCommandLine(app, NAME);
}

MARQO_COMMAND_TEXTS(CmdRestart, "- Restarts playback.")
void CmdRestart::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdStop, "- Stops playback.")
void CmdStop::execute(Application*, const std::vector<std::string>&) const {}

void CmdStop::run(Application* app) {
    runCommandLine(app, NAME);
}

MARQO_COMMAND_TEXTS(CmdRewindToBegin,
                    "- Set Playback start position to the beginning and restarts playback if playing.")
void CmdRewindToBegin::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdRepeatModeToggle, "- Switch on/off repeat mode.")
void CmdRepeatModeToggle::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdRunUpToggle,
                    "- Toggles Run-up mode. If Run-up mode is on, playback starts x ms ealier, where x is "
                    "set in confing: playback/RunUpTimeMs")
void CmdRunUpToggle::execute(Application*, const std::vector<std::string>&) const {}

MARQO_COMMAND_TEXTS(CmdSpeed, "[ Up [value] | Down [value] | [value] ] - Changes playback speed.")
void CmdSpeed::execute(Application*, const std::vector<std::string>&) const {}

}  // namespace marqo
