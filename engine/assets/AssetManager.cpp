/*
 * Turns wide asset names into filesystem paths under one root and back. `open` checks and measures
 * a file, then hands path and length to a Win32Asset, which opens it anew. `list` returns names
 * relative to the root, so a result can be passed straight to `open`.
 */
#include "engine/assets/AssetManager.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "engine/assets/Exceptions.h"
#include "engine/assets/ResourceId.h"
#include "foundation/base/TextConversion.h"

namespace brisel {
namespace {

// Goes through char8_t text because a path built from plain char would be read in the platform's
// native encoding, which need not be UTF-8.
std::filesystem::path pathFromWide(const std::wstring& wide) {
    std::string utf8 = marqo::utf8FromWide(wide);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::wstring wideFromPath(const std::filesystem::path& path) {
    std::u8string utf8 = path.u8string();
    return marqo::fromUtf8(utf8);
}

}  // namespace

AssetManager::AssetManager(const std::wstring& root) : id_(takeResourceId()), root_(root) {}

std::filesystem::path AssetManager::fullPath(const std::wstring& relativePath) const {
    return pathFromWide(root_) / pathFromWide(relativePath);
}

std::shared_ptr<Asset> AssetManager::open(const std::wstring& relativePath) const {
    std::filesystem::path path = fullPath(relativePath);
    // A folder opens as a stream on Linux; it is no asset.
    std::error_code ec;
    // With the error_code overload a failed status query gives false, so it ends in FileNotFound
    // and not in a filesystem_error.
    if (!std::filesystem::is_regular_file(path, ec)) throw FileNotFound(relativePath);
    // Opened at the end, so tellg gives the length in bytes.
    std::ifstream probe(path, std::ios::binary | std::ios::ate);
    if (!probe) throw FileNotFound(relativePath);
    std::streamoff end = probe.tellg();
    if (end < 0) throw FileNotFound(relativePath);
    probe.close();
    return std::make_shared<Win32Asset>(path, static_cast<size_t>(end));
}

std::list<std::wstring> AssetManager::list(const std::wstring& folder) const {
    std::filesystem::path relativeFolder = pathFromWide(folder);
    std::vector<std::wstring> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(pathFromWide(root_) / relativeFolder)) {
        if (!entry.is_regular_file()) continue;
        names.push_back(wideFromPath(entry.path().filename()));
    }
    // Code-point order, the same as the byte order of the UTF-8 names.
    std::sort(names.begin(), names.end());
    std::list<std::wstring> result;
    // The folder is put back in front only after sorting, since the order goes by bare file name.
    for (const std::wstring& name : names)
        result.push_back(wideFromPath(relativeFolder / pathFromWide(name)));
    return result;
}

}  // namespace brisel
