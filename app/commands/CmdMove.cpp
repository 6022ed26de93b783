#include "app/commands/CmdMove.h"

namespace marqo {

const std::string CmdMove::NAME = "Move";

MARQO_COMMAND_TEXTS(
    CmdMove, " [current/start/stop] [by/to] [number/playback] [ms/measure] - Moves the playback position.")
void CmdMove::execute(Application*, const std::vector<std::string>&) const {}

}  // namespace marqo
