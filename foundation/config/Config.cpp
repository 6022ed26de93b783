#include "foundation/config/Config.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "foundation/base/Limits.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "foundation/config/SafeFileReplace.h"
#include "foundation/json/KeyPath.h"
#include "foundation/json/Parser.h"
#include "foundation/json/Writer.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;
using nimbjson::json;
using nimbjson::Type;

// The platform folder of the asset defaults, merged over "config".
constexpr const wchar_t* kPlatformConfigFolder = L"config/linux";

// Members whose values are stored data, never references.
bool holdsStoredData(const std::string& firstComponent) {
    return firstComponent == "documents" || firstComponent == "recentDocs";
}

bool isReference(const json& value) {
    if (value.type() != Type::String) return false;
    const std::string& text = value.asStringRef();
    return text.size() >= 2 && text[0] == '@';
}

bool isNumber(const json& value) {
    return value.type() == Type::Integer || value.type() == Type::Double;
}

std::string quoted(const fs::path& path) {
    return quotePathForLog(path.string());
}
std::string quoted(const std::wstring& path) {
    return quotePathForLog(utf8FromWide(path));
}

// True when a patch along `parts` would end on a member that holds an object in `tree`, which
// the merge refuses; intermediate members that are not objects are simply replaced.
bool targetHoldsObject(const json& tree, const std::vector<std::string>& parts) {
    const json* current = &tree;
    for (const std::string& part : parts) {
        if (current->type() != Type::Object || !current->has(part)) return false;
        current = &current->at(part);
    }
    return current->type() == Type::Object;
}

std::string documentKeyPath(const std::string& uuid, const std::string& key) {
    return "documents/" + uuid + "/" + key;
}

}  // namespace

Config::Config(std::shared_ptr<brisel::AssetManager> assets, fs::path userFile)
    : userFile_(std::move(userFile)), assets_(std::move(assets)) {
    load();
}

// ---- Loading ---------------------------------------------------------------------------------

void Config::load() {
    std::lock_guard lock(mutex_);
    defaults_ = json(Type::Object);
    loadFolder(L"config");
    try {
        loadFolder(kPlatformConfigFolder);
    } catch (const fs::filesystem_error& e) {
        // Not every platform ships settings of its own.
        if (e.code() != std::errc::no_such_file_or_directory) throw;
    }
    loadUserFile();
    clearCaches();
    try {
        rebuildEffective();
    } catch (const nimbjson::InvalidType&) {
        // The user file names a plain value where the defaults hold a group of settings.
        logError("Error loading " + quoted(userFile_));
        setAsideUserFile();
        userData_ = json(Type::Object);
        rebuildEffective();
    }
    dirty_ = false;
}

void Config::loadFolder(const std::wstring& folder) {
    for (const std::wstring& entry : assets_->list(folder)) {
        if (fs::path(utf8FromWide(entry)).extension() != ".json") continue;
        logInfo("Loading config: " + quoted(entry));
        try {
            std::string text = assets_->open(entry)->readAll();
            defaults_.merge(nimbjson::Parser(text).parse());
        } catch (const std::exception&) {
            logError("Error loading config: " + quoted(entry));
        }
    }
}

void Config::loadUserFile() {
    userData_ = json();
    userFileUnreadable_ = false;
    // Without a user folder there is nothing to read; finding the folder said why.
    if (userFile_.empty()) {
        userData_ = json(Type::Object);
        return;
    }
    logInfo("Loading config: " + quoted(userFile_));
    std::string text;
    try {
        std::ifstream in(userFile_, std::ios::binary);
        if (!in) {
            std::error_code ec;
            if (fs::exists(userFile_, ec) || ec) throw std::runtime_error("cannot open");
            logInfo("Unable to load: " + quoted(userFile_));  // the first start
            userData_ = json(Type::Object);
            return;
        }
        // Reading stops once past the limit: enough to tell that a file is too large.
        char chunk[16384];
        while (text.size() <= limits::kConfigMaxUserFileBytes) {
            in.read(chunk, sizeof chunk);
            text.append(chunk, static_cast<size_t>(in.gcount()));
            if (!in) break;
        }
        if (in.bad()) throw std::runtime_error("read error");
    } catch (const std::exception&) {
        // The file holds the user's settings all the same (a read error may pass, another user
        // may own it): it stays where it is, and this run never saves over it.
        logError("Error loading " + quoted(userFile_));
        userFileUnreadable_ = true;
        userData_ = json(Type::Object);
        return;
    }
    try {
        if (text.size() > limits::kConfigMaxUserFileBytes) throw std::length_error("user file too large");
        userData_ = nimbjson::Parser(text).parse();
    } catch (const std::exception&) {
        logError("Error loading " + quoted(userFile_));
        setAsideUserFile();
        userData_ = json();
    }
    if (userData_.type() != Type::Object) {
        if (userData_.type() != Type::Null) {
            logError("Error loading " + quoted(userFile_));
            setAsideUserFile();
        }
        userData_ = json(Type::Object);
    }
}

// Keeps a user file that cannot be used under "<name>_bad", so that neither the next save nor
// the one after it (which drops "_old") loses what the user had.
void Config::setAsideUserFile() {
    fs::path bad = userFile_;
    bad += "_bad";
    std::error_code ec;
    fs::rename(userFile_, bad, ec);
    if (ec) {
        logError("Unable to keep the unusable user file as " + quoted(bad) + ": " + ec.message());
    } else {
        logInfo("The unusable user file was kept as " + quoted(bad));
    }
}

// Effective = defaults with the user data merged over them, top-level nulls removed. Leaves the
// effective tree as it was when the merge refuses the user data (nimbjson::InvalidType).
void Config::rebuildEffective() {
    json merged = defaults_;
    merged.merge(userData_);
    merged.removeNullMembers();
    effective_ = std::move(merged);
}

void Config::clearCaches() {
    cachedInts_.fill(std::nullopt);
    cachedFloats_.fill(std::nullopt);
    cachedColors_.fill(std::nullopt);
    cachedBools_.fill(std::nullopt);
}

// ---- Reading ---------------------------------------------------------------------------------

json Config::lookup(const json& tree, const fs::path& keyPath, int depth, int& followed) {
    std::vector<std::string> parts = nimbjson::splitKeyPath(keyPath.native());
    bool resolve = parts.empty() || !holdsStoredData(parts.front());
    json resolved;
    const json* current = &tree;
    for (const std::string& part : parts) {
        if (current->type() != Type::Object || !current->has(part)) return json();
        current = &current->at(part);
        if (resolve && isReference(*current)) {
            if (depth >= limits::kConfigMaxReferenceDepth) return json();
            if (++followed > limits::kConfigMaxReferencesPerRead) return json();
            json target = getAtDepth("@/" + current->asStringRef().substr(1), depth + 1, followed);
            resolved = std::move(target);
            current = &resolved;
        }
    }
    return *current;
}

json Config::getAtDepth(const fs::path& keyPath, int depth, int& followed) {
    std::lock_guard lock(mutex_);
    return lookup(effective_, keyPath, depth, followed);
}

json Config::get(const fs::path& keyPath) {
    int followed = 0;
    return getAtDepth(keyPath, 0, followed);
}

bool Config::getBool(const fs::path& keyPath, bool fallback) {
    json value = get(keyPath);
    return value.type() == Type::Bool ? value.asBool() : fallback;
}

int Config::getInt(const fs::path& keyPath, int fallback) {
    json value = get(keyPath);
    return isNumber(value) ? value.asInt() : fallback;
}

float Config::getFloat(const fs::path& keyPath, float fallback) {
    json value = get(keyPath);
    return isNumber(value) ? value.asFloat() : fallback;
}

std::string Config::getString(const fs::path& keyPath, const std::string& fallback) {
    json value = get(keyPath);
    return value.type() == Type::String ? value.asString() : fallback;
}

std::string Config::getText(const fs::path& keyPath, const std::string& fallback) {
    json value = get(keyPath);
    return value.type() == Type::String ? value.asStringRef() : fallback;
}

std::wstring Config::getWString(const fs::path& keyPath, const std::wstring& fallback) {
    json value = get(keyPath);
    return value.type() == Type::String ? wideFromUtf8(value.asStringRef()) : fallback;
}

Color Config::getColor(const fs::path& keyPath) {
    json value = get(keyPath);
    if (value.type() == Type::Null) throw NotFoundException();
    if (value.type() != Type::String) throw InvalidTypeException();
    return parseColor(value);
}

std::string Config::getDefaultText(const fs::path& keyPath) {
    std::lock_guard lock(mutex_);
    int followed = 0;
    return lookup(defaults_, keyPath, 0, followed).asStringRef();
}

json Config::getDocumentValue(const std::string& uuid, const std::string& key) {
    if (!isDocumentUuid(uuid)) return json();
    return get(documentKeyPath(uuid, key));
}

bool Config::getDocumentBool(const std::string& uuid, const std::string& key, bool fallback) {
    json value = getDocumentValue(uuid, key);
    return value.type() == Type::Bool ? value.asBool() : fallback;
}

int Config::getDocumentInt(const std::string& uuid, const std::string& key, int fallback) {
    json value = getDocumentValue(uuid, key);
    return isNumber(value) ? value.asInt() : fallback;
}

std::list<std::string> Config::getRecentDocuments() {
    std::lock_guard lock(mutex_);
    std::list<std::string> uuids;
    if (!userData_.has("recentDocs")) return uuids;
    const json& recent = userData_.at("recentDocs");
    if (recent.type() != Type::Array) return uuids;
    for (const json& element : recent.asArray()) {
        // A hand-edited file may hold anything; only strings are uuids.
        if (element.type() == Type::String) uuids.push_back(element.asString());
    }
    return uuids;
}

// ---- Writing ---------------------------------------------------------------------------------

void Config::set(const fs::path& keyPath, json value) {
    std::vector<std::string> parts = nimbjson::splitKeyPath(keyPath.native());
    if (parts.empty()) throw std::invalid_argument("Config: a setting needs a key path");
    {
        std::lock_guard lock(mutex_);
        // Checked first, so a refused set changes neither tree.
        // The defaults count too: a value the next load could not merge over them is refused.
        // A null replaces anything, so it is never refused.
        if (value.type() != Type::Null &&
            (targetHoldsObject(userData_, parts) || targetHoldsObject(effective_, parts) ||
             targetHoldsObject(defaults_, parts))) {
            throw nimbjson::InvalidType();
        }
        json patch = std::move(value);
        for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
            json outer(Type::Object);
            outer[*part] = std::move(patch);
            patch = std::move(outer);
        }
        userData_.merge(patch);
        effective_.merge(patch);
    }
    markDirty();
}

void Config::setString(const fs::path& keyPath, const std::string& value) {
    json text;
    text = value;  // assignment keeps the text up to its first NUL
    set(keyPath, std::move(text));
}

void Config::setText(const fs::path& keyPath, const std::string& value) {
    json text(Type::String);
    text.assignString(value);
    set(keyPath, std::move(text));
}

void Config::setBool(const fs::path& keyPath, bool value) {
    set(keyPath, json(value));
}
void Config::setInt(const fs::path& keyPath, std::int32_t value) {
    set(keyPath, json(static_cast<int>(value)));
}
void Config::setNull(const fs::path& keyPath) {
    set(keyPath, json());
}
void Config::setInt64(const fs::path& keyPath, std::int64_t value) {
    set(keyPath, json(static_cast<long long>(value)));
}

bool Config::refuseDocumentUuid(const std::string& uuid, const std::string& key) {
    if (isDocumentUuid(uuid)) return false;
    // The id comes from a document file; it is not echoed into the log.
    logError("Config: refused to store \"" + key + "\" for a document id that is not a canonical uuid.");
    return true;
}

void Config::setDocumentString(const std::string& uuid, const std::string& key, const std::string& value) {
    if (refuseDocumentUuid(uuid, key)) return;
    std::lock_guard lock(mutex_);
    setString(documentKeyPath(uuid, key), value);
}

void Config::setDocumentText(const std::string& uuid, const std::string& key, const std::string& value) {
    if (refuseDocumentUuid(uuid, key)) return;
    std::lock_guard lock(mutex_);
    setText(documentKeyPath(uuid, key), value);
}

void Config::setDocumentBool(const std::string& uuid, const std::string& key, bool value) {
    if (refuseDocumentUuid(uuid, key)) return;
    std::lock_guard lock(mutex_);
    setBool(documentKeyPath(uuid, key), value);
}

void Config::setDocumentInt(const std::string& uuid, const std::string& key, std::int32_t value) {
    if (refuseDocumentUuid(uuid, key)) return;
    std::lock_guard lock(mutex_);
    setInt(documentKeyPath(uuid, key), value);
}

void Config::setDocumentInt64(const std::string& uuid, const std::string& key, std::int64_t value) {
    if (refuseDocumentUuid(uuid, key)) return;
    std::lock_guard lock(mutex_);
    setInt64(documentKeyPath(uuid, key), value);
}

void Config::addRecentDocument(const std::string& uuid, const fs::path& file) {
    addRecentDocuments({{uuid, file}});
}

void Config::addRecentDocuments(const std::vector<RecentDocument>& documents) {
    std::vector<const RecentDocument*> accepted;
    for (const RecentDocument& document : documents) {
        if (!refuseDocumentUuid(document.uuid, "file")) accepted.push_back(&document);
    }
    if (accepted.empty()) return;
    std::lock_guard lock(mutex_);
    const int limit = getCachedInt(IntKey::MaxDocLibrarySize);
    // Checked first, so a refused file path leaves both trees and the recent list as they were.
    for (const RecentDocument* document : accepted) {
        const std::vector<std::string> parts{"documents", document->uuid, "file"};
        if (targetHoldsObject(userData_, parts) || targetHoldsObject(effective_, parts) ||
            targetHoldsObject(defaults_, parts)) {
            throw nimbjson::InvalidType();
        }
    }
    std::list<std::string> recent = getRecentDocuments();
    json files(Type::Object);
    for (const RecentDocument* document : accepted) {
        recent.remove(document->uuid);
        recent.push_front(document->uuid);
        // Trimmed at every step: a document pushed out stays out, as with one call at a time.
        while (!recent.empty() && static_cast<int>(recent.size()) > limit) recent.pop_back();
        json file;
        file = fromU8String(document->file.u8string());  // assignment keeps the text up to its first NUL
        json entry(Type::Object);
        entry["file"] = std::move(file);
        files[document->uuid] = std::move(entry);
    }
    json kept(Type::Array);
    for (const std::string& uuid : recent) kept.push_back(json(uuid));
    json patch(Type::Object);
    patch["documents"] = std::move(files);
    userData_.merge(patch);
    userData_["recentDocs"] = std::move(kept);
    rebuildEffective();
    markDirty();
}

void Config::removeDocument(const std::string& uuid) {
    std::lock_guard lock(mutex_);
    userData_["documents"].erase(uuid);
    rebuildEffective();
    markDirty();
}

void Config::markDirty() {
    std::function<void()> callback;
    {
        std::lock_guard lock(mutex_);
        ++changeGeneration_;
        if (dirty_) return;
        dirty_ = true;
        callback = onChange;
    }
    if (callback) callback();
}

bool Config::isDirty() {
    std::lock_guard lock(mutex_);
    return dirty_;
}

// Writes the user data (JSON indented by 2) through "config.json_next", keeping the previous
// version as "config.json_old"; the user file exists, whole, at every moment. A failure keeps
// the file on disk as it was and the store dirty, and logs an error line.
void Config::saveUserData() {
    // The store's lock is not held while the file is written and flushed, so readers (the
    // rendering thread's cached getters) never wait on the disk. One save runs at a time: a save
    // asked for meanwhile has nothing to add unless the data changed, and a change is caught below.
    std::string text;
    std::filesystem::path file;
    uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        if (!dirty_) return;
        if (userFile_.empty()) {
            logError("Config::saveUserData(): there is no user data folder; the settings are not saved.");
            return;
        }
        if (userFileUnreadable_) {
            logError("Config::saveUserData(): " + quoted(userFile_) +
                     " could not be read at load; the settings are not saved over it.");
            return;
        }
        if (saving_) return;
        saving_ = true;
        text = nimbjson::Writer(userData_).toString(2);
        file = userFile_;
        generation = changeGeneration_;
    }
    std::string error = replaceFileKeepingOld(file, text);
    std::function<void()> callback;
    {
        std::lock_guard lock(mutex_);
        saving_ = false;
        if (!error.empty()) {
            logError("Config::saveUserData(): " + error);
            return;
        }
        if (changeGeneration_ == generation) {
            dirty_ = false;
            return;
        }
        // Changed while the file was written: the store stays dirty, and another save is asked
        // for as a clean-to-dirty change would have asked.
        callback = onChange;
    }
    if (callback) callback();
}

// ---- Helpers ---------------------------------------------------------------------------------

Color Config::parseColor(const json& value) {
    if (value.type() != Type::String) return 0;
    std::string text = value.asString();
    if (text.compare(0, 4, "RGB(") != 0) return 0;
    std::istringstream in(text.substr(4));
    int components[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        char separator = 0;
        if (i > 0 && !(in >> separator)) break;
        int component = 0;
        if (!(in >> component)) break;
        components[i] = component;
    }
    return static_cast<Color>(components[0] & 255) | static_cast<Color>(components[1] & 255) << 8 |
           static_cast<Color>(components[2] & 255) << 16;
}

bool Config::isDocumentUuid(std::string_view uuid) {
    if (uuid.size() != 36) return false;
    for (size_t i = 0; i < uuid.size(); ++i) {
        char c = uuid[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace marqo
