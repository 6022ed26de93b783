/*
 * Looks up materials and turns a failed lookup into an empty pointer and a log line, so callers
 * only test the result. Only the logging happens once; the lookup itself is tried on every call.
 */
#include "library/LibraryMaterials.h"

#include <exception>
#include <mutex>
#include <set>

#include "app/context/AppContext.h"
#include "engine/scene/Material.h"
#include "foundation/base/Log.h"

namespace marqo {

namespace {

std::mutex reportedMutex;
std::set<std::string> reported;

void reportOnce(const std::string& name, const std::string& why) {
    {
        // The lock ends before the logging. A name counts once whatever the reason.
        std::lock_guard lock(reportedMutex);
        if (!reported.insert(name).second) return;
    }
    logError("LibraryView: material \"" + name + "\" " + why + "; left out");
}

}  // namespace

std::shared_ptr<brisel::Material> libraryMaterial(AppContext& ctx, const std::string& name) {
    try {
        return ctx.getMaterial(name);
    } catch (const std::exception& e) {
        reportOnce(name, std::string("cannot be loaded: ") + e.what());
        return {};
    }
}

std::shared_ptr<brisel::Texture> libraryTexture(AppContext& ctx, const std::string& name) {
    const std::shared_ptr<brisel::Material> material = libraryMaterial(ctx, name);
    // libraryMaterial has already reported this failure.
    if (!material) return {};
    if (material->textures.empty() || !material->textures.front()) {
        reportOnce(name, "has no texture");
        return {};
    }
    return material->textures.front();
}

}  // namespace marqo
