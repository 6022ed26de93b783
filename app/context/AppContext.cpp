/*
 * Wires the application's shared services together and passes work for particular threads to the
 * scheduler.
 */
#include "app/context/AppContext.h"

#include "app/context/ApplicationBase.h"
#include "app/context/GlobalApplication.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"

namespace marqo {

// Members initialise in declaration order, so assets, which takes the pointer by move, must stay
// declared after config and texts.
AppContext::AppContext(std::shared_ptr<brisel::AssetManager> assetManager,
                       const std::filesystem::path& userConfigFile)
    : config(assetManager, userConfigFile),
      texts(assetManager),
      frames(scheduler, 1),
      assets(std::move(assetManager)),
      commands(std::make_shared<CommandsExecutor>()),
      userActivity(config) {
    inProgress.onSet = [this] { frames.request(); };
}

void AppContext::postToUiThread(std::function<void()> task) {
    // Queued before the wake-up, so the woken thread finds the task; without an application it
    // just stays queued.
    scheduler.postTo(0, std::move(task), 0);
    if (ApplicationBase* application = globalApplicationBase()) application->wakeUpUiThread();
}

void AppContext::removeNode(std::shared_ptr<brisel::Node> node) {
    if (!node) return;
    // The task shares ownership of the node, keeping it alive until it is detached.
    scheduler.runOrPost(1, [node = std::move(node)] { node->removeFromParent(); });
}

std::shared_ptr<brisel::Material> AppContext::getMaterial(const std::string& name) {
    return brisel::Material::get(assets, "materials.mdb", name, 0);
}

}  // namespace marqo
