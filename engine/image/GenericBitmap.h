#pragma once
// An RGBA image in memory (8 bits per channel, rows from the top): created blank, loaded from
// JPEG or PNG bytes, scaled, painted with filled rectangles and turned into a texture.
// A bitmap is used by one thread at a time; createTexture belongs on the rendering thread.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace brisel {
class Texture;
}

namespace marqo {

class GenericBitmap {
  public:
    std::vector<uint8_t> pixels;
    uint64_t width = 0;
    uint64_t height = 0;

    // width x height transparent black pixels.
    static std::shared_ptr<GenericBitmap> create(uint64_t width, uint64_t height);
    // The decoded image, or an empty pointer when the bytes are not an image the decoder reads.
    static std::shared_ptr<GenericBitmap> loadJpeg(const std::vector<uint8_t>& bytes);
    static std::shared_ptr<GenericBitmap> loadPng(const std::vector<uint8_t>& bytes);
    // A JPEG decoded at the smallest of the decoder's own scales that still covers
    // minWidth x minHeight (for a picture about to be scaled down to that size).
    static std::shared_ptr<GenericBitmap> loadJpeg(const std::vector<uint8_t>& bytes, uint64_t minWidth,
                                                   uint64_t minHeight);

    // A new bitmap of that size, area-averaged from this one.
    std::shared_ptr<GenericBitmap> resized(uint64_t newWidth, uint64_t newHeight) const;

    // Paints the pixels inside both ranges (in either order, clipped to the bitmap) with the
    // colour, stored as one little-endian word: R in the low byte, A in the high byte.
    void fillRect(std::pair<int32_t, int32_t> xRange, std::pair<int32_t, int32_t> yRange, uint32_t colour);

    // A new atlas holding a copy of the pixels, and its whole texture. Defined by the engine
    // target (it needs the atlas), so only code linking the engine may call it.
    std::shared_ptr<brisel::Texture> createTexture() const;
};

}  // namespace marqo
