#include "engine/image/BitmapResampler.h"
#include "engine/image/GenericBitmap.h"
#include "engine/image/ImageDecoders.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>
#include <cstdio>

#include "tests/engine/PngTestSupport.h"

namespace marqo {
namespace {

// ---- encoders for fixtures made in the test itself ----

std::vector<uint8_t> encodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
    return testing::encodePngAs<std::vector<uint8_t>>(width, height, rgba);
}

// A uniform `value`, or with `pattern` a diagonal stripe pattern whose blocks all take many bytes;
// `progressive` writes the library's standard series of scans in place of a single one.
std::vector<uint8_t> encodeJpeg(uint32_t width, uint32_t height, int components, J_COLOR_SPACE space,
                                uint8_t value, bool pattern = false, bool progressive = false) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(width * components, value);
    while (info.next_scanline < height) {
        if (pattern) {
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = static_cast<uint8_t>((i * 37 + info.next_scanline * 91) % 251);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

using testing::withDeclaredSize;

// Rewrites a baseline JPEG's frame header so it declares another size.
std::vector<uint8_t> withDeclaredJpegSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height) {
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xC0) continue;
        // marker, 2 length bytes, 1 precision byte, then height and width, big-endian
        jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
        jpeg[i + 6] = static_cast<uint8_t>(height);
        jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
        jpeg[i + 8] = static_cast<uint8_t>(width);
        break;
    }
    return jpeg;
}

// Where a baseline JPEG's compressed data start (after its start-of-scan header), and how many
// bytes they take before the end marker that closes the file.
std::pair<size_t, size_t> jpegData(const std::vector<uint8_t>& jpeg) {
    for (size_t i = 0; i + 3 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            const size_t start = i + 2 + (size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
            return {start, jpeg.size() - 2 - start};
        }
    }
    ADD_FAILURE() << "no start of scan";
    return {jpeg.size(), 0};
}

// The JPEG up to the first `kept` bytes of its compressed data; with `endMarker` the end marker
// follows.
std::vector<uint8_t> withCutJpegData(const std::vector<uint8_t>& jpeg, size_t kept, bool endMarker) {
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpegData(jpeg).first + kept));
    if (endMarker) out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// ---- resampler ----

TEST(BitmapResampler, HalvingAveragesBlocksAndTruncates) {
    std::vector<uint8_t> src(4 * 4 * 4, 0);
    const uint8_t block[4] = {10, 11, 12, 13};  // pixels (0,0) (1,0) (0,1) (1,1), channel 0
    src[(0 * 4 + 0) * 4] = block[0];
    src[(0 * 4 + 1) * 4] = block[1];
    src[(1 * 4 + 0) * 4] = block[2];
    src[(1 * 4 + 1) * 4] = block[3];
    const auto out = BitmapResampler(4, 4, src).resample(2, 2);
    ASSERT_EQ(out.size(), 2u * 2 * 4);
    EXPECT_EQ(out[0], 11);  // 46 / 4 = 11.5
}

TEST(BitmapResampler, ThreeToTwoWeighsTheMiddleColumnHalf) {
    const std::vector<uint8_t> src = {0, 0, 0, 0, 90, 0, 0, 0, 180, 0, 0, 0};
    const auto out = BitmapResampler(3, 1, src).resample(2, 1);
    EXPECT_EQ(out[0], 30);   // (0 * 1 + 90 * 0.5) / 1.5
    EXPECT_EQ(out[4], 150);  // (90 * 0.5 + 180 * 1) / 1.5
}

TEST(BitmapResampler, EnlargingRepeatsThePixel) {
    const std::vector<uint8_t> src = {1, 2, 3, 4};
    const auto out = BitmapResampler(1, 1, src).resample(2, 2);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
}

// ---- bitmap ----

TEST(GenericBitmap, CreateIsTransparentBlack) {
    const auto b = GenericBitmap::create(2, 1);
    EXPECT_EQ(b->pixels, std::vector<uint8_t>(8, 0));
}

TEST(GenericBitmap, FillRectClipsAndOrdersItsRanges) {
    struct Case {
        std::pair<int32_t, int32_t> x;
        std::vector<int> filledColumns;
    };
    const std::vector<Case> cases = {
        {{5, 2}, {2, 3, 4}}, {{-3, 2}, {0, 1}}, {{6, 8}, {6, 7}}, {{3, 3}, {}}, {{9, 20}, {}},
    };
    for (const auto& c : cases) {
        auto b = GenericBitmap::create(8, 1);
        b->fillRect(c.x, {0, 1}, 0xAABBCCDD);
        std::vector<int> filled;
        for (int x = 0; x < 8; ++x)
            if (b->pixels[x * 4] != 0) filled.push_back(x);
        EXPECT_EQ(filled, c.filledColumns) << c.x.first << "," << c.x.second;
    }
    auto b = GenericBitmap::create(1, 1);
    b->fillRect({0, 1}, {0, 1}, 0xAABBCCDD);
    EXPECT_EQ(b->pixels, (std::vector<uint8_t>{0xDD, 0xCC, 0xBB, 0xAA}));  // R in the low byte
}

TEST(GenericBitmap, PngRoundTripsPixels) {
    const std::vector<uint8_t> rgba = {1, 2, 3, 4, 250, 251, 252, 253};
    const auto b = GenericBitmap::loadPng(encodePng(2, 1, rgba));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width, 2u);
    EXPECT_EQ(b->height, 1u);
    EXPECT_EQ(b->pixels, rgba);
}

TEST(GenericBitmap, JpegDecodesToOpaqueRgbaIncludingGreyscale) {
    for (auto [components, space] : {std::pair{3, JCS_RGB}, std::pair{1, JCS_GRAYSCALE}}) {
        const auto b = GenericBitmap::loadJpeg(encodeJpeg(9, 5, components, space, 128));
        ASSERT_TRUE(b) << components;
        EXPECT_EQ(b->width, 9u);
        EXPECT_EQ(b->height, 5u);
        ASSERT_EQ(b->pixels.size(), 9u * 5 * 4);
        for (size_t i = 0; i < b->pixels.size(); i += 4) {
            EXPECT_NEAR(b->pixels[i], 128, 3);
            EXPECT_EQ(b->pixels[i + 3], 255);
        }
    }
}

TEST(GenericBitmap, BadOrForeignDataGivesNoBitmap) {
    const auto png = encodePng(2, 1, std::vector<uint8_t>(8, 7));
    const auto jpeg = encodeJpeg(4, 4, 3, JCS_RGB, 9);
    const auto striped = encodeJpeg(64, 64, 3, JCS_RGB, 0, true);
    const size_t stripedData = jpegData(striped).second;
    struct Case {
        const char* name;
        bool jpegDecoder;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"png as jpeg", true, png},
        {"jpeg as png", false, jpeg},
        {"empty jpeg", true, {}},
        {"empty png", false, {}},
        {"truncated png", false, std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"truncated jpeg", true, std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)},
        {"cmyk jpeg", true, encodeJpeg(4, 4, 4, JCS_CMYK, 9)},
        {"png declaring 100000 x 100000", false, withDeclaredSize(png, 100000, 100000)},
        {"jpeg declaring 65000 x 65000", true, withDeclaredJpegSize(jpeg, 65000, 65000)},
        // The decoder would paint what is missing grey: tiny files must not become huge images.
        {"jpeg declaring 4000 x 4000 over 4 x 4 of data", true, withDeclaredJpegSize(jpeg, 4000, 4000)},
        {"jpeg whose data stop at a third, end marker kept", true,
         withCutJpegData(striped, stripedData / 3, true)},
        {"jpeg whose data stop at a third", true, withCutJpegData(striped, stripedData / 3, false)},
        {"jpeg whose data stop after one byte", true, withCutJpegData(striped, 1, true)},
    };
    for (const auto& c : cases) {
        const auto b = c.jpegDecoder ? GenericBitmap::loadJpeg(c.bytes) : GenericBitmap::loadPng(c.bytes);
        EXPECT_FALSE(b) << c.name;
    }
}

TEST(GenericBitmap, JpegCutOnlyInItsLastRowOfBlocksStillDecodes) {
    const auto striped = encodeJpeg(64, 64, 3, JCS_RGB, 0, true);
    const size_t data = jpegData(striped).second;
    ASSERT_GT(data, 400u);  // four rows of blocks, each far longer than the cut below
    auto progressive = encodeJpeg(64, 64, 3, JCS_RGB, 0, true, true);
    progressive.resize(progressive.size() - 2);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"whole", striped},
        {"without its end marker", withCutJpegData(striped, data, false)},
        {"last data bytes cut, end marker kept", withCutJpegData(striped, data - 8, true)},
        {"last data bytes cut", withCutJpegData(striped, data - 8, false)},
        {"progressive, without its end marker", progressive},
    };
    for (const auto& c : cases) {
        const auto b = GenericBitmap::loadJpeg(c.bytes);
        ASSERT_TRUE(b) << c.name;
        EXPECT_EQ(b->width, 64u) << c.name;
        EXPECT_EQ(b->height, 64u) << c.name;
    }
}

TEST(GenericBitmap, ResizedKeepsAUniformColour) {
    auto b = GenericBitmap::create(5, 3);
    b->fillRect({0, 5}, {0, 3}, 0xFF204080);
    const auto r = b->resized(2, 7);
    EXPECT_EQ(r->width, 2u);
    EXPECT_EQ(r->height, 7u);
    for (size_t i = 0; i < r->pixels.size(); i += 4) EXPECT_EQ(r->pixels[i], 0x80);
}

TEST(GenericBitmap, JpegForAGivenSizeDecodesAtTheSmallestOfTheDecodersScalesThatCoversIt) {
    const std::vector<uint8_t> jpeg = encodeJpeg(2048, 1024, 3, JCS_RGB, 90);
    struct Case {
        uint64_t minWidth, minHeight, width, height;
    };
    const Case cases[] = {
        {256, 128, 256, 128},      // 1/8 covers it
        {256, 256, 512, 256},      // 1/8 is too low, 2/8 covers it
        {300, 100, 512, 256},      // 2/8
        {2048, 1024, 2048, 1024},  // only the whole size
        {4096, 4096, 2048, 1024},  // larger than the picture: the whole size
    };
    for (const Case& c : cases) {
        const auto b = GenericBitmap::loadJpeg(jpeg, c.minWidth, c.minHeight);
        ASSERT_TRUE(b) << c.minWidth << "x" << c.minHeight;
        EXPECT_EQ(b->width, c.width);
        EXPECT_EQ(b->height, c.height);
        EXPECT_EQ(b->pixels.size(), c.width * c.height * 4);
        EXPECT_EQ(b->pixels[0], 90);
        EXPECT_EQ(b->pixels[3], 255);
    }
    // Without a size, and for bytes that are not a JPEG, as before.
    EXPECT_EQ(GenericBitmap::loadJpeg(jpeg)->width, 2048u);
    EXPECT_FALSE(GenericBitmap::loadJpeg(encodePng(2, 2, std::vector<uint8_t>(16, 1)), 1, 1));
}

TEST(ImageDecoders, DecodeMemoryIsReadFromTheHeaderWithTheCoefficientsOfAProgressiveJpeg) {
    const std::vector<uint8_t> png = encodePng(300, 200, std::vector<uint8_t>(300 * 200 * 4, 7));
    EXPECT_EQ(pngDecodeBytes(png), 300u * 200 * 4);
    // A baseline JPEG holds its scaled rows (and their copy); a progressive one also every
    // block's coefficients: 2048 x 1024 at 4:2:0 is 1.5 samples a pixel, 2 bytes each.
    const uint64_t scaledRows = 512u * 256 * 4 * 2;
    EXPECT_EQ(jpegDecodeBytes(encodeJpeg(2048, 1024, 3, JCS_RGB, 90), 256, 256), scaledRows);
    EXPECT_EQ(jpegDecodeBytes(encodeJpeg(2048, 1024, 3, JCS_RGB, 90, false, true), 256, 256),
              scaledRows + 2048u * 1024 * 3);
    // Not an image the decoder takes: nothing to hold.
    EXPECT_EQ(pngDecodeBytes({1, 2, 3}), 0u);
    EXPECT_EQ(jpegDecodeBytes(png, 1, 1), 0u);
    EXPECT_EQ(pngDecodeBytes(withDeclaredSize(png, 1u << 14, 1u << 14)), 0u);  // above the pixel limit
}

}  // namespace
}  // namespace marqo
