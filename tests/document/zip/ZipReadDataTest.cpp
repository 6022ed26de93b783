/*
 * Reads a fixture archive through ZipReadData, from a file and from memory, and compares entries
 * with content computed by entryContent. Two parameterized suites run over tables: one of
 * compression methods, one of damage done to a private copy of the archive. Opening does not fail
 * for bad input; trouble appears in readEntry, whose exception type separates a missing name, an
 * unsupported entry, a size over the caller's cap and corrupt data.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ZipTestSupport.h"
#include "document/zip/ZipExceptions.h"
#include "document/zip/ZipReadData.h"

using namespace ziptest;
using ziparch::ZipReadData;

namespace {

// Both values go to entryContent, which computes the expected bytes, so no uncompressed copy has
// to be kept beside the archive.
struct MethodCase {
    const char* name;
    int lines;
};

// One entry per compression method the reader decodes (see fixtures/make_fixtures.py).
const MethodCase kMethodCases[] = {
    {"stored.txt", 200},         // method 0
    {"deflated.txt", 2000},      // method 8
    {"bzip2.txt", 2000},         // method 12
    {"lzma.txt", 2000},          // method 14, decoded by our own LZMA path
    {"empty.txt", 0},            // an entry of length 0 reads as an empty vector
    {"empty-lzma.txt", 0},       // also through the LZMA path
    {"Content/score.gpif", 50},  // a name with a folder
};

// Returns a fresh copy on each call, so a test may change its bytes without affecting another.
std::vector<uint8_t> fixture() {
    return readFile(fixturePath("methods.zip"));
}

}  // namespace

class ZipReadMethods : public ::testing::TestWithParam<MethodCase> {};

TEST_P(ZipReadMethods, ReadsFromFileAndFromMemory) {
    const MethodCase& c = GetParam();
    const auto expected = entryContent(c.name, c.lines);
    auto fromFile = ZipReadData::openFile(fixturePath("methods.zip"));
    EXPECT_EQ(fromFile->readEntry(c.name), expected);
    // Declared before the reader made from it, so the bytes are still there for as long as that
    // reader is used.
    const auto bytes = fixture();
    auto fromMemory = ZipReadData::openMemory(bytes);
    EXPECT_EQ(fromMemory->readEntry(c.name), expected);
    // Reading an entry a second time through the same reader gives the same bytes.
    EXPECT_EQ(fromMemory->readEntry(c.name), expected);
}

INSTANTIATE_TEST_SUITE_P(Methods, ZipReadMethods, ::testing::ValuesIn(kMethodCases));

TEST(ZipReadData, ListsEntriesInCentralDirectoryOrderWithExactNames) {
    auto reader = ZipReadData::openFile(fixturePath("methods.zip"));
    std::vector<std::string> expected;
    for (const auto& c : kMethodCases) expected.emplace_back(c.name);
    // The table doubles as the expected directory listing, so its order has to follow the archive.
    // A case added at another position breaks this test, although its content would read well.
    EXPECT_EQ(reader->entryNames(), expected);
    EXPECT_TRUE(reader->hasEntry("Content/score.gpif"));
    // Names match by exact case, on platforms with case-insensitive file systems too.
    EXPECT_FALSE(reader->hasEntry("content/score.gpif"));
    EXPECT_THROW(reader->readEntry("content/score.gpif"), ziparch::FileNotFound);
    // Twelve characters: "stored.txt", a zero byte and 'x'. A lookup that passed the name on as a
    // C string would stop at the zero and wrongly find stored.txt.
    EXPECT_FALSE(reader->hasEntry(std::string("stored.txt\0x", 12)));
    EXPECT_THROW(reader->readEntry(std::string("stored.txt\0x", 12)), ziparch::FileNotFound);
}

TEST(ZipReadData, WhatIsNoZipGivesAReaderWithoutEntries) {
    const std::vector<uint8_t> notZip = {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'};
    const std::vector<uint8_t> empty;
    // Called on the spot, which lets the shortened copy be const. The end record is where a ZIP
    // reader finds the directory, so without it the entries are unreachable although their data is
    // still present.
    const auto truncated = [] {
        auto b = fixture();
        b.erase(b.end() - 30, b.end());  // the end-of-central-directory record is gone
        return b;
    }();
    std::vector<std::shared_ptr<ZipReadData>> readers = {
        ZipReadData::openFile("/nonexistent/folder/file.svd"),
        ZipReadData::openFile(fixturePath("make_fixtures.py")),
        ZipReadData::openMemory(notZip),
        ZipReadData::openMemory(empty),
        ZipReadData::openMemory(truncated),
    };
    // A missing path, a file of another kind and damaged bytes all give a usable reader, never a
    // null pointer. Callers learn of the problem from the empty list or from FileNotFound.
    for (auto& reader : readers) {
        EXPECT_TRUE(reader->entryNames().empty());
        EXPECT_FALSE(reader->hasEntry("index.json"));
        EXPECT_THROW(reader->readEntry("index.json"), ziparch::FileNotFound);
    }
}

TEST(ZipReadData, CapsTheDeclaredSizePerUse) {
    const auto bytes = fixture();
    auto reader = ZipReadData::openMemory(bytes);
    const auto expected = entryContent("deflated.txt", 2000);
    // The cap is inclusive: one byte below the entry's size is refused, the exact size is read.
    // The second call uses the same reader, so a refusal must not spoil it.
    EXPECT_THROW(reader->readEntry("deflated.txt", expected.size() - 1), ziparch::EntryTooLarge);
    EXPECT_EQ(reader->readEntry("deflated.txt", expected.size()), expected);
}

// Damage done to the central directory or the data of one entry; each must end in an exception
// and never in bytes handed back as good.
struct DamageCase {
    const char* what;
    const char* entry;
    // A plain function pointer is enough because the lambdas in the table capture nothing. The
    // entry name is passed in so that the change can be located in the archive.
    void (*damage)(std::vector<uint8_t>& zip, const char* entry);
};

// Each case changes a single field or byte. CRC and sizes are altered in the central directory,
// data bytes at the entry's own offset, and a change by XOR with a non-zero value can never leave
// the byte as it was.
const DamageCase kDamageCases[] = {
    {"stored CRC", "stored.txt",
     [](auto& z, auto e) {
         // Flips the lowest bit, so the recorded checksum differs from the true one while the data
         // stays intact.
         put32(z, centralHeader(z, e) + kCentralCrc, get32(z, centralHeader(z, e) + kCentralCrc) ^ 1);
     }},
    {"deflate CRC", "deflated.txt",
     [](auto& z, auto e) {
         put32(z, centralHeader(z, e) + kCentralCrc, get32(z, centralHeader(z, e) + kCentralCrc) ^ 1);
     }},
    {"bzip2 CRC", "bzip2.txt",
     [](auto& z, auto e) {
         put32(z, centralHeader(z, e) + kCentralCrc, get32(z, centralHeader(z, e) + kCentralCrc) ^ 1);
     }},
    {"lzma CRC", "lzma.txt",
     [](auto& z, auto e) {
         put32(z, centralHeader(z, e) + kCentralCrc, get32(z, centralHeader(z, e) + kCentralCrc) ^ 1);
     }},
    {"stored data byte", "stored.txt", [](auto& z, auto e) { z[dataOffset(z, e) + 100] ^= 0x20; }},
    {"deflate data byte", "deflated.txt", [](auto& z, auto e) { z[dataOffset(z, e) + 100] ^= 0x55; }},
    {"bzip2 data byte", "bzip2.txt", [](auto& z, auto e) { z[dataOffset(z, e) + 100] ^= 0x55; }},
    {"lzma data byte", "lzma.txt", [](auto& z, auto e) { z[dataOffset(z, e) + 100] ^= 0x55; }},
    {"stored size larger", "stored.txt",
     [](auto& z, auto e) {
         // The entry now declares ten bytes more than its data gives, so the reader must notice
         // the shortfall and not pad the result.
         put32(z, centralHeader(z, e) + kCentralSize, get32(z, centralHeader(z, e) + kCentralSize) + 10);
     }},
    {"deflate size larger", "deflated.txt",
     [](auto& z, auto e) {
         put32(z, centralHeader(z, e) + kCentralSize, get32(z, centralHeader(z, e) + kCentralSize) + 10);
     }},
    {"deflate size smaller", "deflated.txt",
     [](auto& z, auto e) {
         // Here the data gives more than declared. Stopping quietly at the declared size would
         // hand back a shortened entry.
         put32(z, centralHeader(z, e) + kCentralSize, get32(z, centralHeader(z, e) + kCentralSize) - 10);
     }},
    {"bzip2 size smaller", "bzip2.txt",
     [](auto& z, auto e) {
         put32(z, centralHeader(z, e) + kCentralSize, get32(z, centralHeader(z, e) + kCentralSize) - 10);
     }},
    {"lzma size larger", "lzma.txt",
     [](auto& z, auto e) {
         // The LZMA path is decoded separately, so both size errors are repeated for it.
         put32(z, centralHeader(z, e) + kCentralSize, get32(z, centralHeader(z, e) + kCentralSize) + 10);
     }},
    {"lzma size smaller", "lzma.txt",
     [](auto& z, auto e) {
         put32(z, centralHeader(z, e) + kCentralSize, get32(z, centralHeader(z, e) + kCentralSize) - 10);
     }},
    {"lzma data cut short", "lzma.txt",
     [](auto& z, auto e) { put32(z, centralHeader(z, e) + kCentralCompressedSize, 200); }},
    {"deflate data cut short", "deflated.txt",
     [](auto& z, auto e) { put32(z, centralHeader(z, e) + kCentralCompressedSize, 200); }},
    {"lzma properties size", "lzma.txt", [](auto& z, auto e) { put16(z, dataOffset(z, e) + 2, 9); }},
    {"lzma properties byte", "lzma.txt", [](auto& z, auto e) { z[dataOffset(z, e) + 4] = 0xFF; }},
};

class ZipReadDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ZipReadDamage, GivesAnExceptionNeverDamagedBytes) {
    const DamageCase& c = GetParam();
    // Changes a copy of its own, so the cases do not add up.
    auto bytes = fixture();
    c.damage(bytes, c.entry);
    auto reader = ZipReadData::openMemory(bytes);
    // The damage must leave the directory readable. Otherwise readEntry would fail with
    // FileNotFound and the case would not reach the decoder.
    ASSERT_TRUE(reader->hasEntry(c.entry)) << c.what;
    EXPECT_THROW(reader->readEntry(c.entry), ziparch::CorruptEntry) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Damage, ZipReadDamage, ::testing::ValuesIn(kDamageCases));

TEST(ZipReadData, EncryptedOrUnknownMethodGivesNoStream) {
    auto encrypted = fixture();
    // Bit 0 of the flags marks an entry as encrypted. The data itself is unchanged, so the refusal
    // rests on the flag alone.
    encrypted[centralHeader(encrypted, "stored.txt") + kCentralFlags] |= 1;
    EXPECT_THROW(ZipReadData::openMemory(encrypted)->readEntry("stored.txt"), ziparch::UnableToGetStream);

    auto unknownMethod = fixture();
    // The method number is changed in the central directory only, and this is enough for the
    // refusal. The exception is UnableToGetStream, not CorruptEntry, because decoding never
    // starts.
    put16(unknownMethod, centralHeader(unknownMethod, "deflated.txt") + kCentralMethod, 98);  // PPMd
    EXPECT_THROW(ZipReadData::openMemory(unknownMethod)->readEntry("deflated.txt"),
                 ziparch::UnableToGetStream);
}

TEST(ZipReadData, LzmaDictionaryLargerThanTheEntryIsNotReserved) {
    // The properties ask for a 4 GiB dictionary; the entry still reads with a small one.
    auto bytes = fixture();
    // LZMA data in a ZIP entry begins with a 2-byte version, a 2-byte properties size and one
    // properties byte, so the 4-byte dictionary size is at offset 5.
    put32(bytes, dataOffset(bytes, "lzma.txt") + 5, 0xFFFFFFFFu);
    EXPECT_EQ(ZipReadData::openMemory(bytes)->readEntry("lzma.txt"), entryContent("lzma.txt", 2000));
}

TEST(ZipReadData, LzmaDictionaryBelowTheSmallestStillReads) {
    // Properties asking for a dictionary below the decoder's smallest (which it raises to that):
    // the clamp between the entry's size and the asked size must not be given bounds the wrong
    // way round (a debug standard library stops the program there).
    for (uint32_t dictionary : {0u, 1u, 4095u}) {
        // Starts from an undamaged copy for each size. The value 4095 is one below LZMA's smallest
        // dictionary of 4096 bytes, the edge where raising it begins.
        auto bytes = fixture();
        put32(bytes, dataOffset(bytes, "lzma.txt") + 5, dictionary);
        // The content must be complete, not merely free of exceptions: a dictionary that is too
        // small would break references to earlier output.
        EXPECT_EQ(ZipReadData::openMemory(bytes)->readEntry("lzma.txt"), entryContent("lzma.txt", 2000))
            << dictionary;
    }
}

TEST(ZipReadData, ExceptionsAnswerWithTheDefaultText) {
    // The text says nothing about the cause, so callers have to tell these cases apart by
    // exception type.
    EXPECT_STREQ(ziparch::FileNotFound().what(), "Unknown exception");
    EXPECT_STREQ(ziparch::UnableToGetStream().what(), "Unknown exception");
}
