/*
 * Drives the cover loader through its three entrances: a file on disk, bytes with a type text, and
 * the picture frame of an MP3's ID3v2 tag. Fixture images are passed in as they are, patched or
 * cut short, and tags are built in memory, so a case can vary one property at a time. A usable
 * picture must come back with its type, name and unchanged bytes. Unusable input must give a null
 * pointer rather than an exception, so callers have one result to check.
 */
#include "document/storage/CoverImgLoader.h"

#include <gtest/gtest.h>

#include "tests/document/storage/Id3TestBytes.h"
#include "tests/document/storage/StorageTestSupport.h"

namespace marqo {
namespace {

using namespace storagetest;
using namespace id3test;

// An MP3 whose ID3v2.3 tag holds one APIC frame of that MIME type and picture, then audio.
Bytes mp3WithPicture(const std::string& mime, const Bytes& picture) {
    // The 3 is the ID3v2 picture type for a front cover, and the single zero byte stands where the
    // description goes. The tone fixture follows directly, so the tag ends where ordinary MP3 data
    // begins.
    return tag(frame("APIC", apic(0, mime, 3, {0}, picture))) + fixture("tone.mp3");
}

// The JPEG with the height and width of its start-of-frame segment replaced.
Bytes withJpegSize(Bytes jpeg, uint16_t width, uint16_t height) {
    // The marker FF C0 (baseline) or FF C2 (progressive) is followed by two length bytes and one
    // precision byte, which puts the height at offset 5 and the width at offset 7, high byte
    // first. A height of 60000 is 0xEA60 and is written as EA, 60. The loop bound keeps offset 8
    // inside the data.
    for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            return jpeg;
        }
    }
    // This marks the test as failed without stopping it, and the caller receives the bytes
    // unpatched.
    ADD_FAILURE() << "no start-of-frame segment";
    return jpeg;
}

TEST(CoverImgLoaderTest, FromFileChoosesTheTypeByTheExactExtension) {
    TempDir dir;
    const Bytes png = fixture("cover.png");
    const Bytes jpeg = fixture("cover.jpg");
    struct Case {
        const char* name;
        const Bytes* bytes;
        bool expected;
        int32_t type;
    };
    const Case cases[] = {
        {"front.png", &png, true, CoverImg::kPng},
        {"front.jpg", &jpeg, true, CoverImg::kJpeg},
        {"front.jpeg", &jpeg, true, CoverImg::kJpeg},
        {"FRONT.PNG", &png, false, 0},  // the comparison is exact
        {"front.JPG", &jpeg, false, 0},
        {"png-bytes.jpg", &png, false, 0},  // does not decode as JPEG
        {"jpeg-bytes.png", &jpeg, false, 0},
        {"front.gif", &png, false, 0},
        {"no-extension", &png, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir / c.name, *c.bytes);
        const std::shared_ptr<CoverImg> cover = CoverImgLoader::fromFile(dir / c.name);
        ASSERT_EQ(cover != nullptr, c.expected);
        // Refused rows end here, so their type of 0 is a filler that is not compared.
        if (!cover) continue;
        EXPECT_EQ(cover->type, c.type);
        EXPECT_EQ(cover->name, c.name);
        EXPECT_EQ(cover->data, *c.bytes);
    }
    EXPECT_EQ(CoverImgLoader::fromFile(dir / "missing.png"), nullptr);
    EXPECT_EQ(CoverImgLoader::fromFile(dir.path()), nullptr);  // a folder
}

TEST(CoverImgLoaderTest, FromBytesNeedsTheExactTypeTextAndDecodableBytes) {
    const Bytes png = fixture("cover.png");
    const Bytes jpeg = fixture("cover.jpg");
    struct Case {
        const char* type;
        const Bytes* bytes;
        bool expected;
    };
    // The type text is not a file extension: "jpg" is refused here although a file named front.jpg
    // loads.
    const Case cases[] = {
        {"png", &png, true},   {"jpeg", &jpeg, true}, {"jpg", &jpeg, false}, {"JPEG", &jpeg, false},
        {"png", &jpeg, false}, {"jpeg", &png, false}, {"", &png, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::shared_ptr<CoverImg> cover = CoverImgLoader::fromBytes(*c.bytes, c.type, "pic");
        ASSERT_EQ(cover != nullptr, c.expected);
        if (cover) {
            EXPECT_EQ(cover->name, "pic");
            EXPECT_EQ(cover->type, std::string(c.type) == "png" ? CoverImg::kPng : CoverImg::kJpeg);
        }
    }
    const Bytes truncated(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 3));
    EXPECT_EQ(CoverImgLoader::fromBytes(truncated, "jpeg", "pic"), nullptr);
    EXPECT_EQ(CoverImgLoader::fromBytes({}, "png", "pic"), nullptr);
}

TEST(CoverImgLoaderTest, ImageDeclaringTooManyPixelsIsRefused) {
    const Bytes jpeg = fixture("cover.jpg");
    // The same patch with a small size must load. This shows that the refusal below comes from the
    // declared dimensions and not from the patching itself.
    ASSERT_NE(CoverImgLoader::fromBytes(withJpegSize(jpeg, 16, 16), "jpeg", "c"), nullptr);
    // 60000 x 60000 pixels would need over 13 GiB as RGBA.
    EXPECT_EQ(CoverImgLoader::fromBytes(withJpegSize(jpeg, 60000, 60000), "jpeg", "c"), nullptr);
}

TEST(CoverImgLoaderTest, FromMp3TagTakesTheTaggedPicture) {
    const std::shared_ptr<CoverImg> cover = CoverImgLoader::fromMp3Tag(fixture("tone-cover.mp3"));
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->type, CoverImg::kJpeg);
    EXPECT_EQ(cover->name, "cover.jpg");
    EXPECT_EQ(cover->data, fixture("cover.jpg"));

    const std::shared_ptr<CoverImg> png =
        CoverImgLoader::fromMp3Tag(mp3WithPicture("image/png", fixture("cover.png")));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->type, CoverImg::kPng);
    // The tag built above carries no file name, so the name comes from the picture's type.
    EXPECT_EQ(png->name, "cover.png");
    EXPECT_EQ(png->data, fixture("cover.png"));
}

TEST(CoverImgLoaderTest, FromMp3TagGivesNothingWithoutAUsablePicture) {
    struct Case {
        const char* what;
        Bytes mp3;
    };
    // Five bytes cannot hold the ten-byte ID3v2 header. The padded MIME type has 10 + 30 = 40
    // characters, so it is over the limit of 29 although it begins with an accepted type.
    const Case cases[] = {
        {"no tag", fixture("tone.mp3")},
        {"five bytes", text("ID3") + Bytes{3, 0}},
        {"image/jpg is not accepted", mp3WithPicture("image/jpg", fixture("cover.jpg"))},
        {"MIME type in capitals", mp3WithPicture("IMAGE/JPEG", fixture("cover.jpg"))},
        {"PNG bytes under image/jpeg", mp3WithPicture("image/jpeg", fixture("cover.png"))},
        {"MIME type longer than 29 characters",
         mp3WithPicture("image/jpeg" + std::string(30, ' '), fixture("cover.jpg"))},
        {"empty picture", mp3WithPicture("image/png", {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CoverImgLoader::fromMp3Tag(c.mp3), nullptr);
    }
}

}  // namespace
}  // namespace marqo
