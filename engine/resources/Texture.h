#pragma once
// One rectangle of one atlas: what nodes and materials hold. Every draw passes the rectangle of
// its first texture to the shader ("texUmin0", "texUrange0", "texVmin0", "texVrange0"). A texture
// keeps its atlas alive.
//
// Thread safety: a plain value behind a shared pointer; its GL work is its atlas's (GL thread).

#include <cstdint>
#include <memory>

namespace brisel {

class Atlas;

class Texture {
  public:
    static std::shared_ptr<Texture> create(std::shared_ptr<Atlas> atlas, float umin, float urange, float vmin,
                                           float vrange);
    // A new atlas of the pixels (Atlas::createFromPixels) and its whole rectangle.
    static std::shared_ptr<Texture> createFromPixels(int32_t width, int32_t height, int32_t channelsKind,
                                                     const uint8_t* pixels);

    // The rectangle's size in pixels of the atlas.
    float width() const;
    float height() const;

    std::shared_ptr<Atlas> atlas;
    float umin = 0;
    float urange = 1;
    float vmin = 0;
    float vrange = 1;
};

}  // namespace brisel
