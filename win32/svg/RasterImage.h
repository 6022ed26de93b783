#pragma once
// A 32-bit image as the SVG renderer draws it: pixel (x, y) at index x + y * width, each value
// 0xAARRGGBB (in memory blue, green, red, alpha). A new image is white with alpha 0.

#include <cstdint>
#include <vector>

namespace nimbsvg {

struct RasterImage {
    static constexpr uint32_t kBlank = 0x00FFFFFF;

    int64_t width = 0;
    int64_t height = 0;
    std::vector<uint32_t> pixels;

    RasterImage() = default;
    RasterImage(int64_t width, int64_t height)
        : width(width), height(height), pixels(static_cast<std::size_t>(width * height), kBlank) {}

    uint32_t at(int64_t x, int64_t y) const { return pixels[static_cast<std::size_t>(x + y * width)]; }
};

}  // namespace nimbsvg
