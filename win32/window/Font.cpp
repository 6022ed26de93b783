/*
 * Turns a FontDesc into the two forms GTK takes, a Pango description for drawing and CSS
 * declarations for widgets, and reads the desktop's own font back into a FontDesc. Heights in a
 * FontDesc are device pixels, so each direction converts with deviceScale().
 */
#include "win32/window/Font.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "win32/window/WindowInternal.h"

namespace nimbwin {

// The sign of the height is dropped: -24 at a device scale of 2 becomes 12 units, stored as 12 *
// PANGO_SCALE. A height of 0 or an empty face name leaves that field unset for Pango to fill in.
// Underline and strike-out reach only css().
std::shared_ptr<Font> Font::Create(const FontDesc& desc) {
    std::shared_ptr<Font> font(new Font());
    font->desc_ = desc;
    font->pango_ = pango_font_description_new();
    if (!desc.faceName.empty()) pango_font_description_set_family(font->pango_, desc.faceName.c_str());
    // The height is in device pixels; pango and GTK's CSS measure in GTK's units.
    if (desc.height != 0)
        pango_font_description_set_absolute_size(font->pango_,
                                                 std::abs(desc.height) * PANGO_SCALE / deviceScale());
    pango_font_description_set_weight(font->pango_,
                                      static_cast<PangoWeight>(desc.weight > 0 ? desc.weight : 400));
    pango_font_description_set_style(font->pango_, desc.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return font;
}

Font::~Font() {
    if (pango_ != nullptr) pango_font_description_free(pango_);
}

std::string Font::css() const {
    std::ostringstream out;
    if (!desc_.faceName.empty()) out << "font-family: \"" << desc_.faceName << "\"; ";
    // Dividing as double keeps fractions: a height of 15 at scale 2 gives 7.5px.
    if (desc_.height != 0) out << "font-size: " << double(std::abs(desc_.height)) / deviceScale() << "px; ";
    out << "font-weight: " << (desc_.weight > 0 ? desc_.weight : 400) << "; ";
    out << "font-style: " << (desc_.italic ? "italic" : "normal") << "; ";
    if (desc_.underline || desc_.strikeOut) {
        out << "text-decoration-line:" << (desc_.underline ? " underline" : "")
            << (desc_.strikeOut ? " line-through" : "") << "; ";
    }
    return out.str();
}

// A 10 point font at 96 DPI is 10 * 96 / 72 = 13.3 pixels, stored as height -13; at 144 DPI it is
// -20.
FontDesc messageFontAt(int dpi) {
    FontDesc desc;
    desc.dpi = dpi;
    gchar* name = nullptr;
    GtkSettings* settings = gtk_settings_get_default();
    if (settings != nullptr) g_object_get(settings, "gtk-font-name", &name, nullptr);
    PangoFontDescription* pango = pango_font_description_from_string(name != nullptr ? name : "Sans 10");
    g_free(name);
    // The family string belongs to `pango`, so it is copied before the description is freed.
    if (const char* family = pango_font_description_get_family(pango)) desc.faceName = family;
    double size = static_cast<double>(pango_font_description_get_size(pango)) / PANGO_SCALE;
    // Pango reports 0 when the font name carries no size.
    if (size <= 0) size = 10;
    // Point sizes become pixels at the DPI; an absolute size is in GTK's units.
    double pixels =
        pango_font_description_get_size_is_absolute(pango) ? size * deviceScale() : size * dpi / 72.0;
    desc.height = -static_cast<int>(std::lround(pixels));
    desc.weight = static_cast<int>(pango_font_description_get_weight(pango));
    desc.italic = pango_font_description_get_style(pango) != PANGO_STYLE_NORMAL;
    pango_font_description_free(pango);
    return desc;
}

}  // namespace nimbwin
