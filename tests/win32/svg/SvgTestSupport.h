#pragma once
// Renders SVG text and turns images into rows of characters for pixel tables.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/xml/Xml.h"
#include "win32/svg/SvgDocument.h"

namespace nimbsvg::test {

inline RasterImage renderText(const std::string& svg, int width = 0, int height = 0) {
    nimbxml::xml document(nimbxml::xml::kDocument);
    EXPECT_TRUE(document.parse(svg));
    SvgDocument doc(document);
    const std::optional<RasterImage>& image = doc.render(width, height);
    EXPECT_TRUE(image.has_value());
    return image.value_or(RasterImage());
}

// One path in a 16 x 16 view box.
inline std::string pathSvg(const std::string& attributes, const std::string& svgAttributes = "") {
    return "<svg viewBox=\"0 0 16 16\" " + svgAttributes + "><path " + attributes + "/></svg>";
}

// '.' for the blank pixel, '#' for opaque black, '?' for anything else.
inline std::vector<std::string> pixelRows(const RasterImage& image) {
    std::vector<std::string> rows;
    for (int64_t y = 0; y < image.height; ++y) {
        std::string row;
        for (int64_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.at(x, y);
            row += p == RasterImage::kBlank ? '.' : p == 0xFF000000u ? '#' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

struct Box {
    int64_t left = -1, top = -1, right = -1, bottom = -1;
    bool operator==(const Box&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

// The bounds of every pixel that is not blank.
inline Box drawnBox(const RasterImage& image) {
    Box box;
    for (int64_t y = 0; y < image.height; ++y) {
        for (int64_t x = 0; x < image.width; ++x) {
            if (image.at(x, y) == RasterImage::kBlank) continue;
            if (box.left < 0 || x < box.left) box.left = x;
            if (box.top < 0) box.top = y;
            box.right = std::max(box.right, x);
            box.bottom = y;
        }
    }
    return box;
}

}  // namespace nimbsvg::test
