#include "foundation/config/SafeFileReplace.h"

#include <unistd.h>

#include <cerrno>

#include "foundation/base/DurableFile.h"
#include "foundation/base/Log.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;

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

}  // namespace

std::string replaceFileKeepingOld(const fs::path& file, std::string_view content) {
    fs::path next = file;
    next += "_next";
    fs::path old = file;
    old += "_old";

    std::string error = writeFileDurably(next, content, 0600);
    if (error.empty() && ::unlink(old.c_str()) != 0 && errno != ENOENT)
        error = fileFailure("cannot remove", old, errno);
    if (error.empty()) {
        keepOldVersion(file, old);
        if (::rename(next.c_str(), file.c_str()) != 0) error = fileFailure("cannot rename", next, errno);
    }
    if (!error.empty()) {
        ::unlink(next.c_str());
        return error;
    }
    syncFolder(file.parent_path());
    return {};
}

}  // namespace marqo
