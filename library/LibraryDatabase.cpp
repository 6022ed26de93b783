#include "library/LibraryDatabase.h"

#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "app/context/AppContext.h"
#include "document/model/CoverImg.h"
#include "document/storage/DocumentLoader.h"
#include "engine/image/GenericBitmap.h"
#include "foundation/base/Log.h"
#include "foundation/base/ShownText.h"
#include "foundation/base/TextConversion.h"
#include "foundation/json/Json.h"
#include "library/CoverQueue.h"

namespace marqo {

namespace fs = std::filesystem;

namespace {

// Text from a file or the configuration as valid UTF-8 (bad bytes become U+FFFD).
std::string lenientUtf8(const std::string& bytes) {
    return utf8FromWide(wideFromUtf8(bytes));
}

// A title or artist as shown: valid UTF-8, cut to the shown-text limit where it is read, so
// that nothing after it (entry, button, search) handles more than it can show.
std::string shownUtf8(const std::string& bytes, std::string_view what) {
    return lenientUtf8(shownText(bytes, what));
}

std::string fileNameUtf8(const fs::path& path) {
    return lenientUtf8(path.filename().native());
}

std::string pathForLog(const fs::path& path) {
    return quotePathForLog(lenientUtf8(path.native()));
}

// A string value, or an empty text when the value is absent or not a string.
std::string stringValue(const nimbjson::json& value) {
    return value.type() == nimbjson::Type::String ? value.asString() : std::string();
}

}  // namespace

void LibraryDatabase::update(const std::shared_ptr<AppContext>& ctx) {
    std::lock_guard lock(updateMutex);
    readRecentDocuments(ctx);
    updateMetadataAndCovers(ctx);
    scanLibraryDirectory(ctx);
}

void LibraryDatabase::addEntry(const std::shared_ptr<LibraryDatabaseEntry>& entry) {
    std::lock_guard lock(entriesMutex);
    entries[entry->getUuid()] = entry;
    ++version;
}

void LibraryDatabase::forEachEntry(
    const std::function<void(const std::shared_ptr<LibraryDatabaseEntry>&)>& fn) {
    if (!fn) throw std::bad_function_call();
    std::lock_guard lock(entriesMutex);
    for (const auto& [uuid, entry] : entries) fn(entry);
}

int LibraryDatabase::getVersion() {
    std::lock_guard lock(entriesMutex);
    return version;
}

void LibraryDatabase::readRecentDocuments(const std::shared_ptr<AppContext>& ctx) {
    Config& config = ctx->config;
    const nimbjson::json recent = config.get("recentDocs");
    // Absent, or not a list: no recent documents this time.
    if (recent.type() != nimbjson::Type::Array) return;
    for (const nimbjson::json& element : recent.asArray()) {
        if (element.type() != nimbjson::Type::String) continue;
        const std::string uuid = element.asStringRef();
        auto entry = LibraryDatabaseEntry::create(ctx, uuid);
        const nimbjson::json file = config.getDocumentValue(uuid, "file");
        if (file.type() != nimbjson::Type::String) continue;
        const fs::path path(toU8String(file.asStringRef()));
        std::error_code error;
        // A file that is gone, or whose status cannot be read, gets no entry this time.
        if (!fs::exists(path, error) || error) continue;
        entry->setPath(path);

        const std::string title = stringValue(config.getDocumentValue(uuid, "title"));
        entry->setTitle(title.empty() ? fileNameUtf8(path) : shownUtf8(title, "document title"));
        const std::string artist = stringValue(config.getDocumentValue(uuid, "artist"));
        entry->setArtist(artist.empty() ? std::string("Unknown") : shownUtf8(artist, "document artist"));
        // The whole 64-bit count of seconds: reading only the low 32 bits would sort documents
        // saved after 2038 as the oldest.
        const nimbjson::json timestamp = config.getDocumentValue(uuid, "timestamp");
        entry->setTimestamp(timestamp.type() == nimbjson::Type::Integer ? timestamp.asInt64() : 0);
        addEntry(entry);
    }
    ctx->frames.request();  // the library screen lists the new version in its next frame
}

void LibraryDatabase::updateMetadataAndCovers(const std::shared_ptr<AppContext>& ctx) {
    std::vector<std::shared_ptr<LibraryDatabaseEntry>> list;
    forEachEntry([&list](const std::shared_ptr<LibraryDatabaseEntry>& entry) { list.push_back(entry); });
    for (const std::shared_ptr<LibraryDatabaseEntry>& entry : list) {
        try {
            nimbjson::json index;
            // The cover task decodes the picture: it is not decoded here to check it first.
            const std::shared_ptr<CoverImg> coverImg = DocumentLoader::readIndexAndCover(
                entry->getPath(), index, DocumentLoader::CoverCheck::TypeOnly);
            const std::string uuid = entry->getUuid();
            if (!index.has("uuid") || index.at("uuid").asStringRef() != uuid) {
                // The file now holds another document: its stored values no longer describe it.
                ctx->config.removeDocument(uuid);
                continue;
            }
            if (index.has("title")) {
                const std::string title = index.at("title").asString();
                if (!title.empty()) entry->setTitle(shownUtf8(title, "document title"));
            }
            if (index.has("artist")) {
                const std::string artist = index.at("artist").asString();
                if (!artist.empty()) entry->setArtist(shownUtf8(artist, "document artist"));
            }
            if (coverImg) postCoverTask(ctx, entry, coverImg);
        } catch (const std::exception&) {
            // An unreadable document keeps what the configuration gave it and has no cover.
        }
    }
}

void LibraryDatabase::scanLibraryDirectory(const std::shared_ptr<AppContext>& ctx) {
    const std::string folderText = ctx->config.getText("LibraryFolder", "");
    if (folderText.empty()) return;
    const fs::path folder(toU8String(folderText));
    std::error_code error;
    if (!fs::exists(folder, error) || error) return;

    std::set<fs::path::string_type> known;
    forEachEntry([&known](const std::shared_ptr<LibraryDatabaseEntry>& entry) {
        known.insert(entry->getPath().native());
    });

    // Depth first, a folder's contents right after the folder, as the standard recursive walk
    // goes; a folder that cannot be opened or read on is skipped with one warning.
    std::vector<fs::directory_iterator> open;
    auto enter = [&open](const fs::path& dir) {
        std::error_code openError;
        fs::directory_iterator it(dir, openError);
        if (openError) {
            logWarning("LibraryDatabase: skipped folder " + pathForLog(dir) + ": " + openError.message());
            return;
        }
        open.push_back(std::move(it));
    };
    // The configuration rebuilds its effective tree at every change, in time growing with all
    // stored documents: the documents found become recent a batch at a time, so a first walk
    // over a large library stays fast while entries still appear as it goes.
    constexpr size_t kBatch = 100;
    std::vector<std::shared_ptr<LibraryDatabaseEntry>> found;
    enter(folder);
    while (!open.empty()) {
        fs::directory_iterator& it = open.back();
        if (it == fs::directory_iterator()) {
            open.pop_back();
            continue;
        }
        const fs::directory_entry item = *it;
        std::error_code stepError;
        it.increment(stepError);
        if (stepError) {
            logWarning("LibraryDatabase: stopped reading folder " + pathForLog(item.path().parent_path()) +
                       ": " + stepError.message());
            open.pop_back();
        }
        const fs::path& path = item.path();
        if (known.count(path.native()) != 0) continue;
        std::error_code statusError;
        // Symbolic links to folders are not followed, as the standard walk does by default.
        if (!item.is_symlink(statusError) && item.is_directory(statusError) && !statusError) {
            enter(path);
            continue;
        }
        statusError.clear();
        const bool regular = item.is_regular_file(statusError);
        if (statusError || !regular || path.extension().native() != ".svd") continue;
        if (auto document = scanFile(ctx, path)) {
            // The cover task goes at once: a batch holding the pictures read (each up to the zip
            // entry cap) would hold gigabytes for a few small, highly compressed files.
            if (document->coverImg) postCoverTask(ctx, document->entry, document->coverImg);
            found.push_back(std::move(document->entry));
        }
        if (found.size() >= kBatch) addFound(ctx, found);
    }
    addFound(ctx, found);
}

std::optional<LibraryDatabase::Found> LibraryDatabase::scanFile(const std::shared_ptr<AppContext>& ctx,
                                                                const fs::path& path) {
    try {
        nimbjson::json index;
        const std::shared_ptr<CoverImg> coverImg =
            DocumentLoader::readIndexAndCover(path, index, DocumentLoader::CoverCheck::TypeOnly);
        if (!index.has("uuid")) return std::nullopt;
        const std::string uuid = index.at("uuid").asStringRef();
        // The uuid becomes a configuration key and part of a command line: only the canonical
        // form is taken, before anything is changed.
        if (!Config::isDocumentUuid(uuid)) {
            logWarning("LibraryDatabase: skipped " + pathForLog(path) +
                       ": its uuid is not in canonical form");
            return std::nullopt;
        }
        auto entry = LibraryDatabaseEntry::create(ctx, uuid);
        if (index.has("title")) {
            const std::string title = index.at("title").asString();
            entry->setTitle(title.empty() ? fileNameUtf8(path) : shownUtf8(title, "document title"));
        }
        if (index.has("artist")) {
            const std::string artist = index.at("artist").asString();
            if (!artist.empty()) entry->setArtist(shownUtf8(artist, "document artist"));
        }
        entry->setPath(path);
        return Found{entry, coverImg};
    } catch (const std::exception&) {
        // Not a document (no zip, no index, a value of the wrong kind): skipped.
        return std::nullopt;
    }
}

void LibraryDatabase::addFound(const std::shared_ptr<AppContext>& ctx,
                               std::vector<std::shared_ptr<LibraryDatabaseEntry>>& found) {
    std::vector<std::shared_ptr<LibraryDatabaseEntry>> batch = std::move(found);
    found.clear();
    if (batch.empty()) return;
    std::vector<Config::RecentDocument> recent;
    recent.reserve(batch.size());
    for (const auto& entry : batch) recent.push_back({entry->getUuid(), entry->getPath()});
    try {
        ctx->config.addRecentDocuments(recent);
    } catch (const std::exception&) {
        // The configuration refused the batch: one at a time then, so that only a document it
        // cannot take (no library size, stored values that are not a group) is skipped.
        for (const auto& entry : batch) {
            try {
                ctx->config.addRecentDocument(entry->getUuid(), entry->getPath());
            } catch (const std::exception&) {
                continue;
            }
            addEntry(entry);
        }
        ctx->frames.request();
        return;
    }
    for (const auto& entry : batch) addEntry(entry);
    ctx->frames.request();  // the library screen lists the new version in its next frame
}

void LibraryDatabase::postCoverTask(const std::shared_ptr<AppContext>& ctx,
                                    const std::shared_ptr<LibraryDatabaseEntry>& entry,
                                    const std::shared_ptr<CoverImg>& coverImg) {
    // Through the shared queue: covers decode only while their memory fits its budget.
    CoverQueue::post(ctx, entry, coverImg);
}

void LibraryDatabase::loadCover(const std::shared_ptr<AppContext>&,
                                const std::shared_ptr<LibraryDatabaseEntry>& entry,
                                const std::shared_ptr<CoverImg>& coverImg) {
    std::shared_ptr<GenericBitmap> bitmap;
    if (coverImg->type == CoverImg::kPng) {
        bitmap = GenericBitmap::loadPng(coverImg->data);
    } else if (coverImg->type == CoverImg::kJpeg) {
        // Through the decoder's own scaling: never the whole size of a large picture.
        bitmap = GenericBitmap::loadJpeg(coverImg->data, kCoverSize, kCoverSize);
    }
    if (!bitmap) return;
    entry->setCover(bitmap->resized(kCoverSize, kCoverSize));
}

}  // namespace marqo
