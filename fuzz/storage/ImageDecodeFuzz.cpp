#include "engine/image/GenericBitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

void check(const std::shared_ptr<marqo::GenericBitmap>& bitmap) {
    if (!bitmap) return;
    if (bitmap->width == 0 || bitmap->height == 0) __builtin_trap();
    if (bitmap->pixels.size() != bitmap->width * bitmap->height * 4) __builtin_trap();
    // A small resize: a thumbnail of at most 64 x 64, larger than the source when it is tiny
    // (its size taken from the source's, so runs try many shapes).
    const uint64_t w = bitmap->width % 64 + 1;
    const uint64_t h = bitmap->height % 64 + 1;
    const auto small = bitmap->resized(w, h);
    if (small->width != w || small->height != h || small->pixels.size() != w * h * 4) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    check(marqo::GenericBitmap::loadPng(bytes));
    check(marqo::GenericBitmap::loadJpeg(bytes));
    return 0;
}
