/*
 * Makes textures by pairing an atlas with a rectangle given as fractions of that atlas, and turns
 * the fractions back into pixel sizes on request.
 */
#include "engine/resources/Texture.h"

#include <utility>

#include "engine/resources/Atlas.h"

namespace brisel {

std::shared_ptr<Texture> Texture::create(std::shared_ptr<Atlas> atlas, float umin, float urange, float vmin,
                                         float vrange) {
    auto texture = std::make_shared<Texture>();
    texture->atlas = std::move(atlas);
    texture->umin = umin;
    texture->urange = urange;
    texture->vmin = vmin;
    texture->vrange = vrange;
    return texture;
}

std::shared_ptr<Texture> Texture::createFromPixels(int32_t width, int32_t height, int32_t channelsKind,
                                                   const uint8_t* pixels) {
    return Atlas::createFromPixels(width, height, channelsKind, pixels)->getWholeTexture();
}

// An atlas 256 pixels wide with a urange of 0.25 gives 64; the atlas pointer must be set, because
// it is read without a check.
float Texture::width() const {
    return static_cast<float>(atlas->width) * urange;
}

float Texture::height() const {
    return static_cast<float>(atlas->height) * vrange;
}

}  // namespace brisel
