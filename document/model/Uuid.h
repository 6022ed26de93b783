#pragma once
// Random (version 4) UUID text.

#include <string>

namespace marqo {

// 16 bytes from the operating system's random source, version and variant bits set, written as
// lower-case hexadecimal in groups of 8-4-4-4-12 joined by "-". Throws
// boost::uuids::entropy_error when the random source fails.
std::string makeRandomUuid();

}  // namespace marqo
