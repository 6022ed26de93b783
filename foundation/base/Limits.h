#pragma once
// Limits on what files from outside may make the program read, allocate or walk.
// Guitar Pro files, ".svd" containers, MP3/WAV, images, JSON, XML and zip archives are hostile:
// every size and count taken from them is checked against a number here. Each number says
// where it comes from; raise one only with a reason.

#include <cstddef>
#include <cstdint>

namespace marqo::limits {

// ---- Text formats ---------------------------------------------------------------------------
// Nesting of JSON arrays/objects: real configuration and documents nest fewer than 20 levels;
// 512 keeps a recursive reader far from the stack's end.
inline constexpr int kJsonMaxDepth = 512;
// Nesting of XML elements: a "score.gpif" nests about 10 levels.
inline constexpr int kXmlMaxDepth = 256;

}  // namespace marqo::limits
