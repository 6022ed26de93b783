#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <type_traits>

#include "GPContainerTestSupport.h"
#include "document/zip/ZipExceptions.h"
#include "document/zip/ZipWriteData.h"
#include "import/gpdoc/GPContainerReader.h"
#include "import/gpdoc/GPContainerReaderBcfs.h"
#include "import/gpdoc/GPContainerReaderBcfz.h"
#include "import/gpdoc/GPExceptions.h"

using namespace gpxtest;
using gpdoc::decompressBcfz;

namespace {

// A reader may refer into its own buffer, so a copy would read the original's bytes.
static_assert(!std::is_copy_constructible_v<gpdoc::GPContainerReader>);
static_assert(!std::is_copy_assignable_v<gpdoc::GPContainerReader>);

constexpr size_t kNoCap = size_t(1) << 30;

std::string str(const std::vector<char>& bytes) {
    return {bytes.begin(), bytes.end()};
}
// GoogleTest here cannot print std::u8string: compare texts as std::string.
std::string str(const std::u8string& text) {
    return {text.begin(), text.end()};
}
std::vector<char> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

const std::string kScore =
    "<GPIF><GPVersion>7</GPVersion><Score><Title><![CDATA[Tiny]]></Title></Score>"
    "<MasterTrack><Tracks>0</Tracks></MasterTrack><Tracks><Track id=\"0\"><Name><![CDATA[Lead]]></Name>"
    "</Track></Tracks><MasterBars><MasterBar><Time>3/4</Time><Bars>0</Bars></MasterBar></MasterBars>"
    "<Bars><Bar id=\"0\"><Voices>0 -1 -1 -1</Voices></Bar></Bars><Voices><Voice id=\"0\"><Beats>0</Beats>"
    "</Voice></Voices><Beats><Beat id=\"0\"><Rhythm ref=\"0\"/></Beat></Beats>"
    "<Rhythms><Rhythm id=\"0\"><NoteValue>Half</NoteValue></Rhythm></Rhythms></GPIF>";

void expectTinySong(const gpdoc::GPDocument& doc) {
    EXPECT_EQ(doc.version, 700);
    EXPECT_EQ(str(doc.title), "Tiny");
    ASSERT_EQ(doc.tracks.size(), 1u);
    EXPECT_EQ(str(doc.tracks[0].name), "Lead");
    ASSERT_EQ(doc.measureHeaders.size(), 1u);
    EXPECT_EQ(doc.measureHeaders[0].numerator, 3);
    ASSERT_EQ(doc.tracks[0].staves[0].measures[0].size(), 1u);
    ASSERT_EQ(doc.tracks[0].staves[0].measures[0][0].size(), 1u);
    EXPECT_EQ(doc.tracks[0].staves[0].measures[0][0][0].duration, -1);
}

}  // namespace

// ---- BCFZ ---------------------------------------------------------------------------------

TEST(Bcfz, LiteralsAndBackReferences) {
    BcfzWriter w;
    w.literals("abc");
    w.literals("");             // a count of 0 appends nothing
    w.backReference(4, 0, 5);   // offset 0 appends nothing
    w.backReference(4, 2, 0);   // length 0 appends nothing
    w.backReference(4, 3, 10);  // copies only the 3 bytes that end the output
    w.literals("d");
    w.backReference(15, 7, 32767);  // the widest word: min(offset, length) = 7
    EXPECT_EQ(str(decompressBcfz(w.finish(), kNoCap)), "abcabcdabcabcd");
}

TEST(Bcfz, PaddingBitsAreFurtherChunksAndBitsBeyondTheEndReadAsZero) {
    BcfzWriter w;
    w.literals("xy");  // 1 + 2 + 16 = 19 bits
    // The last byte's 5 remaining bits: "0 11" asks for 3 literals whose bits lie beyond the end,
    // then "0 0" are bits of the first of them.
    w.bit(0);
    w.reversed(3, 2);
    w.bits(0, 2);
    ASSERT_EQ(w.bytes().size(), 11u);  // 8 header bytes + 3
    EXPECT_EQ(decompressBcfz(w.bytes(), kNoCap), (std::vector<char>{'x', 'y', 0, 0, 0}));
}

TEST(Bcfz, DamagedStreamsAreRefused) {
    EXPECT_THROW(decompressBcfz(bytesOf("BCFS\0\0\0\0"), kNoCap), gpdoc::UnrecognizedFileFormat);
    EXPECT_THROW(decompressBcfz(bytesOf("BC"), kNoCap), gpdoc::UnrecognizedFileFormat);

    BcfzWriter before;
    before.literals("ab");
    before.backReference(4, 3, 3);  // reaches before the start of the output
    EXPECT_THROW(decompressBcfz(before.finish(), kNoCap), gpdoc::CorruptFile);

    // Each 31-bit back reference doubles the output: a few bytes could ask for gigabytes.
    BcfzWriter bomb;
    bomb.literals("abc");
    for (int i = 0; i < 40; ++i) bomb.backReference(15, 3u << std::min(i, 13), 32767);
    EXPECT_THROW(decompressBcfz(bomb.finish(), 100000), gpdoc::CorruptFile);
}

// ---- BCFS ---------------------------------------------------------------------------------

TEST(Bcfs, ReadsFilesAcrossSectorsAndAPartialLastSector) {
    BcfsBuilder b;
    const std::string big(kSector + 100, 'q');
    b.addFile("other", "x");
    b.addFile("score.gpif", big.substr(0, kSector) + std::string(100, 'r'));
    // Real images end with a partial sector: cut the image after the bytes still needed.
    auto& image = b.image();
    const auto table = gpdoc::readBcfsTable(image);
    ASSERT_EQ(table.size(), 2u);
    const auto& entry = table.at("score.gpif");
    EXPECT_EQ(entry.size, kSector + 100);
    EXPECT_EQ(entry.sectors.size(), 2u);
    const auto file = gpdoc::extractBcfsFile(image, table, "score.gpif");
    EXPECT_EQ(str(file), big.substr(0, kSector) + std::string(100, 'r'));
    EXPECT_THROW(gpdoc::extractBcfsFile(image, table, "missing"), gpdoc::UnrecognizedFileFormat);
}

TEST(Bcfs, LaterEntryReplacesAndAShortSectorListLeavesTheTailZero) {
    BcfsBuilder b;
    b.addFile("score.gpif", "first");
    const size_t data = b.addSector();
    std::memcpy(&b.image()[b.sectorOffset(data)], "second", 6);
    b.addEntry("score.gpif", kSector + 4, {static_cast<int32_t>(data)});
    b.image().resize(b.image().size() - kSector + 200);  // the last (entry) sector is partial
    const auto table = gpdoc::readBcfsTable(b.image());
    const auto file = gpdoc::extractBcfsFile(b.image(), table, "score.gpif");
    ASSERT_EQ(file.size(), kSector + 4);
    EXPECT_EQ(std::string(file.data(), 6), "second");
    EXPECT_EQ(std::count(file.begin() + kSector, file.end(), 0), 4);
}

// Only the last entry of a name counts, so the lists of the entries it replaces are never read:
// a damaged earlier entry does not spoil the file, and an image repeating one name in every
// sector costs no more to read than any other.
TEST(Bcfs, ReplacedEntriesAreNotReadAndNamesStayInTheirField) {
    BcfsBuilder b;
    b.addEntry("score.gpif", 1u << 30, {1});  // larger than the image: corrupt if it were read
    b.addFile("score.gpif", "kept");
    const size_t full = b.addEntry("", 4, {1});
    std::fill_n(b.image().begin() + static_cast<std::ptrdiff_t>(b.sectorOffset(full) + 4), 136, 'n');
    const auto table = gpdoc::readBcfsTable(b.image());
    EXPECT_EQ(str(gpdoc::extractBcfsFile(b.image(), table, "score.gpif")), "kept");
    EXPECT_EQ(table.count(std::string(136, 'n')), 1u);  // a name filling its field ends there
}

TEST(Bcfs, SmallOrForeignImages) {
    EXPECT_TRUE(gpdoc::readBcfsTable(bytesOf("BCF")).empty());
    EXPECT_TRUE(gpdoc::readBcfsTable(bytesOf("BCFS")).empty());
    EXPECT_THROW(gpdoc::readBcfsTable(bytesOf("BCFX----")), gpdoc::UnrecognizedFileFormat);
}

TEST(Bcfs, AnEntryKeepsTheSectorsItsSizeNeeds) {
    // The list goes on past what the size needs; those indexes are never read.
    BcfsBuilder b;
    const size_t first = b.addSector();
    const size_t second = b.addSector();
    std::memcpy(&b.image()[b.sectorOffset(first)], "head", 4);
    std::memcpy(&b.image()[b.sectorOffset(second)], "tail", 4);
    b.addEntry("score.gpif", kSector + 4,
               {static_cast<int32_t>(first), static_cast<int32_t>(second), 1, 1, 1});
    const auto table = gpdoc::readBcfsTable(b.image());
    EXPECT_EQ(table.at("score.gpif").sectors,
              (std::vector<int32_t>{static_cast<int32_t>(first), static_cast<int32_t>(second)}));
    const auto file = gpdoc::extractBcfsFile(b.image(), table, "score.gpif");
    ASSERT_EQ(file.size(), kSector + 4);
    EXPECT_EQ(std::string(file.data(), 4), "head");
    EXPECT_EQ(std::string(file.data() + kSector, 4), "tail");
}

// Entry sectors one after another whose index lists run on through all the following ones (no
// field of theirs is 0): each entry would list every sector after it, so the table would grow
// with the square of the image. Files cannot hold more sectors than the image has.
TEST(Bcfs, EntriesListingMoreSectorsThanTheImageHoldsAreCorrupt) {
    struct Case {
        const char* what;
        bool distinctNames;
        bool corrupt;
    };
    const Case cases[] = {
        {"distinct names", true, true},
        {"one name, each entry replacing the last", false, false},
    };
    for (const Case& c : cases) {
        BcfsBuilder b;
        constexpr size_t kEntries = 64;
        for (size_t k = 0; k < kEntries; ++k) {
            const size_t n = b.addSector();
            const size_t at = b.sectorOffset(n);
            std::fill(b.image().begin() + static_cast<std::ptrdiff_t>(at),
                      b.image().begin() + static_cast<std::ptrdiff_t>(at + kSector), char{1});
            put32(b.image(), at, 2);
            // The name ends at byte 138; its last field still holds nonzero bytes.
            b.image()[at + 4] = static_cast<char>(c.distinctNames ? 'A' + k % 26 : 'A');
            b.image()[at + 5] = static_cast<char>(c.distinctNames ? 'A' + k / 26 : 'A');
            b.image()[at + 139] = 0;
            put32(b.image(), at + 140, static_cast<uint32_t>(kEntries * kSector));
        }
        b.image().resize(b.image().size() + 4, 0);  // the one 0 that ends every list
        if (c.corrupt) {
            EXPECT_THROW(gpdoc::readBcfsTable(b.image()), gpdoc::CorruptFile) << c.what;
        } else {
            const auto table = gpdoc::readBcfsTable(b.image());
            ASSERT_EQ(table.size(), 1u) << c.what;
            EXPECT_EQ(table.begin()->second.sectors.size(), kEntries) << c.what;
        }
    }
}

struct BcfsDamage {
    const char* what;
    void (*damage)(BcfsBuilder& b, size_t entrySector);
    bool atExtraction;  // the table reads; taking the file out fails
};

const BcfsDamage kBcfsDamage[] = {
    {"name without its zero byte",
     [](BcfsBuilder& b, size_t n) {
         auto& image = b.image();
         std::fill(image.begin() + static_cast<std::ptrdiff_t>(b.sectorOffset(n) + 4), image.end(), 'n');
     },
     false},
    {"size field past the image", [](BcfsBuilder& b, size_t n) { b.image().resize(b.sectorOffset(n) + 142); },
     false},
    {"sector list without its end",
     [](BcfsBuilder& b, size_t n) {
         auto& image = b.image();
         image.resize(b.sectorOffset(n) + 152);
     },
     false},
    {"size larger than the image",
     [](BcfsBuilder& b, size_t n) { put32(b.image(), b.sectorOffset(n) + 140, 0xFFFFFFF0u); }, false},
    {"sector beyond the image",
     [](BcfsBuilder& b, size_t n) { put32(b.image(), b.sectorOffset(n) + 148, 5000); }, true},
    {"negative sector",
     [](BcfsBuilder& b, size_t n) { put32(b.image(), b.sectorOffset(n) + 148, 0xFFFFFFFFu); }, true},
    {"last sector cut short",
     [](BcfsBuilder& b, size_t n) { put32(b.image(), b.sectorOffset(n) + 148, static_cast<uint32_t>(n)); },
     true},
};

class BcfsDamaged : public ::testing::TestWithParam<BcfsDamage> {};

TEST_P(BcfsDamaged, IsCorruptNeverARead) {
    const BcfsDamage& c = GetParam();
    BcfsBuilder b;
    const size_t entry = b.addFile("score.gpif", std::string(3000, 's'));
    if (std::string(c.what) == "last sector cut short") b.image().resize(b.sectorOffset(entry) + 1000);
    c.damage(b, entry);
    if (!c.atExtraction) {
        EXPECT_THROW(gpdoc::readBcfsTable(b.image()), gpdoc::CorruptFile) << c.what;
        return;
    }
    const auto table = gpdoc::readBcfsTable(b.image());
    EXPECT_THROW(gpdoc::extractBcfsFile(b.image(), table, "score.gpif"), gpdoc::CorruptFile) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Damage, BcfsDamaged, ::testing::ValuesIn(kBcfsDamage));

// ---- Whole containers ----------------------------------------------------------------------

TEST(GPContainerReader, ReadsAnUncompressedAndACompressedGpx) {
    BcfsBuilder b;
    b.addFile("score.gpif", kScore);
    const std::vector<char> plain = b.image();
    expectTinySong(*gpdoc::GPContainerReader(plain).readGpx());
    const std::vector<char> compressed = compressAsLiterals(plain);
    expectTinySong(*gpdoc::GPContainerReader(compressed).readGpx());
}

TEST(GPContainerReader, GpxWithoutAScoreOrWithAnotherMagicIsUnrecognized) {
    BcfsBuilder b;
    b.addFile("other.xml", kScore);
    const std::vector<std::vector<char>> inputs = {
        bytesOf("BCFZ"), bytesOf("BCFS"), bytesOf("PK\3\4 a zip?"), {}, b.image(),
    };
    for (const auto& input : inputs) {
        EXPECT_THROW(gpdoc::GPContainerReader(input).readGpx(), gpdoc::UnrecognizedFileFormat);
    }
}

TEST(GPContainerReader, ReadsTheScoreOfAZippedGp) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("gpdoc-container-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string withScore = (dir / "song.gp").string();
    const std::string withoutScore = (dir / "empty.gp").string();
    auto writer = ziparch::ZipWriteData::create();
    writer->addTextEntry("Content/score.gpif", kScore);
    writer->save(withScore);
    auto other = ziparch::ZipWriteData::create();
    other->addTextEntry("Content/other.gpif", kScore);
    other->save(withoutScore);

    expectTinySong(*gpdoc::GPContainerReader(std::filesystem::path(withScore)).readGp7());
    EXPECT_THROW(gpdoc::GPContainerReader(std::filesystem::path(withoutScore)).readGp7(),
                 ziparch::FileNotFound);
    EXPECT_THROW(gpdoc::GPContainerReader(bytesOf("not a zip")).readGp7(), ziparch::FileNotFound);
    EXPECT_THROW(gpdoc::GPContainerReader(dir / "missing.gp"), gpdoc::FileNotFound);
    std::filesystem::remove_all(dir);
}
