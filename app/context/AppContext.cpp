#include "app/context/AppContext.h"

namespace marqo {

AppContext::AppContext(std::shared_ptr<brisel::AssetManager> assetManager,
                       const std::filesystem::path& userConfigFile)
    : config(assetManager, userConfigFile), texts(assetManager), assets(std::move(assetManager)) {}

}  // namespace marqo
