#include "win32/window/Icon.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "win32/window/Bitmap.h"

namespace nimbwin {

std::shared_ptr<Icon> Icon::FromBitmap(const std::shared_ptr<Bitmap>& bitmap) {
    if (!bitmap || bitmap->width() == 0 || bitmap->height() == 0) return {};
    std::shared_ptr<Icon> icon(new Icon());
    icon->pixbuf_ = bitmap->makePixbuf();
    return icon;
}

// The program's icon comes from its SVG asset once the SVG renderer is part of the build;
// until then no icon resource exists and the window keeps the desktop's default icon.
std::shared_ptr<Icon> Icon::Load(int) {
    return {};
}

Icon::~Icon() {
    if (pixbuf_ != nullptr) g_object_unref(pixbuf_);
}

}  // namespace nimbwin
