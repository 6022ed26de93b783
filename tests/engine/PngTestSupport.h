#pragma once
// PNG bytes made in the engine tests, in the byte container each test reads from
// (std::vector<uint8_t> or std::string).

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace marqo::testing {

// A width x height RGBA PNG of the pixels.
template <class Bytes>
Bytes encodePngAs(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    Bytes out(size, 0);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// Rewrites a PNG's IHDR size (and its CRC) so the header declares another size.
template <class Bytes>
Bytes withDeclaredSize(Bytes png, uint32_t width, uint32_t height) {
    const auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<typename Bytes::value_type>(v >> (24 - 8 * i));
    };
    put(16, width);  // 8 signature + 4 length + 4 "IHDR"
    put(20, height);
    put(29, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
    return png;
}

}  // namespace marqo::testing
