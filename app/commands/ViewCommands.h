#pragma once
// The commands that show a screen or change what the tablature views show: the five screens,
// the 3D camera, the track, the sections, the lyric line and the debug overlay.
//
// Thread safety: commands are immutable; they run on the thread that executes their line,
// under the registry's mutex.

#include <string>
#include <vector>

#include "app/commands/CommandBases.h"

namespace marqo {

class CmdOverview : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
    CommandState state(Application* app, const std::vector<std::string>& words) const override;

    // Executes the command's name as a line.
    static void run(Application* app);
};

class CmdMarqo2d : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

class CmdMarqo25d : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

class CmdMarqo3d : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

class CmdLibrary : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS
    CommandState state(Application* app, const std::vector<std::string>& words) const override;

    // Executes the command's name as a line.
    static void run(Application* app);
};

class CmdCamPos : public Command {
    MARQO_COMMAND_MEMBERS
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

class CmdTrack : public Command {
    MARQO_COMMAND_MEMBERS
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

class CmdPrintSections : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdSetSection : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

class CmdToggleDebugHud : public ApplicationCommand {
    MARQO_COMMAND_MEMBERS
};

class CmdSelectLyricLine : public DocumentCommand {
    MARQO_COMMAND_MEMBERS
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

}  // namespace marqo
