/*
 * Wraps a cairo context for drawing on a window or into a bitmap. The factories and the
 * constructor save the cairo state, and the destructor restores it. Drawing into a bitmap goes to
 * a separate surface and only marks the context dirty; `flush`, which the destructor also calls,
 * hands the pixels to the bitmap.
 */
#include "win32/window/PaintDC.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include "win32/window/Bitmap.h"
#include "win32/window/Window.h"
#include "win32/window/WindowInternal.h"

namespace nimbwin {

namespace {

void setColour(cairo_t* cr, COLORREF colour) {
    cairo_set_source_rgb(cr, redOf(colour) / 255.0, greenOf(colour) / 255.0, blueOf(colour) / 255.0);
}

// A window's context draws in device pixels, as the rest of the window layer measures.
void drawInDevicePixels(cairo_t* cr) {
    // At a scale of 2 the factor is 0.5, so 100 units drawn here cover 50 GTK units, which are 100
    // device pixels.
    const double scale = deviceScale();
    if (scale != 1) cairo_scale(cr, 1 / scale, 1 / scale);
}

}  // namespace

PaintDC::PaintDC(cairo_t* cr, HWND window) : cr_(cr), window_(window) {
    if (cr_ == nullptr) return;
    cairo_save(cr_);
    drawInDevicePixels(cr_);
}

// Does not return null: with no window, or before its GdkWindow exists, the result has no cairo
// context and `rectangle` does nothing.
std::shared_ptr<PaintDC> PaintDC::FromWindow(const std::shared_ptr<WindowBase>& window) {
    std::shared_ptr<PaintDC> dc(new PaintDC());
    if (!window || window->handle == nullptr) return dc;
    dc->window_ = window->handle;
    if (auto gl = std::dynamic_pointer_cast<Window>(window); gl && gl->isGL()) {
        // The rendering thread draws here with OpenGL: it gets the surface, not a cairo context.
        dc->gl_ = std::make_unique<GlSurface>(gl->glSurface());
        return dc;
    }
    GtkWidget* client = window->client();
    // A GtkLayout shows its content on an inner bin window, so that one is the drawing target.
    GdkWindow* gdk =
        GTK_IS_LAYOUT(client) ? gtk_layout_get_bin_window(GTK_LAYOUT(client)) : gtk_widget_get_window(client);
    if (gdk != nullptr) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        dc->cr_ = gdk_cairo_create(gdk);
        G_GNUC_END_IGNORE_DEPRECATIONS
        dc->ownsCr_ = true;
        cairo_save(dc->cr_);
        drawInDevicePixels(dc->cr_);
    }
    return dc;
}

PaintDC::~PaintDC() {
    // Comes first because it reads `surface_`, which is released below.
    flush();
    if (cr_ != nullptr) {
        cairo_restore(cr_);
        if (ownsCr_) cairo_destroy(cr_);
    }
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

std::shared_ptr<PaintDC> PaintDC::createMemoryDC(Bitmap& bitmap) {
    std::shared_ptr<PaintDC> dc(new PaintDC());
    dc->target_ = &bitmap;
    dc->surface_ = bitmap.makeSurface();
    dc->cr_ = cairo_create(dc->surface_);
    dc->ownsCr_ = true;
    // No scaling here, as a bitmap is drawn in its own pixels; the save balances the destructor's
    // restore.
    cairo_save(dc->cr_);
    return dc;
}

void PaintDC::flush() {
    if (!dirty_ || target_ == nullptr || surface_ == nullptr) return;
    target_->takeSurface(surface_);
    dirty_ = false;
}

void PaintDC::selectDCBrush() {
    brush_ = 0xFFFFFF;
}

void PaintDC::selectDCPen() {
    pen_ = 0x000000;
}

void PaintDC::rectangle(const Rect& rect) {
    if (cr_ == nullptr) return;
    dirty_ = true;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return;
    cairo_save(cr_);
    // Replaces the pixels underneath instead of blending with them.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    setColour(cr_, brush_);
    cairo_rectangle(cr_, rect.left, rect.top, w, h);
    cairo_fill(cr_);
    setColour(cr_, pen_);
    cairo_set_line_width(cr_, 1.0);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    // The half-pixel inset keeps the outline inside: for edges 0 and 10 the line runs from 0.5 to
    // 9.5 and covers pixels 0 and 9.
    cairo_rectangle(cr_, rect.left + 0.5, rect.top + 0.5, w - 1, h - 1);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

int PaintDC::blit(int x, int y, Bitmap& bitmap) {
    return bitmap.draw(*this, x, y);
}

int PaintDC::drawBitmap(int x, int y, const std::shared_ptr<Bitmap>& bitmap) {
    return bitmap ? bitmap->draw(*this, x, y) : 0;
}

int PaintDC::alphaBlend(int x, int y, const std::shared_ptr<Bitmap>& bitmap, int alpha) {
    return bitmap ? bitmap->alphaBlend(*this, x, y, alpha) : 0;
}

}  // namespace nimbwin
