#pragma once
// Replaces a file's content so that a complete version of the file exists at every moment,
// even when the program dies or the disk fills up half-way:
//  1. write the new content to "<file>_next" (every write checked, flushed to disk, closed);
//  2. remove "<file>_old" and keep the current file under that name as a second link (a copy
//     where the file system has no links), so the file itself never goes away;
//  3. rename "<file>_next" over the file (atomic) and flush the folder.
// On failure the file is left as it was, "<file>_next" is removed, and the error is returned.
//
// Thread safety: free of shared state; callers serialise replacements of the same file.

#include <filesystem>
#include <string>
#include <string_view>

namespace marqo {

// Empty on success, else what failed (with the path and the system's message).
std::string replaceFileKeepingOld(const std::filesystem::path& file, std::string_view content);

}  // namespace marqo
