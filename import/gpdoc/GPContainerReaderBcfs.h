#pragma once
// The BCFS sector file system inside GPX files: "BCFS", then 4096-byte sectors. A sector from
// number 1 on that starts with the entry type 2 describes a file: its zero-terminated name at
// offset 4, its size at offset 140 and, from offset 148, the numbers of the sectors that hold its
// data, ended by a 0. Real images end with a partial sector.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace gpdoc {

struct BcfsEntry {
    std::vector<int32_t> sectors;  // in order
    uint32_t size = 0;
};

using BcfsTable = std::map<std::string, BcfsEntry>;

// Reads the file table. An image of 3 bytes or fewer gives an empty table; one that does not
// start with "BCFS" throws UnrecognizedFileFormat. An entry whose name, size or sector list runs
// past the image, or whose size exceeds the image, throws CorruptFile, as do files that together
// list more sectors than the image holds. An entry keeps the indexes its size needs.
BcfsTable readBcfsTable(std::span<const char> image);

// The bytes of file `name`, exactly its size (a sector list shorter than the size needs leaves
// the tail zero). Throws UnrecognizedFileFormat for an unknown name and CorruptFile for a sector
// whose data lies outside the image.
std::vector<char> extractBcfsFile(std::span<const char> image, const BcfsTable& table,
                                  const std::string& name);

}  // namespace gpdoc
