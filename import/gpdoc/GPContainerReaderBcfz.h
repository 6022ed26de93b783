#pragma once
// The BCFZ compression of GPX files: a bit-level LZ scheme whose output is the BCFS image.

#include <cstddef>
#include <span>
#include <vector>

namespace gpdoc {

// Decompresses a whole BCFZ stream ("BCFZ", a 4-byte size hint, then bit-packed chunks).
// Throws UnrecognizedFileFormat when the magic is not "BCFZ", CorruptFile when a back reference
// reaches before the start of the output or the output would exceed `maxBytes`.
std::vector<char> decompressBcfz(std::span<const char> input, std::size_t maxBytes);

}  // namespace gpdoc
