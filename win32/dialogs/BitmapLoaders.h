#pragma once
// The bitmaps of the program's own widgets: PNG files (image controls, the about dialog's
// splash) and SVG icons (the toolbar, the logo). They touch no window, so workers may run them.

#include <filesystem>
#include <memory>

namespace nimbwin {
class Bitmap;
}

namespace nimbui {

// The PNG file as a 32-bit BGRA bitmap; empty when the file cannot be read or declares more
// pixels than marqo::limits::kImageMaxPixels.
std::shared_ptr<nimbwin::Bitmap> loadPngBitmap(const std::filesystem::path& file);

// The SVG icon rendered at its own size and resampled to size x size pixels; a blank bitmap of
// that size when the file cannot be used. Never throws.
std::shared_ptr<nimbwin::Bitmap> loadSvgBitmap(const std::filesystem::path& file, int size);

}  // namespace nimbui
