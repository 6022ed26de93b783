#include "app/commands/CommandNumber.h"

#include <sstream>

namespace marqo {

std::optional<int> readStreamInt(const std::string& word) {
    std::istringstream in(word);
    int value = 0;
    in >> value;
    // A failed read leaves 0 when there was no number and the nearest limit when the number
    // did not fit.
    if (in.fail() && value != 0) return std::nullopt;
    return value;
}

}  // namespace marqo
