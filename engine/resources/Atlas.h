#pragma once
// One image in memory and, once drawn, one OpenGL texture, with a table of named sprites:
// rectangles of the image in texture coordinates. A `Texture` names one such rectangle, so one
// GL texture serves many sprites. Atlases come from a PNG with its sprite list ("<base>.meta"),
// from a PNG alone, or from pixels the program computes; all are registered in the Cache, which
// shares loaded ones and makes them forget their GL texture when the context is replaced.
//
// Sprite list: one sprite a line, "name x y w h" in pixels of the PNG (x, y from the left and top
// edge), white-space separated; empty lines are skipped, anything after the fourth number is
// ignored, a number that cannot be read and every later one on its line count as 0, and a
// repeated name keeps its last line.
//
// Thread safety: `load`, `loadSingle`, `createFromPixels` and the pixel and sprite work make no GL
// call and may run on any thread (the Cache locks itself; two simultaneous misses of one key both
// load and the later insertion wins). `buildTexBuffer`, `UseTexture`, `releaseTexBuffer` and the
// destructor of an uploaded atlas call OpenGL: GL thread only. An atlas itself has no lock.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brisel {

class AssetManager;
class Texture;

// A sprite's rectangle as fractions of the atlas size: left edge and width, top edge and height.
struct SpriteRect {
    float umin = 0;
    float urange = 0;
    float vmin = 0;
    float vrange = 0;
};

class Atlas : public std::enable_shared_from_this<Atlas> {
  public:
    // Values of `channelsKind`.
    static constexpr int32_t kRgb = 1;   // 3 bytes a pixel
    static constexpr int32_t kRgba = 2;  // 4 bytes a pixel; any other kind has no pixel format

    // The cached atlas of a PNG and its sprite list, or a new one read from the assets and cached
    // under "<ctx>|<assets id>|<png name>|<meta name>". Names are asset-relative UTF-8 with their
    // extensions. A missing asset throws FileNotFound and nothing is cached. A PNG that cannot be
    // decoded logs an error and gives an empty image whose sprites all have the rectangle 0, 0, 0, 0.
    // The image is padded with transparent pixels, right and bottom, to sides of powers of two
    // (up to 4096; the sprite rectangles are measured against the padded size). Nothing is
    // uploaded yet.
    static std::shared_ptr<Atlas> load(const std::shared_ptr<AssetManager>& assets,
                                       const std::string& pngName, const std::string& metaName,
                                       std::uint64_t contextId);
    // The same for a PNG without a sprite list, under "<ctx>|<assets id>|<png name>".
    static std::shared_ptr<Atlas> loadSingle(const std::shared_ptr<AssetManager>& assets,
                                             const std::string& pngName, std::uint64_t contextId);
    // A new atlas of width x height pixels of the given kind, with a copy of `pixels` (that many
    // bytes) or zeroed pixels when it is null; cached under a key of its own ("|" + a unique
    // number). A negative size counts as 0.
    static std::shared_ptr<Atlas> createFromPixels(int32_t width, int32_t height, int32_t channelsKind,
                                                   const uint8_t* pixels);

    Atlas();
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // The named sprite's rectangle; empty when the table lacks the name.
    std::shared_ptr<Texture> getTexture(const std::string& spriteName);
    // The rectangle 0, 1, 0, 1.
    std::shared_ptr<Texture> getWholeTexture();

    // Writes the low 3 (RGB) or 4 (RGBA) bytes of `colour`, least significant first (red in bits
    // 0-7, alpha in bits 24-31). Nothing is written for another kind or outside the image. After
    // the upload a new pixel shows only after releaseTexBuffer and the next UseTexture.
    void setPixel(int32_t x, int32_t y, uint32_t colour);

    // Replaces the sprite table with the sprites of a sprite list's text, measured against the
    // current width and height.
    void readSpriteList(std::string_view text);

    // Creates the GL texture and uploads the pixels (they stay in memory).
    void buildTexBuffer();
    // Deletes the GL texture; the next UseTexture uploads again.
    void releaseTexBuffer();
    // Binds the texture on unit 0, uploading it first when needed.
    void UseTexture();

    // Bytes a pixel of `channelsKind`: 3, 4 or 0.
    int bytesPerPixel() const;

    // From the resource counter; the batcher orders opaque draws by it.
    const std::uint64_t id;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // Rows from the top, width x bytesPerPixel() bytes each, no gap between rows.
    std::vector<uint8_t> pixels;
    // The GL texture name; 0 while not uploaded.
    uint32_t texture = 0;
    std::unordered_map<std::string, SpriteRect> sprites;
    int32_t channelsKind = 0;
    // Sampled at the nearest texel instead of filtered: for textures laid one texel per pixel,
    // which a shader then samples with a plain texture lookup. Read when the texture is made.
    bool nearest = false;

  private:
    // Decodes the PNG asset into the pixels (RGBA in every case).
    void readPng(const AssetManager& assets, const std::string& pngName);
};

}  // namespace brisel
