#pragma once
// The shared services of the running program, built once by the application and handed (as a
// std::shared_ptr) to every screen, view, dialog and long task: the configuration, the
// localised texts, the task scheduler with the worker pool and the numbered thread queues (0 is
// the UI thread, 1 the rendering thread), the asset manager and the progress of the running
// document load. Members are built in declaration order and destroyed in reverse; destroying
// the scheduler stops and joins its workers.
//
// Thread safety: the members carry their own locks (Config, Scheduler, InProgressState) or are read-only
// after construction (Texts apart from its language, the asset manager); the context adds none.

#include <filesystem>
#include <memory>

#include "app/context/InProgressState.h"
#include "engine/assets/AssetManager.h"
#include "foundation/config/Config.h"
#include "foundation/config/Texts.h"
#include "foundation/task/Scheduler.h"

namespace marqo {

struct AppContext {
    // `userConfigFile` is "config.json" in the per-user folder, or empty when there is none.
    AppContext(std::shared_ptr<brisel::AssetManager> assets, const std::filesystem::path& userConfigFile);

    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Config config;
    Texts texts;
    nimbtask::Scheduler scheduler;
    std::shared_ptr<brisel::AssetManager> assets;
    InProgressState inProgress;
};

}  // namespace marqo
