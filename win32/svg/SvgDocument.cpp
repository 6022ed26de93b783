/*
 * Walks the parsed xml of an SVG and hands the paths it reaches to a PathRenderer that draws into
 * image_. An svg element first fixes its view box, scale and image, then its children are walked
 * with transform and style passed down. Image and point budget must be set up before the first
 * path, since renderPath dereferences image_ and lends out pointBudget_ by reference.
 */
#include "win32/svg/SvgDocument.h"

#include <cmath>
#include <locale>
#include <sstream>

#include "foundation/base/Limits.h"
#include "win32/svg/PathRenderer.h"

namespace nimbsvg {
namespace {

const std::string* attribute(const nimbxml::xml& element, const std::string& name) {
    auto it = element.attributes.find(name);
    return it == element.attributes.end() ? nullptr : &it->second;
}

// An element's own transform after the incoming one, and its style over the parent's.
Transform elementTransform(const nimbxml::xml& element, const Transform& transform) {
    const std::string* text = attribute(element, "transform");
    return text ? transform * parseTransform(*text) : transform;
}

std::shared_ptr<Style> elementStyle(const nimbxml::xml& element, const std::shared_ptr<Style>& parent) {
    const std::string* text = attribute(element, "style");
    return std::make_shared<Style>(text ? std::string_view(*text) : std::string_view(), parent);
}

// The image side for a view-box extent and scale; -1 when it is not a finite size within the cap.
int64_t imageSide(double extent, double scale) {
    const double side = extent * scale;
    // The checks come before the cast, because converting a double outside the range of int64_t is
    // undefined. The fraction is cut off: 10.9 gives 10.
    if (!std::isfinite(side) || side < 0 || side > double(marqo::limits::kSvgMaxImageSide)) return -1;
    return static_cast<int64_t>(side);
}

}  // namespace

SvgDocument::SvgDocument(const nimbxml::xml& document) : document_(document) {}

const std::optional<RasterImage>& SvgDocument::render(int width, int height) {
    // The reference returned below is to this member, so the next call changes what earlier
    // callers see through it.
    image_.reset();
    for (const nimbxml::xml& child : document_.children) {
        if (child.kind == nimbxml::xml::kElement && child.name == "svg")
            renderSvgElement(child, width, height);
    }
    return image_;
}

void SvgDocument::renderSvgElement(const nimbxml::xml& svg, int width, int height) {
    std::shared_ptr<Style> rootStyle = std::make_shared<Style>(std::string_view(), nullptr);
    if (const std::string* text = attribute(svg, "viewBox")) {
        std::istringstream in(*text);
        // The classic locale keeps the dot as the decimal point whatever the program's locale is.
        in.imbue(std::locale::classic());
        // Numbers missing from the text stay 0, so "0 0 24" has no height and renders to 0x0.
        float x = 0, y = 0, w = 0, h = 0;
        in >> x >> y >> w >> h;
        viewBox_ = {x, y, x + w, y + h};
    }
    if (const std::string* text = attribute(svg, "style"))
        rootStyle = std::make_shared<Style>(*text, rootStyle);

    // In double, so that a huge box cannot overflow on the way; a box that is not positive and
    // finite renders to nothing.
    const double boxWidth = double(viewBox_.maxX) - double(viewBox_.minX);
    const double boxHeight = double(viewBox_.maxY) - double(viewBox_.minY);
    const bool usableBox =
        std::isfinite(boxWidth) && std::isfinite(boxHeight) && boxWidth > 0 && boxHeight > 0;
    // A 24 x 12 box with width 48 and height 0 gets sx = sy = 2 and a 48 x 24 image. A zero extent
    // gives no usable scale here, but usableBox then keeps the scale from being used.
    double sx = 1, sy = 1;
    if (width != 0) {
        sx = width / boxWidth;
        sy = height != 0 ? height / boxHeight : sx;
    } else if (height != 0) {
        sx = sy = height / boxHeight;
    }
    const int64_t w = usableBox ? imageSide(boxWidth, sx) : -1;
    const int64_t h = usableBox ? imageSide(boxHeight, sy) : -1;
    if (w < 0 || h < 0 || w * h > marqo::limits::kSvgMaxImagePixels) {
        image_ = RasterImage(0, 0);
        return;
    }
    image_ = RasterImage(w, h);
    if (w == 0 || h == 0) return;

    pointBudget_ = marqo::limits::kSvgMaxPoints;
    // The translation applies first: with a box starting at (10, 10) and scale 2, the point (12,
    // 10) moves to (2, 0) and lands on (4, 0).
    const Transform transform =
        Transform::scale(float(sx), float(sy)) * Transform::translation(-viewBox_.minX, -viewBox_.minY);
    for (const nimbxml::xml& child : svg.children) {
        if (child.kind == nimbxml::xml::kElement) renderElement(child, transform, rootStyle);
    }
}

void SvgDocument::renderElement(const nimbxml::xml& element, const Transform& transform,
                                const std::shared_ptr<Style>& parentStyle) {
    if (element.name == "path") {
        // renderPath adds the path's own transform and style, so both are passed on unchanged;
        // adding them here too would apply them twice.
        renderPath(element, transform, parentStyle);
        return;
    }
    const Transform own = elementTransform(element, transform);
    const std::shared_ptr<Style> style = elementStyle(element, parentStyle);
    for (const nimbxml::xml& child : element.children) {
        if (child.kind != nimbxml::xml::kElement) continue;
        if (child.name == "g") renderElement(child, own, style);
        if (child.name == "path") renderPath(child, own, style);
    }
}

void SvgDocument::renderPath(const nimbxml::xml& path, const Transform& transform,
                             const std::shared_ptr<Style>& parentStyle) {
    PathRenderer renderer(*image_, elementStyle(path, parentStyle), elementTransform(path, transform),
                          pointBudget_);
    if (const std::string* data = attribute(path, "d")) renderer.run(*data);
}

}  // namespace nimbsvg
