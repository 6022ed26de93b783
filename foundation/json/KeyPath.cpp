/*
 * Cuts a key path into member names in a single scan from left to right.
 */
#include "foundation/json/KeyPath.h"

namespace nimbjson {

std::vector<std::string> splitKeyPath(std::string_view path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t end = path.find_first_of("/\\", start);
        const std::size_t stop = end == std::string_view::npos ? path.size() : end;
        if (stop > start) names.emplace_back(path.substr(start, stop - start));
        // Steps over the separator; after the last name this is size() + 1, which ends the loop.
        start = stop + 1;
    }
    return names;
}

}  // namespace nimbjson
