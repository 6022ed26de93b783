/*
 * Holds an image as straight-alpha bytes and converts it to and from cairo surfaces and to
 * GdkPixbufs. pixels_ is the lasting store; the surfaces used for drawing are temporary copies
 * built for each call. While someone holds a memory context, the methods that read the pixels
 * flush it first through syncFromMemoryDC. Resizing, scaling and cropping return a new bitmap
 * without a mask.
 */
#include "win32/window/Bitmap.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>

#include "engine/image/BitmapResampler.h"
#include "win32/window/PaintDC.h"

namespace nimbwin {

// Negative sizes become 0. The cast to size_t comes first so that the byte count is not computed
// in int.
Bitmap::Bitmap(int width, int height) : width_(std::max(width, 0)), height_(std::max(height, 0)) {
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
}

Bitmap::~Bitmap() = default;

std::shared_ptr<Bitmap> Bitmap::Create(int width, int height, const std::vector<uint8_t>& pixels) {
    std::shared_ptr<Bitmap> bitmap(new Bitmap(width, height));
    // The smaller of the two sizes is copied, so a longer vector cannot overrun pixels_.
    std::copy_n(pixels.begin(), std::min(pixels.size(), bitmap->pixels_.size()), bitmap->pixels_.begin());
    return bitmap;
}

std::shared_ptr<Bitmap> Bitmap::CreateBlank(int width, int height) {
    return std::shared_ptr<Bitmap>(new Bitmap(width, height));
}

std::shared_ptr<Bitmap> Bitmap::CreateCompatible(PaintDC&, int width, int height) {
    return CreateBlank(width, height);
}

void Bitmap::syncFromMemoryDC() {
    if (auto dc = memoryDC_.lock()) dc->flush();
}

std::vector<uint8_t> Bitmap::getPixels() {
    syncFromMemoryDC();
    return pixels_;
}

std::shared_ptr<Bitmap> Bitmap::resized(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // An empty source or target skips the resampler and gives a transparent image of the requested
    // size.
    if (width == 0 || height == 0 || width_ == 0 || height_ == 0) return CreateBlank(width, height);
    std::vector<uint8_t> source = getPixels();
    marqo::BitmapResampler resampler(static_cast<uint64_t>(width_), static_cast<uint64_t>(height_), source);
    return Create(width, height,
                  resampler.resample(static_cast<uint64_t>(width), static_cast<uint64_t>(height)));
}

std::shared_ptr<Bitmap> Bitmap::scaled(float factor) {
    // The product is truncated: 15 pixels at 1.5 give 22.
    return resized(static_cast<int>(static_cast<float>(width_) * factor),
                   static_cast<int>(static_cast<float>(height_) * factor));
}

std::shared_ptr<Bitmap> Bitmap::crop(const Rect& rect) {
    // Parts of the rectangle outside the bitmap stay transparent: with left = -2 the first two
    // columns are skipped and column 2 reads source column 0.
    auto result = CreateBlank(rect.right - rect.left, rect.bottom - rect.top);
    syncFromMemoryDC();
    // A straight copy of the overlapping rows keeps every byte, transparent pixels included.
    for (int y = 0; y < result->height_; ++y) {
        int sy = rect.top + y;
        if (sy < 0 || sy >= height_) continue;
        for (int x = 0; x < result->width_; ++x) {
            int sx = rect.left + x;
            if (sx < 0 || sx >= width_) continue;
            std::memcpy(&result->pixels_[(static_cast<size_t>(y) * result->width_ + x) * 4],
                        &pixels_[(static_cast<size_t>(sy) * width_ + sx) * 4], 4);
        }
    }
    return result;
}

cairo_surface_t* Bitmap::makeSurface() {
    syncFromMemoryDC();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height_; ++y) {
        // cairo chooses the stride, which may be larger than width * 4.
        uint8_t* row = data + static_cast<size_t>(y) * stride;
        const uint8_t* src = &pixels_[static_cast<size_t>(y) * width_ * 4];
        for (int x = 0; x < width_; ++x) {
            // Premultiplying rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) /
            // 255 = 100.
            const unsigned a = src[x * 4 + 3];
            // cairo's ARGB32 is a native-endian word: blue, green, red, alpha in memory here.
            for (int c = 0; c < 3; ++c)
                row[x * 4 + c] = static_cast<uint8_t>((src[x * 4 + c] * a + 127) / 255);
            row[x * 4 + 3] = static_cast<uint8_t>(a);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

void Bitmap::takeSurface(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Only the common area is taken; the rest of a larger bitmap keeps its pixels.
    const int w = std::min(width_, cairo_image_surface_get_width(surface));
    const int h = std::min(height_, cairo_image_surface_get_height(surface));
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = data + static_cast<size_t>(y) * stride;
        uint8_t* dst = &pixels_[static_cast<size_t>(y) * width_ * 4];
        for (int x = 0; x < w; ++x) {
            const unsigned a = row[x * 4 + 3];
            // Undoing the premultiplication can lose a step: 100 at alpha 128 gives (25500 + 64) /
            // 128 = 199, although it came from 200. Alpha 0 has no colour to recover and must not
            // be a divisor; std::min catches a colour larger than its alpha.
            for (int c = 0; c < 3; ++c) {
                dst[x * 4 + c] =
                    a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (row[x * 4 + c] * 255 + a / 2) / a));
            }
            dst[x * 4 + 3] = static_cast<uint8_t>(a);
        }
    }
}

GdkPixbuf* Bitmap::makePixbuf() {
    syncFromMemoryDC();
    // gdk_pixbuf_new needs a positive size, so an empty bitmap still yields at least one pixel,
    // which the fill makes transparent.
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, std::max(width_, 1), std::max(height_, 1));
    gdk_pixbuf_fill(pixbuf, 0);
    guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const uint8_t* s = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
            guchar* d = data + static_cast<size_t>(y) * stride + x * 4;
            // GdkPixbuf wants red first and straight alpha, so only blue and red change places.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    }
    return pixbuf;
}

int Bitmap::draw(PaintDC& target, int x, int y) {
    cairo_t* cr = target.cairo();
    if (cr == nullptr || width_ == 0 || height_ == 0) return 0;
    cairo_surface_t* surface = makeSurface();
    cairo_save(cr);
    // With the SOURCE operator a plain paint would also clear the target outside the bitmap, so
    // the clip is needed; cairo_save and cairo_restore keep it from the caller.
    cairo_rectangle(cr, x, y, width_, height_);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface, x, y);
    if (mask) {
        cairo_surface_t* maskSurface = mask->makeSurface();
        cairo_mask_surface(cr, maskSurface, x, y);
        cairo_surface_destroy(maskSurface);
    } else {
        cairo_paint(cr);
    }
    cairo_restore(cr);
    cairo_surface_destroy(surface);
    return 1;
}

int Bitmap::alphaBlend(PaintDC& target, int x, int y, int alpha) {
    cairo_t* cr = target.cairo();
    if (cr == nullptr || width_ == 0 || height_ == 0) return 0;
    cairo_surface_t* surface = makeSurface();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, surface, x, y);
    cairo_rectangle(cr, x, y, width_, height_);
    cairo_clip(cr);
    // The factor multiplies the pixel's own alpha: a pixel of alpha 128 drawn with 128 covers
    // about 0.25 of the target. The mask plays no part here.
    cairo_paint_with_alpha(cr, std::clamp(alpha, 0, 255) / 255.0);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
    return 1;
}

std::shared_ptr<PaintDC> Bitmap::getCompatibleDC(PaintDC& target) {
    // One live context is shared by all callers, whatever target they pass; the weak pointer lets
    // it end with its last holder.
    if (auto live = memoryDC_.lock()) return live;
    auto dc = target.createMemoryDC(*this);
    memoryDC_ = dc;
    return dc;
}

std::shared_ptr<PaintDC> Bitmap::getMemoryDC() {
    // The temporary context serves only to create the memory context when none is held.
    PaintDC screen(nullptr);
    return getCompatibleDC(screen);
}

}  // namespace nimbwin
