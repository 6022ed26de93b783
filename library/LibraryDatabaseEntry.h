#pragma once
// One document of the library: its uuid, file, title, artist, time stamp and a 256 x 256 cover.
// The update fills an entry before publishing it; afterwards the metadata step (title, artist)
// and the cover task (cover) change it. Every change calls the entry's listeners so that the
// document button showing it can rebuild.
//
// Thread safety: every field is read and written under `mutex`; the readers return copies.
// Setters call the listeners on the calling thread while `mutex` is still held, in registration
// order, so a listener must neither call back into the entry nor wait for a thread that does
// (the document button's listener only posts a task). Listener ids come from one process-wide
// atomic counter.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace marqo {

struct AppContext;
class GenericBitmap;

class LibraryDatabaseEntry : public std::enable_shared_from_this<LibraryDatabaseEntry> {
  public:
    using Listener = std::function<void(const std::shared_ptr<LibraryDatabaseEntry>&)>;

    // What a document button shows: the file's name (extension included), artist and title,
    // all UTF-8.
    struct Info {
        std::string fileName;
        std::string artist;
        std::string title;
    };

    static std::shared_ptr<LibraryDatabaseEntry> create(const std::shared_ptr<AppContext>& ctx,
                                                        const std::string& uuid);

    // Each stores the value and then notifies, even when the value did not change.
    void setPath(const std::filesystem::path& path);
    void setTitle(const std::string& title);
    void setArtist(const std::string& artist);
    void setCover(const std::shared_ptr<GenericBitmap>& cover);
    void setTimestamp(int64_t timestamp);

    std::string getUuid();
    std::filesystem::path getPath();
    std::shared_ptr<GenericBitmap> getCover();
    int64_t getTimestamp();
    Info getInfo();

    // Ids start at 1 and are never 0, so 0 can stand for "no listener".
    int addListener(Listener fn);
    // Removes every listener with that id; an unknown id removes nothing.
    void removeListener(int id);

  private:
    LibraryDatabaseEntry(std::shared_ptr<AppContext> ctx, std::string uuid);
    // Called with `mutex` held.
    void notifyLocked();

    const std::shared_ptr<AppContext> context;
    std::mutex mutex;
    const std::string uuid;
    std::filesystem::path path;
    std::string title;
    std::string artist;
    std::shared_ptr<GenericBitmap> cover;
    int64_t timestamp = 0;
    std::vector<std::pair<Listener, int>> listeners;
};

}  // namespace marqo
