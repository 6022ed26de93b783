#pragma once
// The command that moves the playback position or a playback marker, to a place or by an
// amount, in milliseconds or in measures.
//
// Thread safety: commands are immutable; they run on the thread that executes their line,
// under the registry's mutex. `apply` is also called directly by the views on the rendering
// thread (a drag of the tablature); it may start and pause the mixer there.

#include <string>
#include <vector>

#include "app/commands/CommandBases.h"

namespace marqo {

class CmdMove : public DocumentCommand {
    MARQO_COMMAND_MEMBERS

    static constexpr int kCurrent = 0;
    static constexpr int kStart = 1;
    static constexpr int kStop = 2;

    // Moves `target` (kCurrent, kStart or kStop) of the open document: by `amount` when
    // `relative`, else to `amount` (or, with `fromPlayback`, to the current position); in
    // measures (counted from 0) or milliseconds. A stopped or finished mixer is started and
    // paused first. Moving a marker switches its enabled flag on (for the stop marker: repeat).
    // Nothing without a document.
    static void apply(Application* app, bool relative, bool inMeasures, int target, bool fromPlayback,
                      int amount);
};

}  // namespace marqo
