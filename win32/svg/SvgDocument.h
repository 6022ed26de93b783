#pragma once
// Renders the program's own SVG icons into 32-bit images. It reads a small subset: the svg
// element with "viewBox" and "style"; g and path elements with "transform" (matrix() and
// scale()) and "style" (inherited; only "fill" as "#rrggbb"); path data with M, L, H, V, C, S
// and Z in both cases. Shapes are filled with the even-odd rule without anti-aliasing, and every
// closed outline is also drawn as a one-pixel line in the fill colour.
//
// A malformed or extreme file still renders at once to a defined image: a viewBox that is not
// positive and finite, or an image beyond marqo::limits::kSvgMaxImageSide/kSvgMaxImagePixels,
// gives 0x0.
//
// Thread safety: none shared; each document renders on one thread at a time (any thread).

#include <memory>
#include <optional>

#include "foundation/xml/Xml.h"
#include "win32/svg/RasterImage.h"
#include "win32/svg/Style.h"
#include "win32/svg/Transform.h"

namespace nimbsvg {

struct ViewBox {
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
};

class SvgDocument {
  public:
    explicit SvgDocument(const nimbxml::xml& document);

    // Renders every top-level svg element (the last one's image wins) at the requested size in
    // pixels; 0 takes the size from the viewBox (a width alone keeps the aspect). Empty when the
    // document has no svg element.
    const std::optional<RasterImage>& render(int width, int height);
    const std::optional<RasterImage>& renderNatural() { return render(0, 0); }

    const std::optional<RasterImage>& image() const { return image_; }
    const ViewBox& viewBox() const { return viewBox_; }

  private:
    void renderSvgElement(const nimbxml::xml& svg, int width, int height);
    void renderElement(const nimbxml::xml& element, const Transform& transform,
                       const std::shared_ptr<Style>& parentStyle);
    void renderPath(const nimbxml::xml& path, const Transform& transform,
                    const std::shared_ptr<Style>& parentStyle);

    nimbxml::xml document_;
    std::optional<RasterImage> image_;
    ViewBox viewBox_;
    std::size_t pointBudget_ = 0;
};

}  // namespace nimbsvg
