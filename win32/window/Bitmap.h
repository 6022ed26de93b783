#pragma once
// A 32-bit image: straight (not premultiplied) pixels, rows from the top, bytes blue, green,
// red, alpha. Drawing goes through cairo, which wants premultiplied pixels, so the conversion
// happens only where a bitmap meets cairo. A bitmap needs no display: loaders make and scale
// bitmaps on worker threads.
//
// Thread safety: one thread at a time per bitmap; drawing onto a window's context is for the
// UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "win32/window/Rect.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _GdkPixbuf GdkPixbuf;

namespace nimbwin {

class PaintDC;

class Bitmap : public std::enable_shared_from_this<Bitmap> {
  public:
    // `pixels` holds width x height x 4 bytes; a shorter vector is padded with transparent black.
    static std::shared_ptr<Bitmap> Create(int width, int height, const std::vector<uint8_t>& pixels);
    static std::shared_ptr<Bitmap> CreateBlank(int width, int height);
    static std::shared_ptr<Bitmap> CreateCompatible(PaintDC& dc, int width, int height);
    virtual ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    std::vector<uint8_t> getPixels();
    std::shared_ptr<Bitmap> scaled(float factor);
    std::shared_ptr<Bitmap> resized(int width, int height);
    std::shared_ptr<Bitmap> crop(const Rect& rect);

    // Copies the bitmap to (x, y) of the target: with a mask, only where the mask is set.
    int draw(PaintDC& target, int x, int y);
    // Blends the bitmap over the target by its own alpha times `alpha` (0-255).
    int alphaBlend(PaintDC& target, int x, int y, int alpha);
    // A context drawing into this bitmap, kept while someone holds it.
    std::shared_ptr<PaintDC> getCompatibleDC(PaintDC& target);
    std::shared_ptr<PaintDC> getMemoryDC();

    // A new premultiplied cairo surface of the pixels (the caller destroys it).
    cairo_surface_t* makeSurface();
    // A new GdkPixbuf of the pixels (the caller unrefs it).
    GdkPixbuf* makePixbuf();
    // Takes the pixels of a premultiplied ARGB32 surface of the bitmap's size.
    void takeSurface(cairo_surface_t* surface);

    // Optional mask: where its alpha is zero, `draw` leaves the target alone.
    std::shared_ptr<Bitmap> mask;

  private:
    Bitmap(int width, int height);
    void syncFromMemoryDC();

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    std::weak_ptr<PaintDC> memoryDC_;
};

}  // namespace nimbwin
