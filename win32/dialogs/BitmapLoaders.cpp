#include "win32/dialogs/BitmapLoaders.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/base/Limits.h"
#include "foundation/base/TextConversion.h"
#include "foundation/xml/Xml.h"
#include "win32/svg/SvgDocument.h"
#include "win32/window/Bitmap.h"

namespace nimbui {

std::shared_ptr<nimbwin::Bitmap> loadPngBitmap(const std::filesystem::path& file) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.generic_string().c_str())) return nullptr;
    // The header's size is checked before the pixel buffer is allocated.
    const uint64_t pixels = uint64_t(image.width) * uint64_t(image.height);
    if (pixels > marqo::limits::kImageMaxPixels) {
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> buffer(static_cast<std::size_t>(pixels) * 4);
    const bool read = png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!read) return nullptr;
    return nimbwin::Bitmap::Create(static_cast<int>(image.width), static_cast<int>(image.height), buffer);
}

namespace {

// The rasteriser draws without anti-aliasing: the icon is drawn at this many times the asked
// size and averaged down, so its edges are smooth at any size. (Drawn at its viewBox size and
// stretched, a 24-pixel icon on a 192-DPI toolbar or the logo came out soft or blocky.)
constexpr int kSupersampling = 4;

// The side the icon is drawn at for a bitmap of `size`: within the renderer's caps.
int renderSide(int size) {
    const int64_t side = int64_t(size) * kSupersampling;
    if (side <= marqo::limits::kSvgMaxImageSide && side * side <= marqo::limits::kSvgMaxImagePixels)
        return int(side);
    return size;
}

}  // namespace

std::shared_ptr<nimbwin::Bitmap> loadSvgBitmap(const std::filesystem::path& file, int size) {
    size = std::clamp<int>(size, 0, int(marqo::limits::kSvgMaxImageSide));
    if (size == 0) return nimbwin::Bitmap::CreateBlank(0, 0);
    try {
        nimbxml::xml document(nimbxml::xml::kDocument);
        if (document.load(marqo::wideFromUtf8(file.string()))) {
            nimbsvg::SvgDocument svg(document);
            const std::optional<nimbsvg::RasterImage>& image = svg.render(renderSide(size), renderSide(size));
            if (image && image->width > 0 && image->height > 0) {
                // 0xAARRGGBB in memory order is blue, green, red, alpha: the bitmap's layout.
                std::vector<uint8_t> bytes(image->pixels.size() * 4);
                for (std::size_t i = 0; i < image->pixels.size(); ++i) {
                    const uint32_t p = image->pixels[i];
                    bytes[i * 4 + 0] = uint8_t(p);
                    bytes[i * 4 + 1] = uint8_t(p >> 8);
                    bytes[i * 4 + 2] = uint8_t(p >> 16);
                    bytes[i * 4 + 3] = uint8_t(p >> 24);
                }
                auto natural = nimbwin::Bitmap::Create(int(image->width), int(image->height), bytes);
                if (natural) {
                    if (auto resized = natural->resized(size, size)) return resized;
                }
            }
        }
    } catch (const std::exception&) {
        // A file nested too deep or any other failure gives the blank bitmap.
    }
    return nimbwin::Bitmap::CreateBlank(size, size);
}

}  // namespace nimbui
