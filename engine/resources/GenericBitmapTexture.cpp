// The one part of the GL-free bitmap that needs the engine: turning it into a texture.
#include "engine/image/GenericBitmap.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/resources/Atlas.h"
#include "engine/resources/Texture.h"

namespace marqo {

std::shared_ptr<brisel::Texture> GenericBitmap::createTexture() const {
    constexpr uint64_t kMaxSide = std::numeric_limits<int32_t>::max();
    const int32_t w = static_cast<int32_t>(std::min(width, kMaxSide));
    const int32_t h = static_cast<int32_t>(std::min(height, kMaxSide));
    // The copy takes w x h x 4 bytes; a bitmap whose pixels fall short of its size gives a blank one.
    const bool complete = pixels.size() >= static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4;
    return brisel::Texture::createFromPixels(w, h, brisel::Atlas::kRgba, complete ? pixels.data() : nullptr);
}

}  // namespace marqo
