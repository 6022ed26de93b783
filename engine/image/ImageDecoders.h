#pragma once
// The two image decoders: JPEG through libjpeg, PNG through libpng's simplified API, both from a
// whole encoded file in memory to 8-bit RGBA rows from the top. They keep no state and may run
// on any thread. Bad data gives false, never an exception; an image whose header declares more
// than marqo::limits::kImageMaxPixels is refused before anything is allocated for it, and a JPEG
// whose compressed data stop before a scan's last row of blocks is refused (not painted grey).

#include <cstdint>
#include <vector>

namespace marqo {

bool decodeJpeg(const std::vector<uint8_t>& bytes, uint64_t& width, uint64_t& height,
                std::vector<uint8_t>& pixels);
bool decodePng(const std::vector<uint8_t>& bytes, uint64_t& width, uint64_t& height,
               std::vector<uint8_t>& pixels);

}  // namespace marqo
