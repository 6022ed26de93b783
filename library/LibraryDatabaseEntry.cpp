/*
 * Keeps one document's details as a shared record that others can watch. A setter locks the entry,
 * stores the value and runs the listeners before it unlocks, so listeners meet the changes in the
 * order they were made. Readers take the same lock.
 */
#include "library/LibraryDatabaseEntry.h"

#include <algorithm>
#include <atomic>

#include "foundation/base/TextConversion.h"

namespace marqo {

namespace {
// Shared by all entries, so an id handed to the wrong entry removes nothing there.
std::atomic<int> nextListenerId{1};
}  // namespace

std::shared_ptr<LibraryDatabaseEntry> LibraryDatabaseEntry::create(const std::shared_ptr<AppContext>& ctx,
                                                                   const std::string& uuid) {
    // std::make_shared cannot reach the private constructor. Shared ownership is required:
    // notifyLocked calls shared_from_this, which throws without it.
    return std::shared_ptr<LibraryDatabaseEntry>(new LibraryDatabaseEntry(ctx, uuid));
}

LibraryDatabaseEntry::LibraryDatabaseEntry(std::shared_ptr<AppContext> ctx, std::string uuid)
    : context(std::move(ctx)), uuid(std::move(uuid)) {}

void LibraryDatabaseEntry::notifyLocked() {
    const std::shared_ptr<LibraryDatabaseEntry> self = shared_from_this();
    for (const auto& [fn, id] : listeners) fn(self);
}

void LibraryDatabaseEntry::setPath(const std::filesystem::path& value) {
    std::lock_guard lock(mutex);
    path = value;
    notifyLocked();
}

void LibraryDatabaseEntry::setTitle(const std::string& value) {
    std::lock_guard lock(mutex);
    title = value;
    notifyLocked();
}

void LibraryDatabaseEntry::setArtist(const std::string& value) {
    std::lock_guard lock(mutex);
    artist = value;
    notifyLocked();
}

void LibraryDatabaseEntry::setCover(const std::shared_ptr<GenericBitmap>& value) {
    std::lock_guard lock(mutex);
    cover = value;
    notifyLocked();
}

void LibraryDatabaseEntry::setTimestamp(int64_t value) {
    std::lock_guard lock(mutex);
    timestamp = value;
    notifyLocked();
}

std::string LibraryDatabaseEntry::getUuid() {
    std::lock_guard lock(mutex);
    return uuid;
}

std::filesystem::path LibraryDatabaseEntry::getPath() {
    std::lock_guard lock(mutex);
    return path;
}

std::shared_ptr<GenericBitmap> LibraryDatabaseEntry::getCover() {
    std::lock_guard lock(mutex);
    return cover;
}

int64_t LibraryDatabaseEntry::getTimestamp() {
    std::lock_guard lock(mutex);
    return timestamp;
}

LibraryDatabaseEntry::Info LibraryDatabaseEntry::getInfo() {
    // One lock for all three values, so they belong to the same moment.
    std::lock_guard lock(mutex);
    // The name's bytes through the lenient codec: a name that is not UTF-8 still shows.
    return Info{utf8FromWide(wideFromUtf8(path.filename().native())), artist, title};
}

// The new listener is not called for the present values; the caller reads those itself.
int LibraryDatabaseEntry::addListener(Listener fn) {
    std::lock_guard lock(mutex);
    const int id = nextListenerId.fetch_add(1);
    listeners.emplace_back(std::move(fn), id);
    return id;
}

void LibraryDatabaseEntry::removeListener(int id) {
    // Listeners run under this mutex, so once this returns the removed one is neither running nor
    // called again.
    std::lock_guard lock(mutex);
    std::erase_if(listeners, [id](const auto& listener) { return listener.second == id; });
}

}  // namespace marqo
