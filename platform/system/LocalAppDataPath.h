#pragma once
// The per-user data folder of the program: the sub-folder `folderName` of the user's data
// folder ($XDG_DATA_HOME, else ~/.local/share), created with mode 0700 when missing (and any
// missing parent with it). When the folder cannot be found or made, an error line says so and
// the result is an empty path; callers then keep nothing on disk rather than write into the
// working folder.
//
// Thread safety: free of shared state; may be called from any thread.

#include <filesystem>
#include <string>

namespace nimbwin {

std::filesystem::path getLocalAppDataPath(const std::string& folderName);

}  // namespace nimbwin
