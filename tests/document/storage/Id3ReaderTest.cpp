/*
 * Feeds hand-built ID3v2 tags to the reader and checks the frames and the picture it finds. The
 * path is id3ReadTag, then id3FindApicFrame, then id3ParseApicFrame; a stage that finds nothing
 * hands an empty optional or a null pointer to the next, which must accept it. Tags are put
 * together by the builders of Id3TestBytes.h, whose version argument has to agree between a tag
 * and its frames. Later tests cover limits and damage: overlong sizes, padding, the frame cap and
 * random byte changes.
 */
#include "document/storage/Id3Reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/base/Limits.h"
#include "tests/document/storage/Id3TestBytes.h"

namespace marqo {
namespace {

using namespace id3test;

// Runs all three stages in one expression on purpose: the temporary tag lives until the expression
// ends, so the frame pointer into it is still valid while the picture is parsed.
std::optional<Id3Picture> pictureOf(const Bytes& data) {
    return id3ParseApicFrame(id3FindApicFrame(id3ReadTag(data.data(), data.size())));
}

// Contains no zero byte, so a search for the end of the description that runs too far cannot stop
// inside the picture and pass by luck.
const Bytes kPicture = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};

TEST(Id3ReaderTest, DescriptionIsSkippedByItsEncoding) {
    struct Case {
        const char* what;
        uint8_t encoding;
        Bytes description;  // with its terminator
    };
    // The last case shows why UTF-16 is searched in steps of two. Its bytes 3 and 4 are both zero
    // but belong to different units; stopping there would leave one more zero byte in front of the
    // picture.
    const Case cases[] = {
        {"UTF-16 with BOM, empty: two zero bytes", 1, {0, 0}},
        {"ISO-8859-1, five letters and a zero byte", 0, text("Front") + Bytes{0}},
        {"UTF-8, empty", 3, {0}},
        {"UTF-16 BE 'a': the zero unit is found on an even step", 2, {0x00, 0x61, 0x00, 0x00}},
        {"UTF-16 with BOM 'x': a zero byte inside a unit does not end it",
         1,
         {0xFF, 0xFE, 'x', 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A text frame comes first, so the APIC frame has to be found by its identifier and not by
        // its position.
        const Bytes data = tag(frame("TIT2", {3, 'T', 0}) +
                               frame("APIC", apic(c.encoding, "image/jpeg", 3, c.description, kPicture)));
        const std::optional<Id3Picture> picture = pictureOf(data);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->textEncoding, c.encoding);
        EXPECT_EQ(picture->mimeType, "image/jpeg");
        EXPECT_EQ(picture->pictureType, 3);
        // One encoding byte, the ten letters of "image/jpeg", its zero byte and the picture type
        // put the description at offset 13, whatever its encoding.
        EXPECT_EQ(picture->descriptionOffset, 1 + 10 + 1 + 1u);
        EXPECT_EQ(picture->pictureData, kPicture);
    }
}

TEST(Id3ReaderTest, Version4ReadsSyncsafeFrameSizes) {
    // A 200-byte frame: its syncsafe size (0x00 0x00 0x01 0x48) read as plain would be 328.
    const Bytes big = apic(0, "image/png", 3, {0}, Bytes(200 - 13, 0xAB));
    // Thirteen bytes come before the picture: encoding 1, "image/png" 9, zero byte 1, picture type
    // 1 and the empty description 1. That leaves 187 for the picture.
    ASSERT_EQ(big.size(), 200u);
    // The first frame is longer than 127 bytes too. Its 150 is stored as 0x01 0x16, which read
    // plainly is 278 and would put the next header in the middle of the picture.
    const Bytes data = tag(frame("TXXX", Bytes(150, 1), 4) + frame("APIC", big, 4), 4);
    const std::optional<Id3Tag> t = id3ReadTag(data.data(), data.size());
    ASSERT_TRUE(t);
    ASSERT_EQ(t->frames.size(), 2u);
    EXPECT_EQ(t->frames[1].identifier, "APIC");
    EXPECT_EQ(t->frames[1].dataSize, 200u);
    const std::optional<Id3Picture> picture = pictureOf(data);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->mimeType, "image/png");
    EXPECT_EQ(picture->pictureData, Bytes(187, 0xAB));
}

TEST(Id3ReaderTest, ExtendedHeaderIsSkippedByTheVersionsRule) {
    // Version 3 frames, used for the first tag only; the version 4 tag builds its own with the
    // matching size format.
    const Bytes frames = frame("APIC", apic(0, "image/jpeg", 3, {0}, kPicture));
    // ID3v2.3: the size counts the bytes after the size field (here 6 bytes of flags and CRC).
    const Bytes v3 = tag(bigEndian(6) + Bytes(6, 0x11) + frames, 3, 0x40);
    // ID3v2.4: the syncsafe size counts the whole extended header (4 + 2 bytes).
    const Bytes v4 =
        tag(syncsafe(6) + Bytes{1, 0} + frame("APIC", apic(0, "image/jpeg", 3, {0}, kPicture), 4), 4, 0x40);
    for (const auto& [data, extendedLength] : {std::pair{&v3, 10u}, std::pair{&v4, 6u}}) {
        const std::optional<Id3Tag> t = id3ReadTag(data->data(), data->size());
        ASSERT_TRUE(t);
        // The length includes the size field in both versions: 4 + 6 = 10 for version 3, and 6 as
        // stored for version 4. A wrong length would start the frame search at the wrong byte.
        EXPECT_EQ(t->header.extendedHeaderLength, extendedLength);
        ASSERT_EQ(t->frames.size(), 1u);
        ASSERT_TRUE(pictureOf(*data));
        EXPECT_EQ(pictureOf(*data)->pictureData, kPicture);
    }
}

TEST(Id3ReaderTest, FirstApicFrameCountsWhateverItsPictureType) {
    // The two pictures differ in content, so the test can tell which frame was used. Type 4 stands
    // first and wins; type 3 is not preferred.
    const Bytes back = {1, 1, 1};
    const Bytes front = {2, 2, 2};
    const Bytes data = tag(frame("APIC", apic(0, "image/jpeg", 4, {0}, back)) +
                           frame("APIC", apic(0, "image/jpeg", 3, {0}, front)));
    ASSERT_TRUE(pictureOf(data));
    EXPECT_EQ(pictureOf(data)->pictureType, 4);
    EXPECT_EQ(pictureOf(data)->pictureData, back);
}

TEST(Id3ReaderTest, TagsThatAreNotReadGiveNothing) {
    const Bytes apicFrame = frame("APIC", apic(0, "image/jpeg", 3, {0}, kPicture));
    struct Case {
        const char* what;
        Bytes data;
    };
    Bytes declaredTooLong = tag(apicFrame);
    // The size in the header was written before this byte was removed, so the tag declares one
    // byte more than it has.
    declaredTooLong.pop_back();
    // Apart from the first two, these start with a complete ID3 header, and each breaks one
    // condition. In the last one, adding the 4-byte size field to 0xFFFFFFFE in 32 bits would give
    // 2 and pass a length check.
    const Case cases[] = {
        {"five bytes", text("ID3") + Bytes{3, 0}},
        {"no ID3 identifier",
         text("ID4") + Bytes{3, 0, 0} + syncsafe(uint32_t(apicFrame.size())) + apicFrame},
        {"ID3v2.2", tag(apicFrame, 2)},
        {"ID3v2.5", tag(apicFrame, 5)},
        {"declared size exceeds the data", declaredTooLong},
        {"extended header longer than the tag", tag(bigEndian(1000) + apicFrame, 3, 0x40)},
        {"extended header flag in a tag of two bytes", tag(Bytes{0, 0}, 3, 0x40)},
        {"v2.3 extended header size near 2^32 (no wrap-around)",
         tag(bigEndian(0xFFFFFFFE) + apicFrame, 3, 0x40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(id3ReadTag(c.data.data(), c.data.size()));
        EXPECT_FALSE(pictureOf(c.data));
    }
    // No data at all, and each later stage called with the empty result of the stage before it.
    EXPECT_FALSE(id3ReadTag(nullptr, 0));
    EXPECT_EQ(id3FindApicFrame(std::nullopt), nullptr);
    EXPECT_FALSE(id3ParseApicFrame(nullptr));
}

TEST(Id3ReaderTest, FrameListEndsAtPaddingOrAtAFrameThatRunsPastTheTag) {
    const Bytes apicFrame = frame("APIC", apic(0, "image/jpeg", 3, {0}, kPicture));
    // A frame header claiming 1000 bytes inside a tag that holds 20 after it.
    const Bytes overlong = text("TXXX") + bigEndian(1000) + Bytes{0, 0} + Bytes(20, 0);
    {
        // A good frame before the broken one is kept; the overlong frame ends the list without
        // making the whole tag invalid.
        const Bytes data = tag(apicFrame + overlong);
        const std::optional<Id3Tag> t = id3ReadTag(data.data(), data.size());
        ASSERT_TRUE(t);
        EXPECT_EQ(t->frames.size(), 1u);
        EXPECT_TRUE(pictureOf(data));
    }
    {
        // With the order turned round nothing is found: the reader does not skip the bad header to
        // look for a later frame.
        const Bytes data = tag(overlong + apicFrame);
        const std::optional<Id3Tag> t = id3ReadTag(data.data(), data.size());
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->frames.empty());
        EXPECT_FALSE(pictureOf(data));
    }
    {
        // Padding ends the list: a frame after it is not read.
        const Bytes data = tag(frame("TIT2", {0, 'a', 0}) + Bytes(10, 0) + apicFrame);
        const std::optional<Id3Tag> t = id3ReadTag(data.data(), data.size());
        ASSERT_TRUE(t);
        EXPECT_EQ(t->frames.size(), 1u);
        EXPECT_FALSE(pictureOf(data));
    }
    {
        // Fewer than ten bytes left after the last frame: no frame header fits.
        const Bytes data = tag(apicFrame + text("APIC") + Bytes{0, 0});
        const std::optional<Id3Tag> t = id3ReadTag(data.data(), data.size());
        ASSERT_TRUE(t);
        EXPECT_EQ(t->frames.size(), 1u);
    }
}

// A frame may be a bare header: without a cap, a tag of empty frames costs several times its
// own size in kept frames.
TEST(Id3ReaderTest, FrameListStopsAtTheFrameCap) {
    // The picture is placed right at the cap. With one frame fewer before it, it is the last one
    // kept; with the cap already reached, it is dropped. The TIT2 frame behind it is over the
    // limit in both rounds.
    const Bytes apicFrame = frame("APIC", apic(0, "image/jpeg", 3, {0}, kPicture));
    for (const size_t before : {limits::kId3MaxFrames - 1, limits::kId3MaxFrames}) {
        SCOPED_TRACE(before);
        Bytes body;
        // An empty frame is a header of ten bytes. Moving the body into operator+, which takes its
        // left side by value, appends in place and avoids copying the growing buffer each time.
        for (size_t i = 0; i < before; ++i) body = std::move(body) + frame("TXXX", {});
        const Bytes data = tag(body + apicFrame + frame("TIT2", {0, 'a', 0}));
        const std::optional<Id3Tag> t = id3ReadTag(data.data(), data.size());
        ASSERT_TRUE(t);
        EXPECT_EQ(t->frames.size(), limits::kId3MaxFrames);
        EXPECT_EQ(pictureOf(data).has_value(), before < limits::kId3MaxFrames);
    }
}

TEST(Id3ReaderTest, ApicFramesTooShortForAFieldGiveNoPicture) {
    struct Case {
        const char* what;
        Bytes data;
    };
    // Each case ends one field further on. In the last, the bytes 'a', 0, 0 form one whole unit
    // and a single left-over zero, so the two zeros are not a terminator.
    const Case cases[] = {
        {"empty frame", {}},
        {"encoding only", {0}},
        {"MIME type without its zero byte", Bytes{0} + text("image/jpeg")},
        {"no picture type", Bytes{0} + text("image/jpeg") + Bytes{0}},
        {"Latin-1 description without its zero byte",
         Bytes{0} + text("image/jpeg") + Bytes{0, 3} + text("desc")},
        {"UTF-16 description of odd length", Bytes{1} + text("image/jpeg") + Bytes{0, 3, 0xFF, 0xFE, 'a'}},
        {"UTF-16 zero unit straddling a step", Bytes{1} + text("image/jpeg") + Bytes{0, 3, 'a', 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tag and the frame header around the short body are valid, so it is the APIC parser
        // that has to refuse it.
        EXPECT_FALSE(pictureOf(tag(frame("APIC", c.data))));
    }
}

TEST(Id3ReaderTest, LongMimeTypeIsCutAtTwentyNineCharacters) {
    // 51 characters in all; the 29 kept are "image/jpeg;" and 18 times 'x'.
    const std::string mime = "image/jpeg;" + std::string(40, 'x');
    const std::optional<Id3Picture> picture = pictureOf(tag(frame("APIC", apic(0, mime, 3, {0}, kPicture))));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->mimeType, mime.substr(0, 29));
    // The cut affects only the returned text. Parsing goes on after the zero byte of the full MIME
    // type, or the picture would begin with the rest of the name.
    EXPECT_EQ(picture->pictureData, kPicture);
}

// Random damage to a valid tag: the reader must neither read out of bounds (the sanitizer build
// checks this) nor loop; whatever it finds must lie inside the data.
TEST(Id3ReaderTest, DamagedTagsAreReadWithinTheirBytes) {
    const Bytes valid = tag(frame("TIT2", {0, 'a', 'b', 0}) +
                            frame("APIC", apic(1, "image/png", 3, {0, 0}, kPicture)) + Bytes(16, 0));
    // The fixed seed makes each run produce the same damage, so a failing round can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 20000; ++round) {
        Bytes data = valid;
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i) data[random() % data.size()] = uint8_t(random());
        // The new length runs from 0 to the full size, both included, so empty input and uncut
        // tags occur as well.
        data.resize(random() % (data.size() + 1));
        const std::optional<Id3Tag> t = id3ReadTag(data.data(), data.size());
        // Damage that makes the tag unreadable is an accepted outcome.
        if (!t) continue;
        size_t total = 0;
        for (const Id3Frame& f : t->frames) total += 10 + f.data.size();
        // A frame takes ten header bytes plus its data. If the sum were larger than the frame
        // area, frames would overlap or reach beyond it.
        EXPECT_LE(total, t->frameBytes.size());
        (void)id3ParseApicFrame(id3FindApicFrame(t));
    }
}

}  // namespace
}  // namespace marqo
