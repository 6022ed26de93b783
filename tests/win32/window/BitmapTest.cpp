/*
 * Runs bitmaps and paint contexts on real pixel buffers and compares the bytes that come back.
 * Pixels go in and out as rows of four bytes in the order blue, green, red, alpha. Drawing goes
 * through a memory context taken from the bitmap, and the tests that compare drawn pixels end that
 * context's scope before they read them. One test wraps a cairo context of its own, and the last
 * does its work on a second thread.
 */
#include "win32/window/Bitmap.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "win32/window/PaintDC.h"

namespace nimbwin {
namespace {

// An image whose every pixel differs: b = x, g = y, r = 10x + y, a varies and is often partial.
std::vector<uint8_t> numbered(int width, int height) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // No colour byte exceeds its alpha, as 10x + y is at most 30 + 20x + y, so the pixels
            // are also valid premultiplied ones. Keep images narrow: at x = 12 the alpha is 270 +
            // y and wraps past 255.
            pixels.insert(pixels.end(),
                          {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(10 * x + y),
                           static_cast<uint8_t>(30 + 20 * x + y)});
        }
    }
    return pixels;
}

TEST(Bitmap, BlankIsTransparentBlack) {
    EXPECT_EQ(Bitmap::CreateBlank(4, 2)->getPixels(), std::vector<uint8_t>(32, 0));
}

TEST(Bitmap, PixelsRoundTripWithSemiTransparencyKept) {
    const auto pixels = numbered(3, 2);
    auto bitmap = Bitmap::Create(3, 2, pixels);
    EXPECT_EQ(bitmap->getPixels(), pixels);
    // A memory context nobody draws with leaves them alone too.
    auto dc = bitmap->getMemoryDC();
    EXPECT_EQ(bitmap->getPixels(), pixels);
}

// Sizes round down: 5 x 3 at 0.5 is 2.5 x 1.5 and becomes 2 x 1. At 0.1 the width is 0.5 and
// becomes 0, and the call must still return an object that can be asked for it.
TEST(Bitmap, ScaledTruncatesTheSize) {
    auto half = Bitmap::Create(5, 3, numbered(5, 3))->scaled(0.5f);
    EXPECT_EQ(half->width(), 2);
    EXPECT_EQ(half->height(), 1);
    EXPECT_EQ(half->getPixels().size(), 2u * 1u * 4u);
    auto zero = Bitmap::Create(5, 3, numbered(5, 3))->scaled(0.1f);
    EXPECT_EQ(zero->width(), 0);
}

TEST(Bitmap, CropTakesTheSourcePixels) {
    const auto source = numbered(8, 8);
    // The rectangle is left, top, right, bottom with the last two exclusive, so the size is 6 - 2
    // = 4 by 5 - 2 = 3, and cropped pixel (0, 0) is source pixel (2, 2).
    auto cropped = Bitmap::Create(8, 8, source)->crop({2, 2, 6, 5});
    ASSERT_EQ(cropped->width(), 4);
    ASSERT_EQ(cropped->height(), 3);
    const auto pixels = cropped->getPixels();
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(pixels[(y * 4 + x) * 4 + c], source[((y + 2) * 8 + x + 2) * 4 + c])
                    << x << "," << y;
            }
        }
    }
}

TEST(Bitmap, AlphaBlendOverWhite) {
    struct Case {
        uint8_t red, alpha;  // the source pixel (pure red with that alpha)
        int constantAlpha;
        int expectedGreen;  // white's green left after blending, also blue's
    };
    // The two alphas multiply: 128 * 128 / 255 is about 64, which leaves 255 - 64 = 191 of white's
    // green. Rounding may differ by one, hence EXPECT_NEAR below. Red stays 255 because both
    // source and target have it in full.
    const Case cases[] = {
        {255, 255, 255, 0},   {255, 128, 255, 127}, {255, 255, 128, 127},
        {255, 128, 128, 191}, {255, 0, 255, 255},
    };
    for (const Case& c : cases) {
        auto white = Bitmap::Create(1, 1, {255, 255, 255, 255});
        auto source = Bitmap::Create(1, 1, {0, 0, c.red, c.alpha});
        {
            auto dc = white->getMemoryDC();
            dc->alphaBlend(0, 0, source, c.constantAlpha);
        }
        const auto out = white->getPixels();
        EXPECT_NEAR(out[0], c.expectedGreen, 1) << int(c.alpha) << " " << c.constantAlpha;
        EXPECT_NEAR(out[1], c.expectedGreen, 1) << int(c.alpha) << " " << c.constantAlpha;
        EXPECT_EQ(out[2], 255);
        EXPECT_EQ(out[3], 255);
    }
}

TEST(Bitmap, DrawCopiesAndMaskLimitsIt) {
    auto target = Bitmap::Create(2, 1, {9, 9, 9, 255, 9, 9, 9, 255});
    auto source = Bitmap::Create(2, 1, {1, 2, 3, 255, 4, 5, 6, 255});
    // Both mask pixels are black and differ only in alpha, so alpha alone decides: the first
    // source pixel is copied, the second leaves the target's 9, 9, 9.
    source->mask = Bitmap::Create(2, 1, {0, 0, 0, 255, 0, 0, 0, 0});
    {
        auto dc = target->getMemoryDC();
        dc->drawBitmap(0, 0, source);
    }
    EXPECT_EQ(target->getPixels(), (std::vector<uint8_t>{1, 2, 3, 255, 9, 9, 9, 255}));
}

TEST(PaintDC, RectangleFillsWithTheBrushAndOutlinesWithThePen) {
    auto bitmap = Bitmap::CreateBlank(5, 4);
    {
        auto dc = bitmap->getMemoryDC();
        // Colours given to the context have red in the low byte, while pixels start with blue, so
        // 0x0000FF reads back as {0, 0, 255, 255}.
        dc->setDCBrushColor(0x0000FF);  // red
        dc->setDCPenColor(0xFF0000);    // blue
        dc->rectangle({0, 0, 5, 4});
    }
    const auto pixels = bitmap->getPixels();
    auto at = [&](int x, int y) {
        const uint8_t* p = &pixels[(y * 5 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(0, 0), (std::vector<int>{255, 0, 0, 255}));
    // The far corner of a 5 x 4 bitmap belongs to the outline, so right and bottom are exclusive
    // and the pen stays inside them.
    EXPECT_EQ(at(4, 3), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(at(2, 2), (std::vector<int>{0, 0, 255, 255}));
}

TEST(PaintDC, StateOfAHandedInContextIsRestored) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_width(cr, 3.0);
    {
        PaintDC dc(cr);
        cairo_set_line_width(dc.cairo(), 7.0);
        dc.rectangle({0, 0, 2, 2});
    }
    // The wrapper's end must leave the caller's context alive and with its old line width. The
    // test still owns the context and the surface and releases them itself.
    EXPECT_EQ(cairo_get_line_width(cr), 3.0);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(Bitmap, WorksOnAWorkerThread) {
    std::vector<uint8_t> pixels;
    std::thread worker([&] {
        auto bitmap = Bitmap::Create(8, 8, numbered(8, 8));
        auto dc = bitmap->getMemoryDC();
        dc->rectangle({0, 0, 2, 2});
        pixels = bitmap->resized(4, 4)->crop({0, 0, 2, 2})->getPixels();
    });
    // The join must come before the read: it orders the worker's write to pixels ahead of the
    // check. The crop is 2 x 2 pixels of 4 bytes, 16 in all.
    worker.join();
    EXPECT_EQ(pixels.size(), 16u);
}

}  // namespace
}  // namespace nimbwin
