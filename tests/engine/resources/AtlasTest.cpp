/*
 * Checks how atlases are cached, read from sprite lists, padded, painted and uploaded. The tests
 * that need no GL write an image and a sprite list into a temporary asset folder and load them
 * with Atlas::load or loadSingle, or start from createFromPixels, which takes raw bytes and no
 * assets. The tests on AtlasGlTest then follow pixels through UseTexture into the bound texture
 * and read them back. The Cache is one instance for the whole process, so checks on it use keys
 * with the asset manager's id or compare counts before and after.
 */
#include "engine/resources/Atlas.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>

#include "engine/assets/Exceptions.h"
#include "engine/core/Cache.h"
#include "engine/image/GenericBitmap.h"
#include "engine/resources/Texture.h"
#include "tests/engine/core/EngineTestSupport.h"
#include "tests/engine/resources/ResourceTestSupport.h"

namespace brisel {
namespace {

using testing::CapturedLog;
using testing::TempAssets;

// Compares with gtest's tolerance of a few float steps, since a quotient such as 10 / 100 need not
// round to the same float as the literal it is checked against. `what` names the table row in a
// failure.
void expectRect(const SpriteRect& r, float umin, float urange, float vmin, float vrange,
                const std::string& what) {
    EXPECT_FLOAT_EQ(r.umin, umin) << what;
    EXPECT_FLOAT_EQ(r.urange, urange) << what;
    EXPECT_FLOAT_EQ(r.vmin, vmin) << what;
    EXPECT_FLOAT_EQ(r.vrange, vrange) << what;
}

// Context number, asset manager and both file names together identify an atlas. A load that
// repeats all of them returns the same object; a change of the context or of the folder alone
// gives another.
TEST(Atlas, LoadIsSharedPerContextAndAssetFolder) {
    TempAssets assets;
    assets.write("ui.png", testing::plainPng(4, 2));
    assets.write("ui.meta", "a 1 1 2 1\n");
    const auto atlas = Atlas::load(assets.manager(), "ui.png", "ui.meta", 0);
    EXPECT_EQ(Atlas::load(assets.manager(), "ui.png", "ui.meta", 0), atlas);
    // The key is spelled out here: context 0, a manager with id 7 and these files would give
    // "0|7|ui.png|ui.meta".
    EXPECT_EQ(Cache::instance()->getAtlas("0|" + std::to_string(assets.manager()->id()) + "|ui.png|ui.meta"),
              atlas);
    EXPECT_NE(Atlas::load(assets.manager(), "ui.png", "ui.meta", 1), atlas);

    // The context and both file names equal those of the first load, so only the manager's id
    // keeps the two apart.
    TempAssets otherFolder;
    otherFolder.write("ui.png", testing::plainPng(4, 2));
    otherFolder.write("ui.meta", "");
    EXPECT_NE(Atlas::load(otherFolder.manager(), "ui.png", "ui.meta", 0), atlas);

    // The image file is the same, but without a sprite list it is a separate cache entry, found
    // again by the next loadSingle.
    const auto single = Atlas::loadSingle(assets.manager(), "ui.png", 0);
    EXPECT_NE(single, atlas);
    EXPECT_EQ(Atlas::loadSingle(assets.manager(), "ui.png", 0), single);
    EXPECT_TRUE(single->sprites.empty());
    EXPECT_EQ(single->width, 4u);
    EXPECT_EQ(single->height, 2u);
    EXPECT_EQ(single->channelsKind, Atlas::kRgba);
    EXPECT_EQ(single->pixels.size(), 4u * 2 * 4);
    EXPECT_EQ(single->texture, 0u);  // nothing uploaded by loading
}

// A failed load must leave nothing under its key, or the next load would return a half-made atlas
// instead of throwing again. The first case lacks only the sprite list, the second the image
// itself.
TEST(Atlas, MissingAssetsThrowAndCacheNothing) {
    TempAssets assets;
    assets.write("only.png", testing::plainPng(1, 1));
    const std::string prefix = "0|" + std::to_string(assets.manager()->id()) + "|";
    EXPECT_THROW(Atlas::load(assets.manager(), "only.png", "missing.meta", 0), FileNotFound);
    EXPECT_EQ(Cache::instance()->getAtlas(prefix + "only.png|missing.meta"), nullptr);
    EXPECT_THROW(Atlas::loadSingle(assets.manager(), "missing.png", 0), FileNotFound);
    EXPECT_EQ(Cache::instance()->getAtlas(prefix + "missing.png"), nullptr);
}

// Every row is read into a new atlas, so the sprite found is the result of that text alone. A
// faulty line still makes a sprite: the numbers it does not supply are 0.
TEST(Atlas, SpriteListLines) {
    // 100 x 200 pixels: x and widths divide by 100, y and heights by 200.
    struct Case {
        const char* name;
        const char* text;
        const char* sprite;
        float umin, urange, vmin, vrange;
    };
    // The numbers are x, y, width and height: "a 10 20 30 40" gives umin 10 / 100 = 0.1, urange 30
    // / 100 = 0.3, vmin 20 / 200 = 0.1 and vrange 40 / 200 = 0.2. After a word that is no number
    // nothing more is read, so "d 10 x 30 40" keeps just its x. With the overflowing x, the
    // numbers behind it come out as 0 too.
    const Case cases[] = {
        {"plain line", "a 10 20 30 40", "a", 0.1f, 0.3f, 0.1f, 0.2f},
        {"blanks, tabs and a carriage return", " \t b\t10  20 30 40\r", "b", 0.1f, 0.3f, 0.1f, 0.2f},
        {"two numbers", "c 10 20", "c", 0.1f, 0, 0.1f, 0},
        {"unreadable number ends the line", "d 10 x 30 40", "d", 0.1f, 0, 0, 0},
        {"overflowing number counts as 0", "e 99999999999 20 30 40", "e", 0, 0, 0, 0},
        {"text after the fourth number", "f 10 20 30 40 extra 7", "f", 0.1f, 0.3f, 0.1f, 0.2f},
        {"no comments", "#g 10 20 30 40", "#g", 0.1f, 0.3f, 0.1f, 0.2f},
        {"negative numbers", "h -10 20 30 40", "h", -0.1f, 0.3f, 0.1f, 0.2f},
        {"blank line gives the empty name", "   ", "", 0, 0, 0, 0},
        {"the last of a repeated name wins", "i 1 1 1 1\ni 10 20 30 40", "i", 0.1f, 0.3f, 0.1f, 0.2f},
        {"no line feed after the last line, empty lines skipped", "\n\nj 10 20 30 40", "j", 0.1f, 0.3f, 0.1f,
         0.2f},
    };
    for (const Case& c : cases) {
        auto atlas = Atlas::createFromPixels(100, 200, Atlas::kRgba, nullptr);
        atlas->readSpriteList(c.text);
        // This has to stop the test on failure, because at() below throws for a name that is not
        // there.
        ASSERT_EQ(atlas->sprites.count(c.sprite), 1u) << c.name;
        expectRect(atlas->sprites.at(c.sprite), c.umin, c.urange, c.vmin, c.vrange, c.name);
    }

    auto atlas = Atlas::createFromPixels(100, 200, Atlas::kRgba, nullptr);
    atlas->readSpriteList("\n\na 1 2 3 4\n\nb 1 2 3 4\n");
    EXPECT_EQ(atlas->sprites.size(), 2u);  // empty lines make no sprite
}

// Follows one sprite from its line in the list to the texture handed out, whose fractions refer to
// the padded image and not to the file's own size. An unknown name gives null, not an exception.
TEST(Atlas, TexturesOfSprites) {
    TempAssets assets;
    assets.write("t.png", testing::plainPng(100, 200));
    assets.write("t.meta", "a 10 20 30 40\n");
    const auto atlas = Atlas::load(assets.manager(), "t.png", "t.meta", 0);
    EXPECT_EQ(atlas->getTexture("missing"), nullptr);

    // The image is padded to 128 x 256; the sprite keeps its pixels and its size.
    const auto a = atlas->getTexture("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->atlas, atlas);
    // x = 10 becomes 10 / 128, not 10 / 100. The size in pixels survives the padding because 30 /
    // 128 of a width of 128 is 30 again.
    EXPECT_FLOAT_EQ(a->umin, 10.0f / 128);
    EXPECT_FLOAT_EQ(a->urange, 30.0f / 128);
    EXPECT_FLOAT_EQ(a->vmin, 20.0f / 256);
    EXPECT_FLOAT_EQ(a->vrange, 40.0f / 256);
    EXPECT_FLOAT_EQ(a->width(), 30);
    EXPECT_FLOAT_EQ(a->height(), 40);

    // The whole texture includes the padding, so its size is 128 x 256 although the file holds 100
    // x 200 pixels.
    const auto whole = atlas->getWholeTexture();
    EXPECT_EQ(whole->umin, 0);
    EXPECT_EQ(whole->urange, 1);
    EXPECT_EQ(whole->vmin, 0);
    EXPECT_EQ(whole->vrange, 1);
    EXPECT_EQ(whole->width(), 128);
    EXPECT_EQ(whole->height(), 256);
}

TEST(Atlas, SpriteAtlasesArePaddedToSidesOfPowersOfTwo) {
    // Sprites of every atlas then share one draw state in the software rasteriser. The padding
    // is transparent, right and bottom; a single image (drawn whole) is never padded.
    struct Case {
        uint32_t width, height;
        uint64_t paddedWidth, paddedHeight;
    };
    // Each side is rounded up by itself and the result need not be square: 3 x 5 becomes 4 x 8. A
    // side that is a power of two already stays, so 512 x 353 grows only in height.
    const Case cases[] = {
        {1, 1, 1, 1},         {4, 2, 4, 2},       {3, 5, 4, 8},
        {512, 353, 512, 512}, {4097, 1, 4097, 1},  // a side past 4096 leaves the image as it is
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
        TempAssets assets;
        assets.write("p.png", testing::plainPng(c.width, c.height));
        // A sprite of one pixel in the bottom right corner shows whether rectangles still hit
        // their pixels once the sides have grown. For 3 x 5 the line is "last 2 4 1 1".
        assets.write("p.meta",
                     "last " + std::to_string(c.width - 1) + " " + std::to_string(c.height - 1) + " 1 1\n");
        const auto atlas = Atlas::load(assets.manager(), "p.png", "p.meta", 0);
        ASSERT_EQ(atlas->width, c.paddedWidth) << what;
        ASSERT_EQ(atlas->height, c.paddedHeight) << what;
        ASSERT_EQ(atlas->pixels.size(), c.paddedWidth * c.paddedHeight * 4) << what;
        // Alpha of one pixel, with rows as long as the padded width. In the 4 x 8 image pixel (2,
        // 4) has its alpha at (4 * 4 + 2) * 4 + 3 = 75; counting with the file's width of 3 would
        // land on another pixel.
        const auto at = [&](uint64_t x, uint64_t y) {
            return atlas->pixels[(y * c.paddedWidth + x) * 4 + 3];
        };
        EXPECT_EQ(at(c.width - 1, c.height - 1), 200) << what;  // the image's last pixel stays put
        // Without padding on the right there is no column at x = width: the index would fall on
        // the next row or past the end of the pixels.
        if (c.paddedWidth > c.width) {
            EXPECT_EQ(at(c.width, 0), 0) << what;
        }
        if (c.paddedHeight > c.height) {
            EXPECT_EQ(at(0, c.height), 0) << what;
        }
        const auto last = atlas->getTexture("last");
        // Turns the fraction back into a pixel column: for a width of 3 padded to 4, umin is 2 /
        // 4, and times 4 that is column 2.
        EXPECT_FLOAT_EQ(last->umin * static_cast<float>(c.paddedWidth), static_cast<float>(c.width - 1))
            << what;
        EXPECT_FLOAT_EQ(last->width(), 1) << what;
        EXPECT_EQ(Atlas::loadSingle(assets.manager(), "p.png", 0)->width, c.width) << what;
    }
}

// The lowest byte of the word goes to the pixel's first byte, so 0x04030201 is stored as 1, 2, 3,
// 4. An RGB pixel takes three bytes and drops the highest one.
TEST(Atlas, SetPixelWritesTheColourWordLowByteFirst) {
    const uint32_t colour = 0x04030201;
    auto rgba = Atlas::createFromPixels(2, 2, Atlas::kRgba, nullptr);
    rgba->setPixel(0, 0, colour);
    // The fifth byte belongs to the next pixel and must still be 0.
    EXPECT_EQ(std::vector<uint8_t>(rgba->pixels.begin(), rgba->pixels.begin() + 5),
              (std::vector<uint8_t>{1, 2, 3, 4, 0}));
    rgba->setPixel(1, 1, colour);
    // Pixel (1, 1) of an image 2 wide starts at (1 * 2 + 1) * 4 = 12.
    EXPECT_EQ(rgba->pixels[12], 1);

    auto rgb = Atlas::createFromPixels(2, 2, Atlas::kRgb, nullptr);
    rgb->setPixel(0, 0, colour);
    // The zeros are the second pixel: the fourth byte of the colour must not spill into it.
    EXPECT_EQ(std::vector<uint8_t>(rgb->pixels.begin(), rgb->pixels.begin() + 6),
              (std::vector<uint8_t>{1, 2, 3, 0, 0, 0}));

    // Outside the image and without a pixel format nothing is written.
    const auto before = rgb->pixels;
    rgb->setPixel(2, 0, colour);
    rgb->setPixel(0, -1, colour);
    EXPECT_EQ(rgb->pixels, before);
    // Channel kind 0 allocates no pixels, so setPixel has to return before it indexes the empty
    // buffer. The last call passes by returning.
    auto none = Atlas::createFromPixels(2, 2, 0, nullptr);
    EXPECT_TRUE(none->pixels.empty());
    none->setPixel(0, 0, colour);
}

// Each call makes a new atlas and enters it in the cache under an id of its own, so equal
// arguments never lead to a shared object. A null source means zeroed pixels.
TEST(Atlas, CreateFromPixelsCopiesOrZeroesAndHasAKeyOfItsOwn) {
    const std::vector<uint8_t> source = {1, 2, 3, 4, 5, 6};
    auto copied = Atlas::createFromPixels(2, 1, Atlas::kRgb, source.data());
    EXPECT_EQ(copied->pixels, source);
    EXPECT_EQ(copied->width, 2u);
    EXPECT_EQ(copied->height, 1u);

    // Other tests may have left atlases in the cache, so the growth is checked and not the total.
    const size_t atlasesBefore = Cache::instance()->counts().atlases;
    auto zeroed = Atlas::createFromPixels(3, 2, Atlas::kRgba, nullptr);
    auto another = Atlas::createFromPixels(3, 2, Atlas::kRgba, nullptr);
    // 3 * 2 * 4 = 24 bytes: the width of 3 is kept here, whereas a loaded sprite atlas would be
    // padded to 4.
    EXPECT_EQ(zeroed->pixels, std::vector<uint8_t>(24, 0));
    EXPECT_NE(zeroed, another);
    EXPECT_NE(zeroed->id, another->id);
    EXPECT_EQ(Cache::instance()->counts().atlases, atlasesBefore + 2);

    // A negative side counts as 0; converted straight to an unsigned width it would become a huge
    // number.
    auto negative = Atlas::createFromPixels(-3, 2, Atlas::kRgba, nullptr);
    EXPECT_EQ(negative->width, 0u);
    EXPECT_TRUE(negative->pixels.empty());

    auto texture = Texture::createFromPixels(2, 1, Atlas::kRgb, source.data());
    EXPECT_EQ(texture->atlas->pixels, source);
    EXPECT_EQ(texture->urange, 1);
    EXPECT_EQ(texture->width(), 2);
}

TEST(Atlas, BitmapTextureCopiesThePixels) {
    auto bitmap = marqo::GenericBitmap::create(2, 1);
    // Only the left pixel is painted, so the comparison below covers both a copied colour, low
    // byte first, and an untouched transparent pixel.
    bitmap->fillRect({0, 1}, {0, 1}, 0x44332211);
    const auto texture = bitmap->createTexture();
    EXPECT_EQ(texture->atlas->channelsKind, Atlas::kRgba);
    EXPECT_EQ(texture->atlas->pixels, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0}));
    bitmap->fillRect({0, 2}, {0, 1}, 0);  // later painting leaves the texture alone
    EXPECT_EQ(texture->atlas->pixels[0], 0x11);
    EXPECT_NE(bitmap->createTexture()->atlas, texture->atlas);  // a new atlas every time
}

// Images that cannot be decoded leave an empty atlas with a log line, never a crash, and sprites
// whose rectangles are finite.
TEST(Atlas, DamagedImagesGiveAnEmptyAtlasWithFiniteSprites) {
    const std::string png = testing::plainPng(4, 4);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cases fail at different stages. The first 20 bytes hold the PNG signature, the start of
    // the header chunk and the width, but no height. Cutting the last 20 bytes takes away more
    // than the 12-byte end chunk and so reaches the image data. The declared sizes contradict the
    // data or are out of range.
    const Case cases[] = {
        {"empty file", ""},
        {"not an image", "just some text, no picture"},
        {"truncated in its header", png.substr(0, 20)},
        {"truncated in its data", png.substr(0, png.size() - 20)},
        {"declares 100000 x 100000 pixels", testing::withDeclaredSize(png, 100000, 100000)},
        {"declares 0 x 4 pixels", testing::withDeclaredSize(png, 0, 4)},
        {"declares more rows than it holds", testing::withDeclaredSize(png, 4, 4000)},
    };
    for (const Case& c : cases) {
        TempAssets assets;
        assets.write("bad.png", c.bytes);
        assets.write("bad.meta", "a 1 2 3 4\n");
        // Captured anew for each case and before the load, so exactly one line is expected from
        // it.
        CapturedLog log;
        const auto atlas = Atlas::load(assets.manager(), "bad.png", "bad.meta", 0);
        ASSERT_NE(atlas, nullptr) << c.name;
        EXPECT_EQ(atlas->width, 0u) << c.name;
        EXPECT_EQ(atlas->height, 0u) << c.name;
        EXPECT_TRUE(atlas->pixels.empty()) << c.name;
        EXPECT_EQ(atlas->channelsKind, Atlas::kRgba) << c.name;
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_EQ(log.lines[0], "Brisel E: Atlas::load - the image cannot be decoded: bad.png") << c.name;
        // The sprite list is still read for an image of 0 x 0. Dividing its numbers by that size
        // would give infinity, which must not reach the rectangles.
        const SpriteRect r = atlas->sprites.at("a");
        for (float value : {r.umin, r.urange, r.vmin, r.vrange}) EXPECT_TRUE(std::isfinite(value)) << c.name;
        const auto texture = atlas->getTexture("a");
        EXPECT_EQ(texture->width(), 0) << c.name;
    }
}

// ---- uploads ----------------------------------------------------------------------------------

class AtlasGlTest : public testing::EngineGlTest {
  protected:
    // The level-0 image of the bound texture, rows packed.
    static std::vector<uint8_t> boundImage(GLenum format, size_t bytes) {
        // The filler value makes bytes that GL did not write stand out from zeroed pixels.
        std::vector<uint8_t> out(bytes, 0xEE);
        // With the default alignment of 4, rows of 9 bytes would be written 12 apart, and a 3 x 3
        // RGB image would run past its 27 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, out.data());
        return out;
    }
};

// UseTexture uploads when `texture` is 0 and otherwise only binds. Changes made by setPixel after
// the first use therefore stay on the CPU side until releaseTexBuffer has set `texture` back to 0
// and the atlas is used again.
TEST_F(AtlasGlTest, UploadsOnceAndAgainAfterRelease) {
    CapturedLog log;
    auto atlas = Atlas::createFromPixels(2, 2, Atlas::kRgba, nullptr);
    // Stored low byte first this is opaque red, FF 00 00 FF. The green written later begins with
    // 00, so byte 0 tells which of the two was uploaded.
    atlas->setPixel(0, 0, 0xFF0000FF);
    atlas->UseTexture();
    const uint32_t first = atlas->texture;
    ASSERT_NE(first, 0u);
    EXPECT_EQ(boundImage(GL_RGBA, 16)[0], 0xFF);

    // A second use binds the same texture without uploading the changed pixel.
    atlas->setPixel(0, 0, 0xFF00FF00);
    atlas->UseTexture();
    EXPECT_EQ(atlas->texture, first);
    // UseTexture must leave unit 0 active with this texture bound; boundImage reads whatever is
    // bound there.
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(static_cast<uint32_t>(bound), first);
    EXPECT_EQ(boundImage(GL_RGBA, 16)[0], 0xFF);

    atlas->releaseTexBuffer();
    EXPECT_EQ(atlas->texture, 0u);
    EXPECT_FALSE(glIsTexture(first));
    atlas->UseTexture();
    // GL may hand out the freed name again, so the new one is checked against 0 and not against
    // `first`.
    EXPECT_NE(atlas->texture, 0u);
    const auto image = boundImage(GL_RGBA, 16);
    EXPECT_EQ(image[0], 0x00);
    EXPECT_EQ(image[1], 0xFF);
    // front() is evaluated only if the check fails, which means that there is a line to show.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// A new GL texture repeats and expects mipmaps. Without a filter that does without them, a texture
// with level 0 alone would be incomplete. The queries rely on UseTexture leaving the texture
// bound.
TEST_F(AtlasGlTest, TextureParametersAreMirroredAndLinear) {
    auto atlas = Atlas::createFromPixels(1, 1, Atlas::kRgba, nullptr);
    atlas->UseTexture();
    for (auto [name, expected] :
         {std::pair{GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT}, std::pair{GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT},
          std::pair{GL_TEXTURE_MAG_FILTER, GL_LINEAR}, std::pair{GL_TEXTURE_MIN_FILTER, GL_LINEAR}}) {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        EXPECT_EQ(value, expected) << name;
    }
}

// Rows of 3 x 3 bytes are not a multiple of 4 long: they must arrive packed, not read past the pixels.
TEST_F(AtlasGlTest, RgbRowsOfAnyWidthUploadExactly) {
    // All 27 values differ, so a shifted row shows. At an alignment of 4 GL would look for the
    // second row at byte 12 instead of 9.
    std::vector<uint8_t> pixels(27);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(10 + i);
    auto atlas = Atlas::createFromPixels(3, 3, Atlas::kRgb, pixels.data());
    atlas->UseTexture();
    EXPECT_EQ(boundImage(GL_RGB, 27), pixels);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);  // restored after the upload
}

TEST_F(AtlasGlTest, AnUndecodableImageUploadsAnEmptyTextureQuietly) {
    TempAssets assets;
    assets.write("bad.png", "not a png");
    // Installed before loading, so that both the decoding error and any line from the upload of
    // the 0 x 0 image would be counted.
    CapturedLog log;
    auto atlas = Atlas::loadSingle(assets.manager(), "bad.png", 0);
    atlas->UseTexture();
    EXPECT_NE(atlas->texture, 0u);
    EXPECT_EQ(log.lines.size(), 1u);  // the decoding error; no GL error
}

TEST_F(AtlasGlTest, NewContextReleasesTheTexturesOfCachedAtlases) {
    auto atlas = Atlas::createFromPixels(1, 1, Atlas::kRgba, nullptr);
    atlas->UseTexture();
    // The name is saved first because the release sets `texture` to 0. The cache reaches the atlas
    // since createFromPixels entered it there.
    const uint32_t name = atlas->texture;
    Cache::instance()->releaseGlResources();
    EXPECT_EQ(atlas->texture, 0u);
    EXPECT_FALSE(glIsTexture(name));
}

}  // namespace
}  // namespace brisel
