#include "import/gpdoc/GPContainerReaderBcfs.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "import/gpdoc/GPExceptions.h"

namespace gpdoc {
namespace {

constexpr std::size_t kSectorSize = 4096;
constexpr std::size_t kHeaderSize = 4;  // "BCFS"
constexpr int32_t kFileEntry = 2;
constexpr std::size_t kNameOffset = 4;
constexpr std::size_t kSizeOffset = 140;
constexpr std::size_t kSectorListOffset = 148;

// A little-endian 32-bit field at `at`; the caller has checked that it lies inside the image.
uint32_t field(std::span<const char> image, std::size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(image[at + i])) << (8 * i);
    return value;
}

bool fits(std::span<const char> image, std::size_t at, std::size_t bytes) {
    return at <= image.size() && bytes <= image.size() - at;
}

// Every index list lies on the same 4-byte grid, so a list that starts inside one already walked
// ends at the same 0. Remembering the last walk keeps reading the table linear in the image, however
// many entries' lists run through one another.
struct WalkedList {
    std::size_t from = 0;
    std::size_t end = 0;  // the field holding the 0 that ended the walk; 0: nothing walked yet
};

// The entry's name: the bytes before its first 0, inside the name field (a name filling the
// whole field has no 0). Bounded by the field, so scanning every sector stays linear.
std::string readName(std::span<const char> image, std::size_t sector) {
    if (!fits(image, sector, kSizeOffset)) throw CorruptFile("BCFS file name runs past the image");
    const auto nameStart = image.begin() + static_cast<std::ptrdiff_t>(sector + kNameOffset);
    const auto fieldEnd = image.begin() + static_cast<std::ptrdiff_t>(sector + kSizeOffset);
    return std::string(nameStart, std::find(nameStart, fieldEnd, '\0'));
}

BcfsEntry readFileEntry(std::span<const char> image, std::size_t sector, WalkedList& walked) {
    BcfsEntry entry;
    if (!fits(image, sector + kSizeOffset, 4)) throw CorruptFile("BCFS file size lies past the image");
    entry.size = field(image, sector + kSizeOffset);
    // A file cannot hold more than the image it lives in; checked before anything is allocated.
    if (entry.size > image.size()) throw CorruptFile("BCFS file larger than its image");
    // Only the sectors the size needs are kept: extraction never reads further down the list.
    const std::size_t needed = entry.size / kSectorSize + (entry.size % kSectorSize != 0 ? 1 : 0);
    const std::size_t start = sector + kSectorListOffset;
    std::size_t at = start;
    for (; entry.sectors.size() < needed; at += 4) {
        if (!fits(image, at, 4)) throw CorruptFile("BCFS sector list runs past the image");
        const auto index = static_cast<int32_t>(field(image, at));
        if (index == 0) break;
        entry.sectors.push_back(index);
    }
    // The list must still end with a 0 inside the image.
    if (walked.end != 0 && walked.from <= at && at <= walked.end) return entry;
    for (;; at += 4) {
        if (!fits(image, at, 4)) throw CorruptFile("BCFS sector list runs past the image");
        if (field(image, at) == 0) break;
    }
    walked = {start, at};
    return entry;
}

}  // namespace

BcfsTable readBcfsTable(std::span<const char> image) {
    BcfsTable table;
    if (image.size() <= 3) return table;
    if (image.size() < 4 || std::memcmp(image.data(), "BCFS", 4) != 0) throw UnrecognizedFileFormat();
    // The files' data sectors are sectors of the image, so together the table's files cannot list
    // more than the image holds (a partial last sector counts).
    const std::size_t imageSectors = (image.size() - kHeaderSize + kSectorSize - 1) / kSectorSize;
    // A later entry of a name replaces the earlier one, so only the last entry of each name is
    // read: lists of replaced entries are never walked, and hostile images repeating one name in
    // every sector cost no more than any other.
    std::map<std::string, std::size_t> lastEntry;
    // Sector 0 is never an entry; scanning stops at the first sector whose type field does not fit.
    for (std::size_t sector = kHeaderSize + kSectorSize; fits(image, sector, 4); sector += kSectorSize) {
        if (static_cast<int32_t>(field(image, sector)) != kFileEntry) continue;
        lastEntry[readName(image, sector)] = sector;
    }
    std::vector<std::pair<std::size_t, const std::string*>> entries;  // in image order
    for (const auto& [name, sector] : lastEntry) entries.emplace_back(sector, &name);
    std::sort(entries.begin(), entries.end());

    std::size_t listed = 0;
    WalkedList walked;
    for (const auto& [sector, name] : entries) {
        BcfsEntry entry = readFileEntry(image, sector, walked);
        listed += entry.sectors.size();
        if (listed > imageSectors) throw CorruptFile("BCFS files list more sectors than the image holds");
        table[*name] = std::move(entry);
    }
    return table;
}

std::vector<char> extractBcfsFile(std::span<const char> image, const BcfsTable& table,
                                  const std::string& name) {
    const auto found = table.find(name);
    if (found == table.end()) throw UnrecognizedFileFormat();
    const BcfsEntry& entry = found->second;
    std::vector<char> out(entry.size);
    std::size_t remaining = entry.size;
    for (std::size_t i = 0; i < entry.sectors.size() && remaining > 0; ++i) {
        const int32_t index = entry.sectors[i];
        const std::size_t count = std::min(remaining, kSectorSize);
        const std::size_t from = kHeaderSize + static_cast<std::size_t>(index) * kSectorSize;
        if (index < 0 || !fits(image, from, count)) throw CorruptFile("BCFS sector lies outside the image");
        std::memcpy(out.data() + i * kSectorSize, image.data() + from, count);
        remaining -= count;
    }
    return out;
}

}  // namespace gpdoc
