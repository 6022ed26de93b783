// The two entry points: reader choice by extension, the file's bytes and type kept in the
// document, and readers' errors passed through.

#include "import/tab/TabImporter.h"

#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/Note.h"
#include "document/model/Track.h"
#include "import/gpdoc/GPExceptions.h"
#include "tests/import/tab/SongBuilder.h"
#include "tests/support/GpFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using marqo::TabImporter;
using marqo::testing::gpFixture;

// Checks how an importer call gets from a file name to a document. The extension picks a reader
// kind, the reader parses the bytes, and the document keeps those bytes with a type string; only
// an import from a path also records that path. Names of no known kind give a null document, while
// bad content or a missing file throws. This helper reads a fixture whole in binary mode, so the
// kept bytes can be compared one for one; a file that can't be opened yields an empty vector.
std::vector<uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TabImporterFile, ExtensionTable) {
    using K = TabImporter::FileKind;
    // Matching is case-sensitive and looks at the last extension only, so "a.gp5.txt" has no kind.
    // A bare "gp5" has no extension at all.
    const std::pair<const char*, K> cases[] = {
        {"a.gp", K::Gp},        {"a.gpx", K::Gpx},     {"a.gp3", K::Binary}, {"a.gp4", K::Binary},
        {"a.gp5", K::Binary},   {"song.GP5", K::None}, {"a.Gp", K::None},    {"a.gp6", K::None},
        {"a.gp5.txt", K::None}, {"gp5", K::None},      {"", K::None},
    };
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TabImporter::fileKindOf(name), kind);
    }
    // The three binary extensions share one kind, so the stored type is "gp5" for each of them.
    EXPECT_EQ(TabImporter::tabFileTypeOf(K::Binary), "gp5");
    EXPECT_EQ(TabImporter::tabFileTypeOf(K::Gpx), "gpx");
    EXPECT_EQ(TabImporter::tabFileTypeOf(K::Gp), "gp");
}

TEST(TabImporterFile, UnknownExtensionGivesNothingAndNoError) {
    const auto bytes = fileBytes(gpFixture("song.gp5"));
    // Good bytes are needed here: with an empty vector the null results below would not show that
    // the name alone decides.
    ASSERT_FALSE(bytes.empty());
    // The folder doesn't exist either, yet nothing is thrown: the extension is judged before the
    // file is opened.
    EXPECT_EQ(TabImporter().importFromFile("/nowhere/song.GP5"), nullptr);
    EXPECT_EQ(TabImporter().importFromMemory("song.GP5", bytes), nullptr);
    EXPECT_EQ(TabImporter().importFromMemory("tab.txt", bytes), nullptr);
}

TEST(TabImporterFile, Gp3FromFileIsStoredAsGp5) {
    const fs::path path = gpFixture("song.gp3");
    auto doc = TabImporter().importFromFile(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->tabFileType, "gp5");
    // The type says "gp5" but the data is still the gp3 file byte for byte; nothing is converted
    // on the way in.
    EXPECT_EQ(doc->tabFileData, fileBytes(path));
    EXPECT_EQ(doc->importPath, path);
    EXPECT_FALSE(doc->tracks.empty());
    EXPECT_FALSE(doc->measureHeaders.empty());
}

TEST(TabImporterFile, FromMemoryRecordsNoImportPath) {
    const auto bytes = fileBytes(gpFixture("song.gp4"));
    // Bytes of a gp4 file under a ".gp5" name import well, since the extension chooses only the
    // binary kind and not the version inside it.
    auto doc = TabImporter().importFromMemory("tab.gp5", bytes);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->tabFileType, "gp5");
    EXPECT_EQ(doc->tabFileData, bytes);
    EXPECT_TRUE(doc->importPath.empty());
    EXPECT_FALSE(doc->tracks.empty());
}

TEST(TabImporterFile, ScoreContainersFromFileAndMemory) {
    const fs::path gpx = gpFixture("song.gpx");
    auto fromFile = TabImporter().importFromFile(gpx);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->tabFileType, "gpx");
    EXPECT_EQ(fromFile->tabFileData, fileBytes(gpx));
    EXPECT_EQ(fromFile->importPath, gpx);

    const auto bytes = fileBytes(gpFixture("song.gp"));
    auto fromMemory = TabImporter().importFromMemory("tab.gp", bytes);
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromMemory->tabFileType, "gp");
    EXPECT_EQ(fromMemory->tabFileData, bytes);
    EXPECT_TRUE(fromMemory->importPath.empty());
    // Relies on the two fixtures having the same number of measures.
    EXPECT_EQ(fromMemory->measureHeaders.size(), fromFile->measureHeaders.size());

    // The bytes of a GPX file under a ".gp" name are not a zip archive.
    EXPECT_ANY_THROW(TabImporter().importFromMemory("tab.gp", fileBytes(gpx)));
    EXPECT_THROW(TabImporter().importFromFile("/nowhere/missing.gpx"), gpdoc::FileNotFound);
}

TEST(TabImporterFile, ReaderErrorsPassThrough) {
    EXPECT_THROW(TabImporter().importFromFile("/nowhere/missing.gp5"), gpdoc::FileNotFound);
    const std::vector<uint8_t> junk(64, 'x');
    EXPECT_THROW(TabImporter().importFromMemory("tab.gp5", junk), gpdoc::GPError);
    auto bytes = fileBytes(gpFixture("song.gp5"));
    // The front half stays intact, so reading starts normally and fails when the data runs out,
    // unlike the junk above, which is wrong from its first byte.
    bytes.resize(bytes.size() / 2);
    EXPECT_THROW(TabImporter().importFromMemory("tab.gp5", bytes), gpdoc::CorruptFile);
}

// A score file's frets and harmonic frets arrive in the document bounded to 0..99, with one line
// for the import.
TEST(TabImporterFile, ScoreFileFretsAreBounded) {
    // Must exist before the import, or the warning would be missed.
    marqo::test::LogCapture log;
    auto doc = TabImporter().importFromFile(gpFixture("frets.gp"));
    ASSERT_TRUE(doc);
    std::vector<std::pair<int32_t, double>> frets;
    for (const auto& measure : doc->tracks.at(0)->measures) {
        for (const auto& event : measure->events) {
            for (const auto& note : event->notes) frets.emplace_back(note->fret, note->harmonicFret);
        }
    }
    // Pairs of fret and harmonic fret in playing order. The two are bounded separately: the last
    // note keeps its fret 3 while its harmonic fret ends at 99.
    EXPECT_EQ(frets, (std::vector<std::pair<int32_t, double>>{{0, 0.0}, {99, 0.0}, {3, 99.0}}));
    // Three values were out of range, but they are summed into a single message.
    EXPECT_EQ(log.countWithPrefix("Strumvane W: Tablature import: "), 1u);
    EXPECT_TRUE(log.contains("3 frets or harmonic frets outside 0..99"));
}

}  // namespace
