#pragma once
// Stand-in for the program state the HUD reads once per frame (speed, full screen, playing,
// current screen, run-up, repeat) until the application offers it.

#include "app/context/AppContext.h"
#include "hud/HudContext.h"

namespace marqo::context {

inline void readProgramState(AppContext& app, HudContext& context) {
    context.speedPercent = 100;
    context.fullScreen = false;
    context.playing = false;
    context.userActive = app.userActivity.isActive();
    context.view = 0;
    context.runUpModeEnabled = false;
    context.repeatModeEnabled = false;
}

}  // namespace marqo::context
