#pragma once
// The configuration store: every setting of the program as three JSON trees.
//  - defaults: the asset files "config/*.json", then "config/linux/*.json", merged in name order;
//  - user data: the per-user file "config.json" plus every value set at run time;
//  - effective: the defaults with the user data merged over them (top-level nulls removed).
// Readers read the effective tree, writers change the user data and keep the effective tree in
// step, and only the user data is ever written back. Default values live only in the asset
// files; a typed getter's caller supplies its own fallback.
//
// Key paths are components separated by '/' or '\' (a run of separators counts as one), each
// naming an object member exactly. After every step a string "@name" is a reference to the
// member "@" / name, read through `get` in turn; the values under "documents" and "recentDocs"
// are stored data and never resolved. A chain of references longer than
// limits::kConfigMaxReferenceDepth, a cycle, or a read that would follow more than
// limits::kConfigMaxReferencesPerRead references in all, reads as null.
//
// Thread safety: one recursive mutex guards every member; every public operation may be called
// from any thread. `onChange` is assigned once by the owner before other threads use the store;
// it runs without the store's own hold of the mutex, but an enclosing operation of the same
// thread may still hold it, so the callback must never wait for another thread that uses the
// store (the application's callback only posts a task).

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "foundation/config/ConfigKeys.h"
#include "foundation/json/Json.h"

namespace marqo {

// Red in bits 0-7, green in 8-15, blue in 16-23, bits 24-31 zero.
using Color = std::uint32_t;

class Config {
  public:
    // getColor of a null or absent value.
    class NotFoundException : public std::exception {
      public:
        const char* what() const noexcept override { return "Unknown exception"; }
    };
    // getColor of a value that is neither null nor a string.
    class InvalidTypeException : public std::exception {
      public:
        const char* what() const noexcept override { return "Unknown exception"; }
    };

    using IntKey = ConfigIntKey;
    using FloatKey = ConfigFloatKey;
    using ColorKey = ConfigColorKey;
    using BoolKey = ConfigBoolKey;

    // Stores both and loads at once; whatever `load` throws leaves the constructor. An empty
    // `userFile` means there is no user folder: nothing is read and saving only logs an error.
    Config(std::shared_ptr<brisel::AssetManager> assets, std::filesystem::path userFile);

    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // ---- Readers of the effective tree (copies, never references into the trees) ----
    nimbjson::json get(const std::filesystem::path& keyPath);
    bool getBool(const std::filesystem::path& keyPath, bool fallback);
    int getInt(const std::filesystem::path& keyPath, int fallback);
    float getFloat(const std::filesystem::path& keyPath, float fallback);
    // The string up to its first NUL byte.
    std::string getString(const std::filesystem::path& keyPath, const std::string& fallback);
    // The whole stored string.
    std::string getText(const std::filesystem::path& keyPath, const std::string& fallback);
    std::wstring getWString(const std::filesystem::path& keyPath, const std::wstring& fallback);
    // NotFoundException for a null or absent value, InvalidTypeException for a non-string.
    Color getColor(const std::filesystem::path& keyPath);
    // The shipped default (references resolved in the effective tree); nimbjson::InvalidType
    // when it is absent or not a string.
    std::string getDefaultText(const std::filesystem::path& keyPath);

    // ---- Per-document values, "documents/<uuid>/<key>" ----
    // A uuid that is not in canonical form (isDocumentUuid) reads as absent.
    nimbjson::json getDocumentValue(const std::string& uuid, const std::string& key);
    bool getDocumentBool(const std::string& uuid, const std::string& key, bool fallback);
    int getDocumentInt(const std::string& uuid, const std::string& key, int fallback);

    // The uuids of "recentDocs" in the user data, most recent first; elements that are not
    // strings are skipped; empty when the member is absent or not an array.
    std::list<std::string> getRecentDocuments();

    // ---- Writers: change user data and effective tree, then mark dirty ----
    // A key path whose target holds an object in either tree throws nimbjson::InvalidType with
    // nothing changed; an empty key path throws std::invalid_argument.
    void setString(const std::filesystem::path& keyPath, const std::string& value);  // up to NUL
    void setText(const std::filesystem::path& keyPath, const std::string& value);    // all bytes
    void setBool(const std::filesystem::path& keyPath, bool value);
    void setInt(const std::filesystem::path& keyPath, std::int32_t value);
    void setInt64(const std::filesystem::path& keyPath, std::int64_t value);
    // Stores null in place of whatever the user data holds there, a group of settings too (every
    // merge takes a null), so a value of the wrong kind can be written anew; readers then see
    // null and typed getters give their fallback.
    void setNull(const std::filesystem::path& keyPath);

    // The same at "documents/<uuid>/<key>". A uuid not in canonical form is refused with an
    // error line and nothing changes.
    void setDocumentString(const std::string& uuid, const std::string& key, const std::string& value);
    void setDocumentText(const std::string& uuid, const std::string& key, const std::string& value);
    void setDocumentBool(const std::string& uuid, const std::string& key, bool value);
    void setDocumentInt(const std::string& uuid, const std::string& key, std::int32_t value);
    void setDocumentInt64(const std::string& uuid, const std::string& key, std::int64_t value);

    // Moves `uuid` to the front of "recentDocs" (at most "maxDocLibrarySize" entries) and stores
    // the file's path under "documents/<uuid>/file". nimbjson::InvalidType, with nothing changed,
    // when "maxDocLibrarySize" is absent or not a number. A non-canonical uuid is refused.
    void addRecentDocument(const std::string& uuid, const std::filesystem::path& file);
    // The same for many documents in one change, as if each were added in turn (the last one
    // ends in front); the effective tree is rebuilt once. A refused uuid is left out with its
    // error line; nimbjson::InvalidType changes nothing at all.
    struct RecentDocument {
        std::string uuid;
        std::filesystem::path file;
    };
    void addRecentDocuments(const std::vector<RecentDocument>& documents);
    // Forgets every per-document value of that document (it stays in "recentDocs").
    void removeDocument(const std::string& uuid);

    // (Re)reads defaults and user data, empties the caches, leaves the store clean.
    void load();
    // Writes the user data when dirty, never losing the file on disk: see saveUserData in
    // Config.cpp. On failure the store stays dirty and an error line is logged; so it does
    // without writing when the last load found the user file but could not read it.
    void saveUserData();
    // Raises the dirty flag; calls onChange only on the clean-to-dirty transition.
    void markDirty();
    bool isDirty();

    // ---- Cached values: fixed key paths, converted once and kept until the next load ----
    // A key outside its enumeration throws std::invalid_argument. Ints, floats and bools whose
    // value is absent or of another kind throw nimbjson::InvalidType and stay uncached; colours
    // read 0 for anything that is not an "RGB(" string.
    std::int32_t getCachedInt(IntKey key);
    float getCachedFloat(FloatKey key);
    Color getCachedColor(ColorKey key);
    bool getCachedBool(BoolKey key);

    // "RGB(r,g,b)" with any single non-blank separators, each component AND 255; 0 for any
    // other value.
    static Color parseColor(const nimbjson::json& value);
    // True for the canonical text form of a uuid: 8-4-4-4-12 lower-case hexadecimal digits.
    static bool isDocumentUuid(std::string_view uuid);

    // Change callback: runs once per clean-to-dirty transition (the application schedules a
    // save from it).
    std::function<void()> onChange;

  private:
    void loadFolder(const std::wstring& folder);
    void loadUserFile();
    void setAsideUserFile();
    void rebuildEffective();
    // `followed` counts the references followed by the whole read, across every depth.
    nimbjson::json lookup(const nimbjson::json& tree, const std::filesystem::path& keyPath, int depth,
                          int& followed);
    nimbjson::json getAtDepth(const std::filesystem::path& keyPath, int depth, int& followed);
    void set(const std::filesystem::path& keyPath, nimbjson::json value);
    bool refuseDocumentUuid(const std::string& uuid, const std::string& key);
    void clearCaches();

    std::recursive_mutex mutex_;
    nimbjson::json defaults_;
    nimbjson::json userData_;
    nimbjson::json effective_;
    bool dirty_ = false;
    // Raised by every change, so a save can tell whether the data changed while it wrote.
    uint64_t changeGeneration_ = 0;
    // A save is writing the file (without holding mutex_).
    bool saving_ = false;
    // The user file exists but could not be read at the last load: saving would replace the
    // user's settings with this run's, so it is refused until a load reads the file.
    bool userFileUnreadable_ = false;
    std::filesystem::path userFile_;
    std::shared_ptr<brisel::AssetManager> assets_;
    std::array<std::optional<std::int32_t>, kConfigIntKeyCount> cachedInts_;
    std::array<std::optional<float>, kConfigFloatKeyCount> cachedFloats_;
    std::array<std::optional<Color>, kConfigColorKeyCount> cachedColors_;
    std::array<std::optional<bool>, kConfigBoolKeyCount> cachedBools_;
};

}  // namespace marqo
