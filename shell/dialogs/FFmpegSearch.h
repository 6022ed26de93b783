#pragma once
// Finds the ffmpeg program to propose in the settings dialog: the first regular, executable file
// named "ffmpeg" in the directories of the search path (absolute entries only, in order), then in
// /usr/local/bin and /usr/bin. A file that its group or everyone may write is passed over: the
// program would later run whatever another user put there. No disk is walked.
//
// Thread safety: a pure function over the file system; any thread.

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace marqo {

// The directories looked in for `pathVariable` (the value of PATH), in order.
std::vector<std::filesystem::path> ffmpegSearchDirectories(const std::string& pathVariable);

// Whether `file` is a regular file (links followed) its owner may run and neither its group nor
// others may write.
bool isTrustedExecutable(const std::filesystem::path& file);

// The first trusted "ffmpeg" of the directories; none when `stop` is set before it is found.
std::optional<std::filesystem::path> findFFmpeg(const std::string& pathVariable,
                                                const std::atomic<bool>& stop);

}  // namespace marqo
