#pragma once
// Key paths name a value inside a tree of nimbjson::json objects: member names separated by
// '/' or '\' (both, whatever the platform's own separator), as the configuration and
// json::at(path) read them.
//
// Thread safety: free of shared state.

#include <string>
#include <string_view>
#include <vector>

namespace nimbjson {

// The member names of `path` in order; separators are skipped, so runs of them and leading
// or trailing ones give no empty name.
std::vector<std::string> splitKeyPath(std::string_view path);

}  // namespace nimbjson
