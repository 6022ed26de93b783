#pragma once
// Writing a file so that it is on disk, whole, before the caller goes on: every write is checked
// and retried until all bytes are taken (a short write is no success), the content is flushed to
// the disk and the file is closed, each step's failure reported with the path and the system's
// message. Replacing a file then takes a rename and a flush of the folder (syncFolder), without
// which a power cut shortly after the rename can bring the old file back.
//
// Thread safety: a DurableFile belongs to one thread; the free functions share no state.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace marqo {

class DurableFile {
  public:
    // Creates `path` (or empties the file there) with `mode` (less the process's umask).
    explicit DurableFile(const std::filesystem::path& path, mode_t mode = 0666);
    // Closes a file not finished (its content may not have reached the disk).
    ~DurableFile();
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    // Appends all of `bytes`; false once anything has failed (later writes do nothing).
    bool write(std::string_view bytes);
    // Flushes the content to the disk and closes the file; false once anything has failed.
    bool finish();
    // Empty while everything went well, else what failed first ("cannot write \"path\": ...").
    const std::string& error() const { return error_; }

  private:
    void fail(const char* what, int error);

    std::filesystem::path path_;
    int fd_ = -1;
    std::string error_;
};

// Creates `path` with `content`, on disk before it returns; empty or what failed.
std::string writeFileDurably(const std::filesystem::path& path, std::string_view content, mode_t mode = 0666);

// Flushes a folder's entries (a rename or a new file in it) to the disk; best effort.
void syncFolder(const std::filesystem::path& folder);

// The text of a failed step: what, the quoted path and the system's message for `error`.
std::string fileFailure(const char* what, const std::filesystem::path& path, int error);

}  // namespace marqo
