#include "engine/resources/Atlas.h"

#include <GL/glew.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <locale>
#include <sstream>

#include "engine/assets/AssetManager.h"
#include "engine/core/Cache.h"
#include "engine/core/EngineLog.h"
#include "engine/image/ImageDecoders.h"
#include "engine/resources/Texture.h"
#include "foundation/base/TextConversion.h"

namespace brisel {
namespace {

std::string keyPrefix(std::uint64_t contextId, const AssetManager& assets) {
    return std::to_string(contextId) + "|" + std::to_string(assets.id()) + "|";
}

std::string readAsset(const AssetManager& assets, const std::string& name) {
    return assets.open(marqo::wideFromUtf8(name))->readAll();
}

// One line of a sprite list: a name, then four integers; a number that cannot be read and every
// later one count as 0.
void readSpriteLine(std::string_view line, std::string& name, int32_t (&numbers)[4]) {
    std::istringstream in{std::string(line)};
    in.imbue(std::locale::classic());
    in >> name;
    for (int32_t& number : numbers) {
        if (!(in >> number)) {
            number = 0;  // the stream stores the nearest limit when a number overflows
            break;
        }
    }
}

// The software rasteriser compiles a draw state per texture shape: a side of a power of two
// takes other addressing code than any other side. Sprite atlases are padded (transparent, right
// and bottom) to sides of powers of two, so that the sprites and glyphs of a frame share one
// draw state whatever their images' sizes; a frame with N shapes would cost N compiles on a cold
// shader cache. Sprite rectangles are measured against the padded size, so they name the same
// pixels. A side beyond kMaxPaddedSide stays as it is.
constexpr std::uint64_t kMaxPaddedSide = 4096;

void padToPowerOfTwoSides(std::uint64_t& width, std::uint64_t& height, std::vector<uint8_t>& pixels,
                          int bytesPerPixel) {
    const std::uint64_t paddedWidth = std::bit_ceil(width);
    const std::uint64_t paddedHeight = std::bit_ceil(height);
    if (width == 0 || height == 0 || bytesPerPixel == 0 || (paddedWidth == width && paddedHeight == height) ||
        paddedWidth > kMaxPaddedSide || paddedHeight > kMaxPaddedSide ||
        pixels.size() != width * height * static_cast<std::uint64_t>(bytesPerPixel))
        return;
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    const size_t paddedRow = static_cast<size_t>(paddedWidth) * static_cast<size_t>(bytesPerPixel);
    std::vector<uint8_t> padded(paddedRow * static_cast<size_t>(paddedHeight), 0);
    for (size_t y = 0; y < height; ++y)
        std::memcpy(padded.data() + y * paddedRow, pixels.data() + y * row, row);
    pixels = std::move(padded);
    width = paddedWidth;
    height = paddedHeight;
}

}  // namespace

Atlas::Atlas() : id(Cache::takeId()) {}

Atlas::~Atlas() {
    releaseTexBuffer();
}

std::shared_ptr<Atlas> Atlas::load(const std::shared_ptr<AssetManager>& assets, const std::string& pngName,
                                   const std::string& metaName, std::uint64_t contextId) {
    const std::string key = keyPrefix(contextId, *assets) + pngName + "|" + metaName;
    const std::shared_ptr<Cache>& cache = Cache::instance();
    if (auto cached = cache->getAtlas(key)) return cached;

    auto atlas = std::make_shared<Atlas>();
    atlas->readPng(*assets, pngName);
    padToPowerOfTwoSides(atlas->width, atlas->height, atlas->pixels, atlas->bytesPerPixel());
    atlas->readSpriteList(readAsset(*assets, metaName));
    cache->addAtlas(key, atlas);
    return atlas;
}

std::shared_ptr<Atlas> Atlas::loadSingle(const std::shared_ptr<AssetManager>& assets,
                                         const std::string& pngName, std::uint64_t contextId) {
    const std::string key = keyPrefix(contextId, *assets) + pngName;
    const std::shared_ptr<Cache>& cache = Cache::instance();
    if (auto cached = cache->getAtlas(key)) return cached;

    auto atlas = std::make_shared<Atlas>();
    atlas->readPng(*assets, pngName);
    cache->addAtlas(key, atlas);
    return atlas;
}

std::shared_ptr<Atlas> Atlas::createFromPixels(int32_t width, int32_t height, int32_t channelsKind,
                                               const uint8_t* pixels) {
    auto atlas = std::make_shared<Atlas>();
    atlas->width = static_cast<std::uint64_t>(std::max(width, 0));
    atlas->height = static_cast<std::uint64_t>(std::max(height, 0));
    atlas->channelsKind = channelsKind;
    const size_t bytes = atlas->width * atlas->height * static_cast<size_t>(atlas->bytesPerPixel());
    atlas->pixels.assign(bytes, 0);
    if (pixels && bytes > 0) std::memcpy(atlas->pixels.data(), pixels, bytes);
    Cache::instance()->addAtlas("|" + std::to_string(Cache::takeId()), atlas);
    return atlas;
}

void Atlas::readPng(const AssetManager& assets, const std::string& pngName) {
    const std::string content = readAsset(assets, pngName);
    const std::vector<uint8_t> bytes(content.begin(), content.end());
    channelsKind = kRgba;
    if (!marqo::decodePng(bytes, width, height, pixels)) {
        width = height = 0;
        pixels.clear();
        logEngineLine(" E: Atlas::load - the image cannot be decoded: " + pngName);
    }
}

void Atlas::readSpriteList(std::string_view text) {
    sprites.clear();
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Divides by the image size; an image that could not be decoded has none, and its sprites
    // get empty rectangles rather than non-finite ones.
    const auto fraction = [](int32_t value, float size) {
        return size > 0 ? static_cast<float>(value) / size : 0.0f;
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        std::string name;
        int32_t numbers[4] = {};
        readSpriteLine(line, name, numbers);
        const auto [x, y, spriteWidth, spriteHeight] = numbers;
        sprites[name] = {fraction(x, w), fraction(spriteWidth, w), fraction(y, h), fraction(spriteHeight, h)};
    }
}

std::shared_ptr<Texture> Atlas::getTexture(const std::string& spriteName) {
    auto it = sprites.find(spriteName);
    if (it == sprites.end()) return nullptr;
    const SpriteRect& r = it->second;
    return Texture::create(shared_from_this(), r.umin, r.urange, r.vmin, r.vrange);
}

std::shared_ptr<Texture> Atlas::getWholeTexture() {
    return Texture::create(shared_from_this(), 0, 1, 0, 1);
}

int Atlas::bytesPerPixel() const {
    switch (channelsKind) {
        case kRgb:
            return 3;
        case kRgba:
            return 4;
        default:
            return 0;
    }
}

void Atlas::setPixel(int32_t x, int32_t y, uint32_t colour) {
    const int bpp = bytesPerPixel();
    if (bpp == 0 || x < 0 || y < 0 || static_cast<std::uint64_t>(x) >= width ||
        static_cast<std::uint64_t>(y) >= height)
        return;
    uint8_t* at = pixels.data() + (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * bpp;
    for (int i = 0; i < bpp; ++i) at[i] = static_cast<uint8_t>(colour >> (8 * i));
}

void Atlas::buildTexBuffer() {
    GLuint name = 0;
    glGenTextures(1, &name);
    texture = name;
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLenum format = channelsKind == kRgb ? GL_RGB : GL_RGBA;
    if (bytesPerPixel() > 0) {
        // Rows are packed; GL's default expects each row padded to 4 bytes, which an RGB row of
        // a width not divisible by 4 is not: it would read past the pixels.
        GLint alignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height), 0, format, GL_UNSIGNED_BYTE,
                     pixels.empty() ? nullptr : pixels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    drainGlErrors(" E: Atlas::buildTexBuffer()");
}

void Atlas::UseTexture() {
    if (texture == 0) buildTexBuffer();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    drainGlErrors(" E: Atlas::UseTexture");
}

void Atlas::releaseTexBuffer() {
    if (texture == 0) return;
    const GLuint name = texture;
    glDeleteTextures(1, &name);
    texture = 0;
}

}  // namespace brisel
