#pragma once
// The shared services of the running program, built once by the application and handed (as a
// std::shared_ptr) to every screen, view, dialog and long task: the configuration, the
// localised texts, the task scheduler with the worker pool and the numbered thread queues (0 is
// the UI thread, 1 the rendering thread), the frame requests of the rendering thread, the asset
// manager, the command registry, the user-activity timer and the progress of the running document
// load. Members are built in
// declaration order and destroyed in reverse; destroying the scheduler stops and joins its
// workers.
//
// Thread safety: the members carry their own locks (Config, Scheduler, CommandsExecutor,
// InProgressState) or are read-only after construction (Texts apart from its language, the
// asset manager); the user-activity timer belongs to the rendering thread. The context adds no
// lock; its three helpers may be called from any thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/context/CommandsExecutor.h"
#include "app/context/FrameRequests.h"
#include "app/context/InProgressState.h"
#include "app/context/UserActivityTimer.h"
#include "engine/assets/AssetManager.h"
#include "foundation/config/Config.h"
#include "foundation/config/Texts.h"
#include "foundation/task/Scheduler.h"

namespace brisel {
class Material;
class Node;
}  // namespace brisel

namespace marqo {

struct AppContext {
    // `userConfigFile` is "config.json" in the per-user folder, or empty when there is none.
    AppContext(std::shared_ptr<brisel::AssetManager> assets, const std::filesystem::path& userConfigFile);

    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // Queues the task on the UI thread's queue 0 (priority 0) and wakes the UI thread through the
    // global application. Never runs the task itself, not even on the UI thread.
    void postToUiThread(std::function<void()> task);
    // Takes the node out of its parent on the rendering thread: at once when called there,
    // otherwise by a task on queue 1 that keeps the node alive until then. Empty: nothing.
    void removeNode(std::shared_ptr<brisel::Node> node);
    // The material of that name from "materials.mdb", shared through the engine cache;
    // brisel::MaterialNotFound (or FileNotFound) passes to the caller.
    std::shared_ptr<brisel::Material> getMaterial(const std::string& name);

    Config config;
    Texts texts;
    nimbtask::Scheduler scheduler;
    // Frames asked of the rendering thread (queue 1) by anything but its own queue's work.
    FrameRequests frames;
    std::shared_ptr<brisel::AssetManager> assets;
    std::shared_ptr<CommandsExecutor> commands;
    UserActivityTimer userActivity;
    InProgressState inProgress;
};

}  // namespace marqo
