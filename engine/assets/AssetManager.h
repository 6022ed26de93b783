#pragma once
// The asset folder of the program: opens asset files by their path relative to the root and
// lists the files of an asset folder. One manager, rooted at "assets", is shared by every part
// that loads assets.
//
// Thread safety: no lock; `open` and `list` only read the immutable root and may be called
// from any thread at once.

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"

namespace brisel {

class AssetManager {
  public:
    // `root` is the asset folder (UTF-32 wide text; relative paths start at the working folder).
    explicit AssetManager(const std::wstring& root);

    // Opens the file at root/relativePath. Throws FileNotFound carrying `relativePath` when it
    // cannot be opened (missing, unreadable, not a regular file).
    std::shared_ptr<Asset> open(const std::wstring& relativePath) const;

    // The regular files directly inside root/folder (no sub-folders, no descent), each as a path
    // relative to the root ("config/a.json"), sorted by file name so that every platform lists
    // in the same order. A folder that cannot be enumerated throws std::filesystem::filesystem_error.
    std::list<std::wstring> list(const std::wstring& folder) const;

    // A number unique within the run, distinguishing cache keys of different asset folders.
    std::uint64_t id() const { return id_; }
    const std::wstring& root() const { return root_; }

  private:
    std::filesystem::path fullPath(const std::wstring& relativePath) const;

    std::uint64_t id_;
    std::wstring root_;
};

}  // namespace brisel
