/*
 * Works out one folder path and makes it on disk before handing it back. The base comes from
 * XDG_DATA_HOME, then HOME, then the password database, and an empty path passed up through the
 * helpers means that nothing usable was found. Only getLocalAppDataPath logs; the helpers report
 * by return value alone.
 */
#include "platform/system/LocalAppDataPath.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "foundation/base/Log.h"

namespace nimbwin {
namespace {

namespace fs = std::filesystem;

fs::path utf8Path(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// An environment value that the base-directory rules accept: set, non-empty and absolute.
fs::path absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return {};
    fs::path path = utf8Path(value);
    return path.is_absolute() ? path : fs::path();
}

fs::path homeFolder() {
    fs::path home = absoluteFromEnvironment("HOME");
    if (!home.empty()) return home;
    // sysconf gives -1 when there is no fixed limit, so 16384 bytes are used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A user without an entry also gives 0, with found left null, so both are tested. pw_dir may
    // point into buffer, so it is copied into a path before buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        fs::path dir = utf8Path(found->pw_dir);
        if (dir.is_absolute()) return dir;
    }
    return {};
}

fs::path dataHome() {
    fs::path xdg = absoluteFromEnvironment("XDG_DATA_HOME");
    if (!xdg.empty()) return xdg;
    fs::path home = homeFolder();
    return home.empty() ? fs::path() : home / ".local" / "share";
}

// Makes every missing folder of `path` with mode 0700; 0 on success, else the errno.
int makeFolders(const fs::path& path) {
    // For /home/ann/x the prefix grows as /, /home, /home/ann, /home/ann/x, so each parent exists
    // before its child is made.
    fs::path prefix;
    for (const fs::path& part : path) {
        prefix /= part;
        struct stat status {};
        if (::stat(prefix.c_str(), &status) == 0) {
            if (!S_ISDIR(status.st_mode)) return ENOTDIR;
            continue;
        }
        if (::mkdir(prefix.c_str(), 0700) != 0) {
            // Saved first because the stat below may overwrite errno.
            int error = errno;
            // Another process may have made it in between.
            if (error == EEXIST && ::stat(prefix.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) continue;
            return error;
        }
    }
    return 0;
}

}  // namespace

fs::path getLocalAppDataPath(const std::string& folderName) {
    fs::path base = dataHome();
    if (base.empty()) {
        marqo::logError("Unable to find the user data folder: neither XDG_DATA_HOME nor HOME is usable.");
        return {};
    }
    // An absolute folderName would replace base in this join.
    fs::path folder = base / utf8Path(folderName);
    if (int error = makeFolders(folder); error != 0) {
        marqo::logError("Unable to create the user data folder " + marqo::quotePathForLog(folder.string()) +
                        ": " + std::error_code(error, std::generic_category()).message());
        return {};
    }
    return folder;
}

}  // namespace nimbwin
