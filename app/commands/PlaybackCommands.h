#pragma once
// The playback commands: play and pause, restart, stop, rewind, the repeat and run-up switches
// and the speed.
//
// Thread safety: commands are immutable; they run on the thread that executes their line,
// under the registry's mutex.

#include <string>
#include <vector>

#include "app/commands/CommandBases.h"

namespace marqo {

class CmdPlayPause : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
    // `value` 1 while the mixer plays.
    CommandState state(Application* app, const std::vector<std::string>& words) const override;

    // Executes the command's name as a line.
    static void run(Application* app);
};

class CmdRestart : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdStop : public DocumentCommand {
    MARQO_COMMAND_MEMBERS

    // Executes the command's name as a line.
    static void run(Application* app);
};

class CmdRewindToBegin : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdRepeatModeToggle : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
    // With a document open: `checked` and `value` follow the mode.
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

class CmdRunUpToggle : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
    // With a document open: `checked` and `value` follow the mode.
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

class CmdSpeed : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS
};

}  // namespace marqo
