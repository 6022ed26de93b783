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
// The same at the smallest of libjpeg's own scales (1/8, 2/8 ... 8/8) whose output still covers
// minWidth x minHeight, the whole size when none smaller does: an 8192 x 8192 picture wanted at
// 256 x 256 decodes to 1024 x 1024 without ever holding the whole size.
bool decodeJpeg(const std::vector<uint8_t>& bytes, uint64_t& width, uint64_t& height,
                std::vector<uint8_t>& pixels, uint64_t minWidth, uint64_t minHeight);
bool decodePng(const std::vector<uint8_t>& bytes, uint64_t& width, uint64_t& height,
               std::vector<uint8_t>& pixels);

// The memory a decode holds at its peak, read from the header alone: the pixels it makes and,
// for a progressive (multi-scan) JPEG, the coefficients libjpeg keeps for the whole image.
// 0 when the header is not one the decoder takes.
uint64_t pngDecodeBytes(const std::vector<uint8_t>& bytes);
uint64_t jpegDecodeBytes(const std::vector<uint8_t>& bytes, uint64_t minWidth, uint64_t minHeight);

}  // namespace marqo
