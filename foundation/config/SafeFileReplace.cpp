#include "foundation/config/SafeFileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "foundation/base/Log.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;

std::string systemMessage(int error) {
    return std::error_code(error, std::generic_category()).message();
}

std::string failure(const char* what, const fs::path& path, int error) {
    return std::string(what) + " " + quotePathForLog(path.string()) + ": " + systemMessage(error);
}

// Writes everything, retrying short writes and interruptions; 0 or the errno.
int writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        content.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

// Creates `path` with the content, on disk before it returns; empty or the error.
std::string writeDurably(const fs::path& path, std::string_view content) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return failure("cannot create", path, errno);
    if (int error = writeAll(fd, content); error != 0) {
        ::close(fd);
        return failure("cannot write", path, error);
    }
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        return failure("cannot flush", path, error);
    }
    if (::close(fd) != 0) return failure("cannot close", path, errno);
    return {};
}

// Keeps the current version of `file` as `old`; a missing file (the first save) is no error.
// Losing only this spare copy does not stop the save, so it is a warning.
void keepOldVersion(const fs::path& file, const fs::path& old) {
    if (::link(file.c_str(), old.c_str()) == 0 || errno == ENOENT) return;
    std::error_code ec;
    fs::copy_file(file, old, fs::copy_options::overwrite_existing, ec);
    if (ec)
        logWarning("Unable to keep the previous version as " + quotePathForLog(old.string()) + ": " +
                   ec.message());
}

void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string replaceFileKeepingOld(const fs::path& file, std::string_view content) {
    fs::path next = file;
    next += "_next";
    fs::path old = file;
    old += "_old";

    std::string error = writeDurably(next, content);
    if (error.empty() && ::unlink(old.c_str()) != 0 && errno != ENOENT)
        error = failure("cannot remove", old, errno);
    if (error.empty()) {
        keepOldVersion(file, old);
        if (::rename(next.c_str(), file.c_str()) != 0) error = failure("cannot rename", next, errno);
    }
    if (!error.empty()) {
        ::unlink(next.c_str());
        return error;
    }
    syncFolder(file.parent_path());
    return {};
}

}  // namespace marqo
