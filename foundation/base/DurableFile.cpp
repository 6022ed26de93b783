/*
 * Writes files through POSIX calls and keeps the first failure as text. The constructor opens,
 * write() loops until the bytes are taken, and finish() flushes before it closes. A recorded error
 * stops later writes, so callers may check once at the end.
 */
#include "foundation/base/DurableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "foundation/base/Log.h"

namespace marqo {

std::string fileFailure(const char* what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + quotePathForLog(path.string()) + ": " +
           std::error_code(error, std::generic_category()).message();
}

DurableFile::DurableFile(const std::filesystem::path& path, mode_t mode) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd_ < 0) fail("cannot create", errno);
}

DurableFile::~DurableFile() {
    if (fd_ >= 0) ::close(fd_);
}

void DurableFile::fail(const char* what, int error) {
    if (error_.empty()) error_ = fileFailure(what, path_, error);
}

bool DurableFile::write(std::string_view bytes) {
    if (!error_.empty()) return false;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", errno);
            return false;
        }
        // If the system takes 4 of 10 bytes, the loop offers the remaining 6.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool DurableFile::finish() {
    // Also reached by a second finish(), which returns false even when the first succeeded.
    if (fd_ < 0) return false;
    // EINVAL: the file is a device or pipe where flushing means nothing; the bytes went all the same.
    if (error_.empty() && ::fsync(fd_) != 0 && errno != EINVAL) fail("cannot flush", errno);
    const int closed = ::close(fd_);
    // Reset whatever close returned, so that the destructor cannot close a number that may by then
    // belong to another file.
    fd_ = -1;
    if (closed != 0) fail("cannot close", errno);
    return error_.empty();
}

std::string writeFileDurably(const std::filesystem::path& path, std::string_view content, mode_t mode) {
    DurableFile file(path, mode);
    file.write(content);
    file.finish();
    return file.error();
}

void syncFolder(const std::filesystem::path& folder) {
    // An empty path, as parent_path() gives for a bare file name, means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace marqo
