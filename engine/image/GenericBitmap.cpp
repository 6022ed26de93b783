/*
 * Makes RGBA bitmaps, blank or through the decoders, and scales or paints them. The loaders return
 * a bitmap only after its decoder has succeeded. Scaling and painting compute offsets from `width`
 * and `height`, so code that changes these public fields must keep `pixels` at width x height x 4
 * bytes.
 */
#include "engine/image/GenericBitmap.h"

#include "engine/image/BitmapResampler.h"
#include "engine/image/ImageDecoders.h"

#include <algorithm>

namespace marqo {
namespace {

using Decoder = bool (*)(const std::vector<uint8_t>&, uint64_t&, uint64_t&, std::vector<uint8_t>&);

std::shared_ptr<GenericBitmap> load(Decoder decode, const std::vector<uint8_t>& bytes) {
    auto bitmap = std::make_shared<GenericBitmap>();
    if (!decode(bytes, bitmap->width, bitmap->height, bitmap->pixels)) return {};
    return bitmap;
}

}  // namespace

std::shared_ptr<GenericBitmap> GenericBitmap::create(uint64_t width, uint64_t height) {
    auto bitmap = std::make_shared<GenericBitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels.assign(width * height * 4, 0);
    return bitmap;
}

std::shared_ptr<GenericBitmap> GenericBitmap::loadJpeg(const std::vector<uint8_t>& bytes) {
    // The Decoder parameter type selects the decodeJpeg overload without minimum sizes, which
    // decodes at full size.
    return load(decodeJpeg, bytes);
}

std::shared_ptr<GenericBitmap> GenericBitmap::loadJpeg(const std::vector<uint8_t>& bytes, uint64_t minWidth,
                                                       uint64_t minHeight) {
    auto bitmap = std::make_shared<GenericBitmap>();
    // The size that comes back is the decoder's, not the minimum: an 800 x 600 picture asked for
    // 150 x 100 yields 200 x 150 (2/8), since 1/8 gives only 100 x 75.
    if (!decodeJpeg(bytes, bitmap->width, bitmap->height, bitmap->pixels, minWidth, minHeight)) return {};
    return bitmap;
}

std::shared_ptr<GenericBitmap> GenericBitmap::loadPng(const std::vector<uint8_t>& bytes) {
    return load(decodePng, bytes);
}

std::shared_ptr<GenericBitmap> GenericBitmap::resized(uint64_t newWidth, uint64_t newHeight) const {
    auto bitmap = std::make_shared<GenericBitmap>();
    bitmap->width = newWidth;
    bitmap->height = newHeight;
    bitmap->pixels = BitmapResampler(width, height, pixels).resample(newWidth, newHeight);
    return bitmap;
}

void GenericBitmap::fillRect(std::pair<int32_t, int32_t> xRange, std::pair<int32_t, int32_t> yRange,
                             uint32_t colour) {
    // Gives a half-open range, so the larger end is not painted. For size 4, (5, -2) becomes [0,
    // 4), and (6, 9) becomes lo 6, hi 4, which the test below treats as empty.
    const auto clip = [](std::pair<int32_t, int32_t> range, uint64_t size) {
        const int64_t lo = std::max<int64_t>(0, std::min(range.first, range.second));
        const int64_t hi = std::min<int64_t>(static_cast<int64_t>(size), std::max(range.first, range.second));
        return std::pair<int64_t, int64_t>(lo, hi);
    };
    const auto [x0, x1] = clip(xRange, width);
    const auto [y0, y1] = clip(yRange, height);
    if (x0 >= x1 || y0 >= y1) return;
    // Shifting gives R, G, B, A in memory whatever the host's byte order: 0x80FF0000 is stored as
    // 00 00 FF 80, blue with alpha 128. Pixels are overwritten, not blended.
    const uint8_t bytes[4] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                              static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24)};
    for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x) std::copy(bytes, bytes + 4, &pixels[(y * width + x) * 4]);
}

}  // namespace marqo
