/*
 * Picks the mesh reader by file extension and supplies what both readers share: the cache key and
 * the size-limited read of the whole file.
 */
#include "engine/resources/MeshLoader.h"

#include <filesystem>

#include "engine/assets/AssetManager.h"
#include "engine/assets/Exceptions.h"
#include "engine/resources/MeshLoaderMeshFile.h"
#include "engine/resources/MeshLoaderObjFile.h"
#include "foundation/base/Limits.h"
#include "foundation/base/TextConversion.h"

namespace brisel {

std::string meshFileKey(const std::wstring& path, std::uint64_t contextId) {
    return std::to_string(contextId) + "|" + marqo::utf8FromWide(path);
}

std::string readMeshFile(const AssetManager& assets, const std::wstring& path) {
    // The round trip through UTF-8 makes the name that is opened correspond to the text used in
    // the key.
    const std::shared_ptr<Asset> asset = assets.open(marqo::wideFromUtf8(marqo::utf8FromWide(path)));
    // Tested before readAll, so an oversized file is refused without its contents being read into
    // a string here.
    if (asset->size() > marqo::limits::kMeshMaxFileBytes) throw IncorrectFileFormat(path);
    return asset->readAll();
}

std::shared_ptr<Mesh> MeshLoader::load(const std::shared_ptr<AssetManager>& assets, const std::wstring& path,
                                       std::uint64_t contextId) {
    // The extension of the last element; a name whose only dot is its first character has none.
    const std::string extension = std::filesystem::path(marqo::toUtf8(path)).extension().string();
    // The comparison is exact, so ".MESH" matches neither reader and ends in the empty pointer.
    if (extension == ".mesh") return MeshLoaderMeshFile::load(assets, path, contextId);
    if (extension == ".obj") return MeshLoaderObjFile::load(assets, path, contextId);
    return nullptr;
}

}  // namespace brisel
