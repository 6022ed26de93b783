#pragma once
// A drawing context: a cairo context with a brush colour (fills) and a pen colour (outlines),
// whose state is saved when the wrapper is made and restored when it goes. Kinds:
//  - around a context GTK hands to a window's drawing (WM_PAINT, WM_ERASEBKGND);
//  - a memory context drawing into a bitmap (the bitmap takes the pixels back when it goes);
//  - a window's own context (`FromWindow`); for an OpenGL window it carries the surface the
//    rendering thread makes its GL context on, and no cairo context.
//
// Thread safety: UI thread, except a memory context of a bitmap on a worker and the OpenGL
// surface, which the rendering thread reads.

#include <memory>
#include <string>

#include "platform/gl/GlxContext.h"
#include "win32/window/Rect.h"
#include "win32/window/WinTypes.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace nimbwin {

class Bitmap;
class WindowBase;

// The native surface of an OpenGL window, as plain data for another thread's X connection.
using GlSurface = marqo::GlxSurface;

class PaintDC {
  public:
    // Around a context handed in; draws with its current state.
    explicit PaintDC(cairo_t* cr, HWND window = nullptr);
    static std::shared_ptr<PaintDC> FromWindow(const std::shared_ptr<WindowBase>& window);
    virtual ~PaintDC();
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;

    std::shared_ptr<PaintDC> createMemoryDC(Bitmap& bitmap);
    void selectDCBrush();
    void selectDCPen();
    void setDCBrushColor(COLORREF colour) { brush_ = colour; }
    void setDCPenColor(COLORREF colour) { pen_ = colour; }
    COLORREF brushColor() const { return brush_; }
    COLORREF penColor() const { return pen_; }

    // Fills the rectangle with the brush and outlines it with a one-pixel pen inside its edges.
    void rectangle(const Rect& rect);
    int blit(int x, int y, Bitmap& bitmap);
    int drawBitmap(int x, int y, const std::shared_ptr<Bitmap>& bitmap);
    int alphaBlend(int x, int y, const std::shared_ptr<Bitmap>& bitmap, int alpha);

    // The cairo context to draw with (drawing through it counts as a change of a bitmap).
    cairo_t* cairo() {
        dirty_ = true;
        return cr_;
    }
    HWND window() const { return window_; }
    // The OpenGL surface of a context from `FromWindow` on an OpenGL window; else null.
    const GlSurface* glSurface() const { return gl_ ? gl_.get() : nullptr; }
    // Writes what was drawn so far back into the bitmap of a memory context.
    void flush();

  private:
    PaintDC() = default;

    cairo_t* cr_ = nullptr;
    bool ownsCr_ = false;
    HWND window_ = nullptr;
    COLORREF brush_ = 0xFFFFFF;  // white, as a fresh DC brush
    COLORREF pen_ = 0x000000;    // black, as a fresh DC pen
    Bitmap* target_ = nullptr;   // the bitmap of a memory context; it outlives the context
    cairo_surface_t* surface_ = nullptr;
    bool dirty_ = false;  // something was drawn since the bitmap last took the pixels
    std::unique_ptr<GlSurface> gl_;
};

}  // namespace nimbwin
