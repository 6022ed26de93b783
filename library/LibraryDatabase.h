#pragma once
// The in-memory list of the documents the library screen shows, gathered from the recent
// documents of the configuration ("recentDocs" with "documents/<uuid>/...") and from every ".svd"
// file below the configured "LibraryFolder". Each document the walk finds becomes a recent
// document with its file. Nothing of the database itself is written to disk; entries are never
// removed, an entry of the same uuid replaces the older one.
//
// Thread safety: `update` and the cover tasks run on workers. `updateMutex` is held for a whole
// update, so two updates never interleave. `entriesMutex` guards `entries` and `version` and is
// held only inside addEntry, forEachEntry and getVersion; an entry's own mutex is taken after it,
// never before. Any thread may call addEntry, forEachEntry and getVersion.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "library/LibraryDatabaseEntry.h"

namespace marqo {

class CoverImg;

class LibraryDatabase {
  public:
    // Recent documents, then the metadata and covers of every entry, then the folder walk. One
    // document that cannot be read is skipped; nothing here ends the update.
    void update(const std::shared_ptr<AppContext>& ctx);
    // Stores the entry under its uuid (replacing an older one) and raises the version.
    void addEntry(const std::shared_ptr<LibraryDatabaseEntry>& entry);
    // Calls `fn` for every entry in uuid order with `entriesMutex` held: `fn` must not call back
    // into the database. An empty `fn` throws std::bad_function_call.
    void forEachEntry(const std::function<void(const std::shared_ptr<LibraryDatabaseEntry>&)>& fn);
    int getVersion();

    // The body of a cover task: decodes the picture, scales it to 256 x 256 and sets it.
    static void loadCover(const std::shared_ptr<AppContext>& ctx,
                          const std::shared_ptr<LibraryDatabaseEntry>& entry,
                          const std::shared_ptr<CoverImg>& coverImg);

    // The side of every stored cover.
    static constexpr int kCoverSize = 256;

  protected:
    void readRecentDocuments(const std::shared_ptr<AppContext>& ctx);
    void updateMetadataAndCovers(const std::shared_ptr<AppContext>& ctx);
    void scanLibraryDirectory(const std::shared_ptr<AppContext>& ctx);

    // Held for a whole update.
    std::mutex updateMutex;

  private:
    // A document the walk read, with its cover's bytes (not yet decoded).
    struct Found {
        std::shared_ptr<LibraryDatabaseEntry> entry;
        std::shared_ptr<CoverImg> coverImg;
    };
    // Reads one ".svd" file the walk met; nothing when it is no usable document.
    static std::optional<Found> scanFile(const std::shared_ptr<AppContext>& ctx,
                                         const std::filesystem::path& path);
    // Makes the documents found recent in one configuration change, then lists them; empties
    // `found`. Their cover tasks were started as they were read (a document the configuration
    // refuses then gets a cover nobody shows).
    void addFound(const std::shared_ptr<AppContext>& ctx,
                  std::vector<std::shared_ptr<LibraryDatabaseEntry>>& found);
    static void postCoverTask(const std::shared_ptr<AppContext>& ctx,
                              const std::shared_ptr<LibraryDatabaseEntry>& entry,
                              const std::shared_ptr<CoverImg>& coverImg);

    std::map<std::string, std::shared_ptr<LibraryDatabaseEntry>> entries;
    std::mutex entriesMutex;
    int version = 0;
};

}  // namespace marqo
