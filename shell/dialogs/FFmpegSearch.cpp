/*
 * Turns a search path into a list of directories and tests one candidate file in each, in order,
 * until one passes.
 */
#include "shell/dialogs/FFmpegSearch.h"

#include <sys/stat.h>

namespace marqo {

std::vector<std::filesystem::path> ffmpegSearchDirectories(const std::string& pathVariable) {
    std::vector<std::filesystem::path> directories;
    size_t start = 0;
    // With `<=` the part after the last colon is handled too, even when empty; the next start is
    // then size + 1 and ends the loop. "/a::b:/c" gives /a and /c, and an empty variable leaves
    // just the two fixed directories.
    while (start <= pathVariable.size()) {
        size_t end = pathVariable.find(':', start);
        if (end == std::string::npos) end = pathVariable.size();
        const std::string entry = pathVariable.substr(start, end - start);
        // An empty or relative entry names the working folder: never searched.
        if (!entry.empty() && entry.front() == '/') directories.emplace_back(entry);
        start = end + 1;
    }
    directories.emplace_back("/usr/local/bin");
    directories.emplace_back("/usr/bin");
    return directories;
}

bool isTrustedExecutable(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) return false;
    if ((info.st_mode & S_IXUSR) == 0) return false;
    // Mode 0755 passes; 0775 fails on the group's write bit.
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<std::filesystem::path> findFFmpeg(const std::string& pathVariable,
                                                const std::atomic<bool>& stop) {
    for (const std::filesystem::path& directory : ffmpegSearchDirectories(pathVariable)) {
        // Checked once per directory, so a stop takes effect before the next file is tested.
        if (stop) return std::nullopt;
        const std::filesystem::path candidate = directory / "ffmpeg";
        if (isTrustedExecutable(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace marqo
