/*
 * Creates the shared context in the initialiser list, so a derived class can already use it while
 * building its own members.
 */
#include "app/context/ApplicationBase.h"

namespace marqo {

ApplicationBase::ApplicationBase(std::shared_ptr<brisel::AssetManager> assets,
                                 const std::filesystem::path& userConfigPath)
    : context(std::make_shared<AppContext>(std::move(assets), userConfigPath)) {}

}  // namespace marqo
