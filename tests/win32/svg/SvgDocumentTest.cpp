/*
 * Renders small SVG texts and compares the resulting pixels, the box they cover or the image size.
 * The helpers pathSvg() and renderText() lead from a path's attributes to a 16 by 16 image,
 * pixelRows() turns that into rows of '#' and '.', and drawnBox() gives the outermost drawn
 * pixels. Where a shape is tedious to write out, two path texts that must look the same are
 * compared instead. Colours are 32-bit values with alpha in the top byte, then red, green and
 * blue. The last test renders the program's own icons from the source folder.
 */
#include "win32/svg/SvgDocument.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/win32/svg/SvgTestSupport.h"

namespace nimbsvg {
namespace {

using test::Box;
using test::drawnBox;
using test::pathSvg;
using test::pixelRows;
using test::renderText;

TEST(SvgDocument, ClosedTriangleIsFilledAndTheRestStaysBlank) {
    const RasterImage image = renderText(pathSvg("d=\"M 0 0 L 10 0 L 10 10 Z\""));
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 16);
    std::vector<std::string> expected;
    for (int y = 0; y < 16; ++y) {
        std::string row(16, '.');
        if (y <= 10) {
            // Row y runs from the diagonal to the right edge with both ends drawn: row 3 covers
            // columns 3 to 10, and row 10 is the single pixel at column 10.
            for (int x = y; x <= 10; ++x) row[x] = '#';
        }
        expected.push_back(row);
    }
    EXPECT_EQ(pixelRows(image), expected);
}

// The same points as the triangle above without the Z, so neither the diagonal nor the inside is
// drawn.
TEST(SvgDocument, UnclosedPathIsOnlyOutlined) {
    const RasterImage image = renderText(pathSvg("d=\"M 0 0 L 10 0 L 10 10\""));
    std::vector<std::string> expected;
    for (int y = 0; y < 16; ++y) {
        std::string row(16, '.');
        // Columns 0 to 10 are 11 pixels, as a line includes both of its end points.
        if (y == 0) row.replace(0, 11, 11, '#');
        if (y <= 10) row[10] = '#';
        expected.push_back(row);
    }
    EXPECT_EQ(pixelRows(image), expected);
}

// Without a Z before it, the second M does not lift the pen: a line joins 5 1 and 8 8 as if L
// stood there.
TEST(SvgDocument, MoveInsideAPathContinuesTheSamePolyline) {
    EXPECT_EQ(pixelRows(renderText(pathSvg("d=\"M 1 1 L 5 1 M 8 8 L 12 8 Z\""))),
              pixelRows(renderText(pathSvg("d=\"M 1 1 L 5 1 L 8 8 L 12 8 Z\""))));
}

TEST(SvgDocument, InnerSquareOfOnePathLeavesAHole) {
    const RasterImage image =
        renderText(pathSvg("d=\"M 0 0 L 12 0 L 12 12 L 0 12 Z M 4 4 L 8 4 L 8 8 L 4 8 Z\""));
    // Both squares run in the same direction, so a rule that sums directions would fill the inner
    // one too. The hole shows that crossings are counted: a point inside both squares crosses two
    // edges and stays blank, one between them crosses one and is filled.
    EXPECT_EQ(image.at(2, 6), 0xFF000000u);
    EXPECT_EQ(image.at(10, 6), 0xFF000000u);
    EXPECT_EQ(image.at(6, 6), RasterImage::kBlank);
    EXPECT_EQ(image.at(5, 7), RasterImage::kBlank);
    EXPECT_EQ(image.at(4, 6), 0xFF000000u);  // the inner outline
    EXPECT_EQ(image.at(14, 6), RasterImage::kBlank);
}

TEST(SvgDocument, FillValues) {
    struct Case {
        const char* style;
        uint32_t color;
    };
    // A colour is '#' and six digits in either case; the short form, names and "none" give opaque
    // black. Digits count up to the first that is not hexadecimal: "#12zzzz" yields 0x12, which
    // lands in the blue byte, and "#zz0000" yields 0. A space after the colon spoils the value,
    // while one before a later name does not.
    const Case cases[] = {
        {"fill:#ff0000", 0xFFFF0000u},
        {"fill:#00Ff80", 0xFF00FF80u},
        {"stroke:#00ff00;fill:#0000ff", 0xFF0000FFu},
        {"fill:#0000ff; fill:#00ff00", 0xFF00FF00u},  // a later pair replaces an earlier one
        {"fill: #ff0000", 0xFF000000u},
        {"fill:#f00", 0xFF000000u},
        {"fill:red", 0xFF000000u},
        {"fill:none", 0xFF000000u},
        {"fill:#zz0000", 0xFF000000u},
        {"fill:#12zzzz", 0xFF000012u},
    };
    for (const Case& c : cases) {
        const RasterImage image =
            renderText(pathSvg(std::string("style=\"") + c.style + "\" d=\"M 0 0 L 8 0 L 8 8 L 0 8 Z\""));
        // A point well inside the square, away from its outline.
        EXPECT_EQ(image.at(4, 4), c.color) << c.style;
    }
}

TEST(SvgDocument, FillIsInheritedThroughGroupsUntilAnElementSetsIt) {
    const std::string square = "d=\"M 0 0 L 8 0 L 8 8 L 0 8 Z\"";
    struct Case {
        std::string body;
        uint32_t color;
    };
    // The search goes from the path outwards and ends at the first element that sets a fill.
    const Case cases[] = {
        {"<g style=\"fill:#00ff00\"><path " + square + "/></g>", 0xFF00FF00u},
        {"<g style=\"fill:#00ff00\"><g><path " + square + "/></g></g>", 0xFF00FF00u},
        {"<g style=\"fill:#00ff00\"><path style=\"fill:#0000ff\" " + square + "/></g>", 0xFF0000FFu},
        // A value that is no colour answers at once: the ancestors are not asked.
        {"<g style=\"fill:#00ff00\"><g style=\"fill:none\"><path " + square + "/></g></g>", 0xFF000000u},
        {"<path " + square + "/>", 0xFF123456u},  // the svg element's own style
    };
    for (const Case& c : cases) {
        // The svg element's colour differs from black, so a fill inherited from the top can be
        // told from the fallback for an invalid value.
        const RasterImage image =
            renderText("<svg viewBox=\"0 0 16 16\" style=\"fill:#123456\">" + c.body + "</svg>");
        EXPECT_EQ(image.at(4, 4), c.color) << c.body;
    }
}

TEST(SvgDocument, Transforms) {
    const std::string square = "d=\"M 1 1 L 2 1 L 2 2 L 1 2 Z\"";
    struct Case {
        std::string body;
        Box box;
    };
    // Boxes are left, top, right, bottom. In a list the rightmost entry acts first: with "scale(2)
    // matrix(1,0,0,1,1,1)" the corner 1 becomes 2 and then 4, and the corner 2 becomes 3 and then
    // 6. A group's transform likewise acts after the path's own. translate() has no effect, and an
    // entry with a bad argument is dropped together with those after it.
    const Case cases[] = {
        {"<path " + square + "/>", {1, 1, 2, 2}},
        {"<g transform=\"scale(2)\"><path " + square + "/></g>", {2, 2, 4, 4}},
        {"<g transform=\"scale(2 3)\"><path " + square + "/></g>", {2, 3, 4, 6}},
        {"<g transform=\"translate(5,5)\"><path " + square + "/></g>", {1, 1, 2, 2}},
        {"<g transform=\"matrix(1 0 0 1 5 5)\"><path " + square + "/></g>", {6, 6, 7, 7}},
        {"<g transform=\"scale(2) matrix(1,0,0,1,1,1)\"><path " + square + "/></g>", {4, 4, 6, 6}},
        // A path's own transform applies once.
        {"<path transform=\"scale(2)\" " + square + "/>", {2, 2, 4, 4}},
        {"<g transform=\"scale(2)\"><path transform=\"matrix(1 0 0 1 1 1)\" " + square + "/></g>",
         {4, 4, 6, 6}},
        // A stray character ends the list; what came before it stays.
        {"<g transform=\"scale(2) #x scale(3)\"><path " + square + "/></g>", {2, 2, 4, 4}},
        {"<g transform=\"scale(2 x) scale(3)\"><path " + square + "/></g>", {1, 1, 2, 2}},
    };
    // The svg element's own transform is not read.
    for (const Case& c : cases) {
        // If this scale(4) were applied, the first case would cover {4, 4, 8, 8}.
        const RasterImage image =
            renderText("<svg viewBox=\"0 0 16 16\" transform=\"scale(4)\">" + c.body + "</svg>");
        EXPECT_EQ(drawnBox(image), c.box) << c.body;
    }
}

TEST(SvgDocument, RequestedSizes) {
    struct Case {
        int width, height;
        int64_t expectedWidth, expectedHeight;
        Box box;  // of the square 0 0 to 4 4
    };
    // A 0 leaves that side to follow from the other: width 32 is twice the viewBox width of 16, so
    // the height becomes 2 * 8 = 16. With both given, the axes scale separately: 32 by 8 doubles x
    // and leaves y, so the square covers 8 by 4.
    const Case cases[] = {
        {0, 0, 16, 8, {0, 0, 4, 4}},
        {32, 0, 32, 16, {0, 0, 8, 8}},
        {0, 16, 32, 16, {0, 0, 8, 8}},
        {32, 8, 32, 8, {0, 0, 8, 4}},
    };
    for (const Case& c : cases) {
        const RasterImage image = renderText(
            "<svg viewBox=\"0 0 16 8\"><path d=\"M 0 0 L 4 0 L 4 4 L 0 4 Z\"/></svg>", c.width, c.height);
        EXPECT_EQ(image.width, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(image.height, c.expectedHeight) << c.width << "x" << c.height;
        EXPECT_EQ(drawnBox(image), c.box) << c.width << "x" << c.height;
    }
}

TEST(SvgDocument, ViewBoxOffsetMovesTheOrigin) {
    const RasterImage image =
        renderText("<svg viewBox=\"10 20 16 16\"><path d=\"M 11 21 L 12 21 L 12 22 Z\"/></svg>");
    // The viewBox origin is subtracted: 11 - 10 = 1 and 21 - 20 = 1, and likewise 2 for the far
    // corner.
    EXPECT_EQ(drawnBox(image), (Box{1, 1, 2, 2}));
}

TEST(SvgDocument, PathCommands) {
    // Each pair draws the same shape: relative forms, H/V, and repeated numbers after one letter.
    const std::pair<const char*, const char*> cases[] = {
        {"m 1 1 l 8 0 l 0 8 z", "M 1 1 L 9 1 L 9 9 Z"},
        {"M 1 1 H 9 V 9 Z", "M 1 1 L 9 1 L 9 9 Z"},
        {"M 1 1 h 8 v 8 z", "M 1 1 L 9 1 L 9 9 Z"},
        {"M 1 1 L 9 1 9 9 Z", "M 1 1 L 9 1 L 9 9 Z"},
        {"M1,1L9,1,9,9Z", "M 1 1 L 9 1 L 9 9 Z"},
        // A number token without digits reads as 0; a missing number too.
        {"M - 1 L 9 1 L 9 9 Z", "M 0 1 L 9 1 L 9 9 Z"},
        {"M 1 1 L 9 1 L 9 Z", "M 1 1 L 9 1 L 9 0 Z"},
        // An unsupported command is skipped one character at a time (its numbers included).
        {"M 1 1 A 9 1 L 9 9 Z", "M 1 1 L 9 9 Z"},
        {"M 1 1 L 9 1 L 9 9 Z Z", "M 1 1 L 9 1 L 9 9 Z"},
        // A smooth curve mirrors the last control point; the relative forms match the absolute.
        {"M 1 1 c 0 6 6 6 6 0 s 6 -6 6 0", "M 1 1 C 1 7 7 7 7 1 S 13 -5 13 1"},
        {"M 1 1 S 7 7 7 1", "M 1 1 C 1 1 7 7 7 1"},
        // A curve on a subpath without points starts at the current point.
        {"C 0 8 8 8 8 0", "M 0 0 C 0 8 8 8 8 0"},
        {"M 2 2 L 8 2 Z C 2 8 8 8 8 2", "M 2 2 L 8 2 Z M 2 2 C 2 8 8 8 8 2"},
    };
    for (const auto& [data, same] : cases) {
        EXPECT_EQ(pixelRows(renderText(pathSvg(std::string("d=\"") + data + "\""))),
                  pixelRows(renderText(pathSvg(std::string("d=\"") + same + "\""))))
            << data;
    }
}

TEST(SvgDocument, CurveIsFlattenedThroughItsEndPoints) {
    const RasterImage image = renderText(pathSvg("d=\"M 1 1 C 1 14 14 14 14 1\""));
    EXPECT_EQ(image.at(1, 1), 0xFF000000u);
    EXPECT_EQ(image.at(14, 1), 0xFF000000u);
    // At the middle of the curve the two lower control points together weigh 0.75, which gives y =
    // 10.75; the nearest pixel row is 11.
    EXPECT_EQ(drawnBox(image).bottom, 11);  // the curve's lowest point is at y = 1 + 13 * 0.75
}

TEST(SvgDocument, DocumentsWithoutAnImage) {
    nimbxml::xml document(nimbxml::xml::kDocument);
    ASSERT_TRUE(document.parse("<html><svg viewBox=\"0 0 4 4\"/></html>"));
    SvgDocument doc(document);
    // The svg element must be the root. Nested in another element it gives no image at all, unlike
    // the case below.
    EXPECT_FALSE(doc.renderNatural().has_value());

    // A missing viewBox still yields an image, but an empty one.
    EXPECT_EQ(renderText("<svg><path d=\"M 0 0 L 4 4 Z\"/></svg>").width, 0);
}

// Malformed and extreme files end at once with a defined image.
TEST(SvgDocument, ExtremeViewBoxes) {
    struct Case {
        const char* box;
        int width;
        int64_t expectedWidth, expectedHeight;
    };
    // A viewBox with a negative, zero, infinite or undefined side gives a 0 by 0 image even when a
    // width is requested. One that is merely too large works once a width is given: 1e30 by 1e30
    // at width 32 becomes 32 by 32. 5000 by 1 is refused with just 5000 pixels, so the limit is
    // not on the pixel count alone. A requested width that is negative or too large also gives an
    // empty image.
    const Case cases[] = {
        {"0 0 -16 16", 0, 0, 0},       {"0 0 -16 16", 32, 0, 0},        {"0 0 16 -1", 0, 0, 0},
        {"0 0 0 16", 32, 0, 0},        {"0 0 nan 16", 0, 0, 0},         {"0 0 inf 16", 32, 0, 0},
        {"3e38 0 3e38 16", 0, 0, 0},  // the right edge is beyond float's range
        {"0 0 1e30 1e30", 0, 0, 0},   // over the image cap
        {"0 0 1e30 1e30", 32, 32, 32}, {"0 0 5000 1", 0, 0, 0},         {"0 0 3000 3000", 0, 0, 0},
        {"0 0 3000 3000", 32, 32, 32}, {"0 0 16 16", 2000000000, 0, 0}, {"0 0 16 16", -32, 0, 0},
    };
    for (const Case& c : cases) {
        const RasterImage image = renderText(
            std::string("<svg viewBox=\"") + c.box + "\"><path d=\"M 0 0 L 9 9 L 0 9 Z\"/></svg>", c.width);
        EXPECT_EQ(image.width, c.expectedWidth) << c.box << " at " << c.width;
        EXPECT_EQ(image.height, c.expectedHeight) << c.box << " at " << c.width;
        // The buffer must agree with the reported size even for empty images, because pixels are
        // found by width and height.
        EXPECT_EQ(image.pixels.size(), std::size_t(image.width * image.height)) << c.box;
    }
}

TEST(SvgDocument, HugeCoordinatesEndAtOnceInsideTheImage) {
    // 1e30 fits a float but not an integer pixel position, and 1e39 exceeds float itself. Two
    // relative steps of 3e38 overflow only when added up. The last three hold number tokens that
    // lack digits or an exponent.
    const char* paths[] = {
        "M 0 0 L 1e30 0 L 1e30 1e30 Z",
        "M 0 0 C 1e30 1e30 -1e30 1e30 5 5 Z",
        "M -1e30 -1e30 C 1e30 -1e30 1e30 1e30 -1e30 1e30 S 1e30 1e30 1 1 Z",
        "M 0 0 L 1e39 1e39 L -1e39 1e39 Z",
        "M 0 0 c 3e38 3e38 3e38 3e38 3e38 3e38 c 3e38 3e38 3e38 3e38 3e38 3e38 Z",
        "M 5 5 L 1e38 5 L 1e38 1e38 L -1e38 -1e38 Z",
        "-",
        "M - . L . - Z",
        "M 1e 1e- L 1e+ 5 Z",
    };
    for (const char* d : paths) {
        for (int width : {0, 64}) {
            const RasterImage image = renderText(pathSvg(std::string("d=\"") + d + "\""), width);
            // Only the size is fixed, not the picture: the natural 16 for width 0, otherwise the
            // requested 64.
            EXPECT_EQ(image.width, width == 0 ? 16 : 64) << d;
            EXPECT_EQ(image.pixels.size(), std::size_t(image.width * image.height)) << d;
        }
    }
    // The clipped line still runs across the whole row.
    EXPECT_EQ(pixelRows(renderText(pathSvg("d=\"M 0 8 L 1e30 8\"")))[8], std::string(16, '#'));
}

TEST(SvgDocument, EveryShippedIconRendersOpaquePixels) {
    std::vector<std::filesystem::path> files{std::filesystem::path(SV_SOURCE_DIR) / "assets/icon.svg"};
    // The folder is listed at run time, so an icon added later is tested without a change here.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(SV_SOURCE_DIR) / "assets/icons")) {
        if (entry.path().extension() == ".svg") files.push_back(entry.path());
    }
    // Without a minimum, an empty or moved folder would leave little to test and still pass.
    ASSERT_GE(files.size(), 18u);  // the logo and the 17 toolbar icons
    for (const std::filesystem::path& file : files) {
        nimbxml::xml document(nimbxml::xml::kDocument);
        ASSERT_TRUE(document.load(file.wstring())) << file;
        SvgDocument doc(document);
        // 0 asks for the natural size, where no exact width is expected; at 32 the width has to
        // match.
        for (int size : {0, 32}) {
            const std::optional<RasterImage>& image = doc.render(size, size);
            ASSERT_TRUE(image.has_value()) << file;
            EXPECT_GT(image->width, 0) << file;
            if (size != 0) {
                EXPECT_EQ(image->width, size) << file;
            }
            int opaque = 0;
            // Adds 1 for a pixel whose alpha byte is 0xFF, so an icon that renders blank is
            // caught.
            for (uint32_t p : image->pixels) opaque += (p >> 24) == 0xFF;
            EXPECT_GT(opaque, 0) << file << " at " << size;
        }
    }
}

}  // namespace
}  // namespace nimbsvg
