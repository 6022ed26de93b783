/*
 * Checks the loaders that turn PNG and SVG files into bitmaps, using files written to a temporary
 * directory and icons from the source tree. The two differ on failure: a PNG that can't be read
 * gives no bitmap, while an SVG that can't be used gives a blank one of the requested size. The
 * fixture writes the input, the loader runs on its path, and the tests compare the raw pixel
 * bytes. The last test runs both loaders on several threads at once.
 */
#include "win32/dialogs/BitmapLoaders.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "win32/window/Bitmap.h"

namespace nimbui {
namespace {

namespace fs = std::filesystem;

class BitmapLoaders : public ::testing::Test {
  protected:
    // A PNG of RGBA pixels, written with libpng.
    fs::path writePng(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba) {
        // libpng's simplified interface needs the structure zeroed and its version set before use.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = width;
        image.height = height;
        image.format = PNG_FORMAT_RGBA;
        const fs::path path = dir / name;
        // The zero stride means that rows are tightly packed, so rgba must hold width * height * 4
        // bytes.
        EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr));
        return path;
    }

    fs::path writeBytes(const std::string& name, const std::string& bytes) {
        const fs::path path = dir / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    marqo::testing::TempDir dir{"sv_loaders"};
};

TEST_F(BitmapLoaders, PngPixelsArriveAsBgra) {
    // Red, green, blue, half-transparent white.
    const std::vector<uint8_t> rgba{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    auto bitmap = loadPngBitmap(writePng("four.png", 2, 2, rgba));
    ASSERT_TRUE(bitmap);
    // Red and blue swap places: red 255, 0, 0, 255 becomes 0, 0, 255, 255. The last pixel keeps
    // its 255s beside alpha 128, so colours are not multiplied by alpha.
    const std::vector<uint8_t> expected{0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 128};
    EXPECT_EQ(bitmap->getPixels(), expected);
}

TEST_F(BitmapLoaders, UnreadablePngGivesNothing) {
    EXPECT_FALSE(loadPngBitmap(dir / "missing.png"));
    EXPECT_FALSE(loadPngBitmap(writeBytes("text.png", "not a picture")));
    // A directory exists and has a path like a file, but can't be read as one.
    EXPECT_FALSE(loadPngBitmap(dir.path()));
    // A valid header whose data is cut off.
    const fs::path whole = writePng("whole.png", 2, 2, std::vector<uint8_t>(16, 200));
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The signature takes 8 bytes and the IHDR chunk 25, so 40 bytes keep the whole header and
    // only 7 bytes of what follows. The size can be read but no pixels can.
    EXPECT_FALSE(loadPngBitmap(writeBytes("cut.png", bytes.substr(0, 40))));
}

TEST_F(BitmapLoaders, PngDeclaringAHugeSizeIsRefusedBeforeDecoding) {
    const fs::path small = writePng("small.png", 1, 1, {1, 2, 3, 4});
    std::ifstream in(small, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // IHDR: length at 8, type at 12, width at 16, height at 20, CRC of type and data at 29.
    auto put32 = [&](std::size_t at, uint32_t v) {
        // PNG stores integers with the high byte first: i = 0 writes the top eight bits, i = 3 the
        // lowest.
        for (int i = 0; i < 4; ++i) bytes[at + i] = char(v >> (24 - 8 * i));
    };
    // 100000 by 100000 pixels at 4 bytes each would need 40 GB, so decoding must not be attempted.
    put32(16, 100000);
    put32(20, 100000);
    // The checksum covers the 4 type bytes and 13 data bytes, 17 in all. Without a new one the
    // file would be refused for a bad checksum and the size would never be tested.
    put32(29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17)));
    EXPECT_FALSE(loadPngBitmap(writeBytes("huge.png", bytes)));
}

TEST_F(BitmapLoaders, SvgIconIsRenderedAtTheRequestedSize) {
    auto bitmap = loadSvgBitmap(fs::path(SV_SOURCE_DIR) / "assets/icons/play.svg", 16);
    ASSERT_TRUE(bitmap);
    const std::vector<uint8_t> pixels = bitmap->getPixels();
    ASSERT_EQ(pixels.size(), 16u * 16u * 4u);
    int opaque = 0;
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4. A blank
    // bitmap, which is what a failed load gives, would count zero here.
    for (std::size_t i = 3; i < pixels.size(); i += 4) opaque += pixels[i] == 255;
    EXPECT_GT(opaque, 16);
}

// Above its viewBox size (the logo at 128 pixels from a 64-pixel box, toolbar icons at 192 DPI)
// an icon is drawn at the asked size: smooth edges one pixel wide, not stretched pixel blocks.
TEST_F(BitmapLoaders, SvgAboveItsViewBoxSizeHasSmoothOnePixelEdges) {
    constexpr int kSide = 128;
    auto bitmap = loadSvgBitmap(fs::path(SV_SOURCE_DIR) / "assets/icon.svg", kSide);
    ASSERT_TRUE(bitmap);
    const std::vector<uint8_t> pixels = bitmap->getPixels();
    ASSERT_EQ(pixels.size(), std::size_t(kSide) * kSide * 4);
    auto alpha = [&](int x, int y) { return pixels[(std::size_t(y) * kSide + x) * 4 + 3]; };
    int partial = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) partial += alpha(x, y) > 0 && alpha(x, y) < 255;
    // A smooth outline leaves partly covered pixels along its whole length, so more than one per
    // row is expected on average.
    EXPECT_GT(partial, kSide) << "no anti-aliased edge";
    // The shield's left edge across its middle row.
    const int row = kSide / 2;
    int firstCovered = -1, firstOpaque = -1;
    // Walks in from the left and notes the first pixel with any coverage and the first with full
    // coverage, then stops.
    for (int x = 0; x < kSide && firstOpaque < 0; ++x) {
        if (firstCovered < 0 && alpha(x, row) > 0) firstCovered = x;
        if (alpha(x, row) == 255) firstOpaque = x;
    }
    ASSERT_GE(firstCovered, 0);
    // Doubling a 64-pixel picture would make a partly covered edge pixel two wide, a distance of
    // 2. Drawn at 128 directly, the distance is at most 1.
    EXPECT_LE(firstOpaque - firstCovered, 1);
}

TEST_F(BitmapLoaders, UnusableSvgGivesABlankBitmapOfTheSize) {
    // The cases are a missing file, text that isn't XML, a root other than svg, an svg without a
    // viewBox, and 400 nested groups that are never closed.
    const fs::path files[] = {
        dir / "missing.svg",
        writeBytes("text.svg", "not xml at all"),
        writeBytes("html.svg", "<html><body/></html>"),
        writeBytes("nobox.svg", "<svg><path d=\"M 0 0 L 9 9 Z\"/></svg>"),
        writeBytes("nested.svg",
                   [] {
                       std::string s;
                       for (int i = 0; i < 400; ++i) s += "<g>";
                       return s + ">";
                   }()),
    };
    for (const fs::path& file : files) {
        auto bitmap = loadSvgBitmap(file, 24);
        ASSERT_TRUE(bitmap) << file;
        // All bytes zero means fully transparent: 24 * 24 * 4 = 2304 of them.
        EXPECT_EQ(bitmap->getPixels(), std::vector<uint8_t>(24 * 24 * 4, 0)) << file;
    }
}

// The toolbar and the about dialog run the loaders on workers: they touch no window.
TEST_F(BitmapLoaders, ConcurrentLoadsOnWorkerThreads) {
    const fs::path png = writePng("worker.png", 3, 3, std::vector<uint8_t>(36, 90));
    const fs::path svg = fs::path(SV_SOURCE_DIR) / "assets/icon.svg";
    std::vector<std::thread> workers;
    // Each worker writes only its own element, so the counts need no lock. They are read after
    // every thread has been joined.
    std::vector<int> good(4, 0);
    for (int w = 0; w < 4; ++w) {
        // The index is captured by value because the loop changes it while the workers run.
        workers.emplace_back([&, w] {
            for (int i = 0; i < 5; ++i) {
                auto picture = loadPngBitmap(png);
                auto logo = loadSvgBitmap(svg, 48);
                // The 3 by 3 PNG gives 3 * 3 * 4 = 36 bytes.
                if (picture && picture->getPixels().size() == 36u && logo &&
                    logo->getPixels().size() == 48u * 48u * 4u) {
                    ++good[w];
                }
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(good, std::vector<int>(4, 5));
}

}  // namespace
}  // namespace nimbui
