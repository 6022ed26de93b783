#include "win32/window/Icon.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <optional>
#include <vector>

#include "foundation/xml/Xml.h"
#include "win32/svg/SvgDocument.h"
#include "win32/window/Bitmap.h"

namespace nimbwin {

std::shared_ptr<Icon> Icon::FromBitmap(const std::shared_ptr<Bitmap>& bitmap) {
    if (!bitmap || bitmap->width() == 0 || bitmap->height() == 0) return {};
    std::shared_ptr<Icon> icon(new Icon());
    icon->pixbuf_ = bitmap->makePixbuf();
    return icon;
}

namespace {

constexpr int kProgramIcon = 101;
constexpr int kIconSize = 64;  // the desktop scales it down for title bars and task lists

}  // namespace

// The program's one icon resource is its logo, rendered from the SVG asset beside the program
// (relative to the working folder, which is the installation folder).
std::shared_ptr<Icon> Icon::Load(int resourceId) {
    if (resourceId != kProgramIcon) return {};
    nimbxml::xml document(nimbxml::xml::kDocument);
    if (!document.load(L"assets/icon.svg")) return {};
    nimbsvg::SvgDocument svg(document);
    const std::optional<nimbsvg::RasterImage>& image = svg.render(kIconSize, kIconSize);
    if (!image || image->width <= 0 || image->height <= 0) return {};
    // 0xAARRGGBB words are blue, green, red, alpha in memory: a bitmap's byte order.
    std::vector<uint8_t> pixels(image->pixels.size() * 4);
    std::memcpy(pixels.data(), image->pixels.data(), pixels.size());
    return FromBitmap(
        Bitmap::Create(static_cast<int>(image->width), static_cast<int>(image->height), pixels));
}

Icon::~Icon() {
    if (pixbuf_ != nullptr) g_object_unref(pixbuf_);
}

}  // namespace nimbwin
