#pragma once
// Stand-ins for the context operations the screens use (material lookup, node removal on the
// rendering thread, posting to the UI thread) until the application context offers them.

#include <functional>
#include <memory>
#include <string>

#include "app/context/AppContext.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "hud/HudContext.h"

namespace marqo::context {

inline std::shared_ptr<brisel::Material> getMaterial(AppContext& context, const std::string& name) {
    return brisel::Material::get(context.assets, "materials.mdb", name, 0);
}

inline void removeNode(AppContext& context, const std::shared_ptr<brisel::Node>& node) {
    if (!node) return;
    context.scheduler.runOrPost(1, [node] { node->removeFromParent(); });
}

inline void postToUiThread(AppContext& context, std::function<void()> task) {
    context.scheduler.postTo(0, std::move(task), 0);
}

inline void touchUserActivity(AppContext&) {}

inline void notifyCommandsListener(AppContext&) {}

inline void executeCommand(AppContext&, const std::string&) {}

inline void readProgramState(AppContext&, HudContext& context) {
    context.speedPercent = 100;
    context.fullScreen = false;
    context.playing = false;
    context.userActive = true;
    context.view = 0;
    context.runUpModeEnabled = false;
    context.repeatModeEnabled = false;
}

}  // namespace marqo::context
