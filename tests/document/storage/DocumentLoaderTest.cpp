/*
 * Checks how a saved document container is read back, mostly by saving an imported song, editing
 * the archive's entries as text or JSON, and loading the result. The fixture holds the import, a
 * configuration in a temporary folder and a loader that records its progress steps. Damage to the
 * container, the index or the tablature must throw a specific exception, whereas unusable extras
 * such as a backing track, cover, uuid or adjustment are dropped and the document still loads.
 * Further tests read only the index and cover, or import the tablature again into a new document
 * that keeps the old one's adjustments.
 */
#include "document/storage/DocumentLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "audio/AudioLoader.h"
#include "audio/WavReader.h"
#include "document/storage/CoverImgLoader.h"
#include "document/storage/DocumentWriter.h"
#include "document/zip/ZipExceptions.h"
#include "document/zip/ZipWriteData.h"
#include "foundation/json/Writer.h"
#include "import/tab/TabImporter.h"
#include "tests/document/storage/StorageTestSupport.h"
#include "tests/support/GpFixtures.h"
#include "tests/support/LogCapture.h"

namespace marqo {
namespace {

using namespace storagetest;
using Entries = std::vector<std::pair<std::string, std::string>>;

const fs::path kSong = testing::gpFixture("song.gp5");

// A loader that keeps every progress step it publishes.
class RecordingLoader : public DocumentLoader {
  public:
    // The list is not cleared between loads. A test that compares it whole may have run the loader
    // only once, while one that loads repeatedly can look only at the last step.
    std::vector<std::pair<int, std::string>> steps;

  protected:
    void reportProgress(InProgressState& progress, int percent, const std::string& text) override {
        steps.emplace_back(percent, text);
        // The base call still publishes the step, so a test can also read it from the progress
        // object.
        DocumentLoader::reportProgress(progress, percent, text);
    }
};

// Entries are written in list order, and the content may be binary: a std::string keeps zero
// bytes, so MP3 and PNG data pass through the same list as JSON.
void writeContainer(const fs::path& path, const Entries& entries) {
    auto writer = ziparch::ZipWriteData::create();
    for (const auto& [name, content] : entries) writer->addTextEntry(name, content);
    writer->save(path.string());
}

Entries readContainer(const fs::path& path) {
    Entries entries;
    for (const std::string& name : entryNames(path)) entries.emplace_back(name, readEntryText(path, name));
    return entries;
}

// A name that is not found is appended with empty content, so the same call replaces an entry or
// adds one. Appending can move the vector's elements, so a reference from an earlier call must not
// be used after a new name is added.
std::string& entry(Entries& entries, const std::string& name) {
    for (auto& [n, content] : entries) {
        if (n == name) return content;
    }
    entries.emplace_back(name, "");
    return entries.back().second;
}

// Changes one JSON entry through `edit`.
template <typename Edit>
void editJson(Entries& entries, const std::string& name, Edit edit) {
    // The entry must already hold JSON, because a name not in the list would hand empty text to
    // the parser. The reference stays valid until the result is written back, since nothing is
    // appended in between.
    std::string& text = entry(entries, name);
    nimbjson::json value = nimbjson::Parser(text).parse();
    edit(value);
    text = nimbjson::Writer(value).toString(2);
}

std::string text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class DocumentLoaderTest : public ::testing::Test {
  protected:
    // Each test gets its own fresh import, so changes to it do not leak into another test. The
    // five headers are asserted here because later tests index them directly as 0 to 4.
    void SetUp() override {
        imported = TabImporter().importFromFile(kSong);
        ASSERT_NE(imported, nullptr);
        ASSERT_EQ(imported->measureHeaders.size(), 5u);
    }

    // Saves `doc` and returns the container's entries.
    Entries saved(Document& doc) {
        // The container goes to base.svd while load() writes song.svd, so the saved original
        // survives repeated loads of edited copies.
        const fs::path path = dir / "base.svd";
        EXPECT_TRUE(saveDocument(doc, *config, path));
        return readContainer(path);
    }

    // Each call overwrites song.svd with the given entries. Exceptions from the loader pass
    // through, which lets a test wrap this call in EXPECT_THROW.
    std::shared_ptr<Document> load(const Entries& entries) {
        writeContainer(file, entries);
        return loader.load(*config, progress, file);
    }

    // The folder must stay first: members are initialised in declaration order, and both the
    // configuration and the file path are built from it.
    TempDir dir;
    std::unique_ptr<Config> config = makeConfig(dir);
    InProgressState progress;
    RecordingLoader loader;
    std::shared_ptr<Document> imported;
    fs::path file = dir / "song.svd";
};

TEST_F(DocumentLoaderTest, SaveThenLoadKeepsEveryStoredField) {
    const std::vector<uint8_t> mp3 = fixture("tone.mp3");
    std::shared_ptr<PcmTrack> track = AudioLoader::loadFromMemory(FileTypeRecognizer::FileType::Mp3, mp3);
    ASSERT_NE(track, nullptr);
    track->offsetFrames = -4000;
    imported->setPcmTrack(track);
    writeBytes(dir / "front.png", fixture("cover.png"));
    imported->setCoverImg(CoverImgLoader::fromFile(dir / "front.png"));
    ASSERT_NE(imported->getCoverImg(), nullptr);
    // The begin and end times compared after loading follow from this offset and the header
    // lengths, so a lost offset or length also shows up as shifted times.
    imported->tabBegOffsetMs = 1234;
    imported->updateMeasureHeaderTimes(0);
    imported->measureHeaders[1]->setLenMs(1700);
    imported->measureHeaders[3]->setLenMs(2222);
    imported->measureHeaders[2]->endLockMs = 9000;
    DocInfo info = imported->getDocInfo();
    info.isSet = true;
    info.title = "Edited title";
    info.notices = "line 1\nline 2";
    imported->setDocInfo(info);
    // A version other than zero makes the reset visible: the loaded document must start again at
    // 0.
    imported->version = 4;
    const std::string uuid = imported->uuid;

    ASSERT_TRUE(saveDocument(*imported, *config, file));
    // Saving received the first configuration. A second, untouched one for loading proves that the
    // library record checked below was made by the load itself.
    TempDir otherDir;
    std::unique_ptr<Config> otherConfig = makeConfig(otherDir);
    const std::shared_ptr<Document> loaded = loader.load(*otherConfig, progress, file);
    ASSERT_NE(loaded, nullptr);

    EXPECT_EQ(loaded->uuid, uuid);
    EXPECT_EQ(loaded->path, file);
    EXPECT_EQ(loaded->tabFileType, "gp5");
    EXPECT_EQ(loaded->tabFileData, imported->tabFileData);
    // The stored tablature is compared with the file on disk as well as with the import, so a
    // change made on both sides alike would still be noticed.
    EXPECT_EQ(loaded->tabFileData, readFile(kSong));  // the imported file, byte for byte
    ASSERT_NE(loaded->getPcmTrack(), nullptr);
    EXPECT_EQ(loaded->getPcmTrack()->mp3Data, mp3);
    EXPECT_EQ(loaded->getPcmTrack()->samples, track->samples);
    EXPECT_EQ(loaded->getPcmTrack()->offsetFrames.load(), -4000);
    ASSERT_NE(loaded->getCoverImg(), nullptr);
    EXPECT_EQ(loaded->getCoverImg()->name, "front.png");
    EXPECT_EQ(loaded->getCoverImg()->type, CoverImg::kPng);
    EXPECT_EQ(loaded->getCoverImg()->data, fixture("cover.png"));
    EXPECT_EQ(loaded->tabBegOffsetMs.load(), 1234);
    ASSERT_EQ(loaded->measureHeaders.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Begin and end times are compared besides the two edited fields, so the loader must also
        // have recomputed the timeline after applying the lengths.
        EXPECT_EQ(loaded->measureHeaders[i]->lenMs.load(), imported->measureHeaders[i]->lenMs.load());
        EXPECT_EQ(loaded->measureHeaders[i]->endLockMs.load(), imported->measureHeaders[i]->endLockMs.load());
        EXPECT_EQ(loaded->measureHeaders[i]->getBeginMs(), imported->measureHeaders[i]->getBeginMs());
        EXPECT_EQ(loaded->measureHeaders[i]->getEndMs(), imported->measureHeaders[i]->getEndMs());
    }
    EXPECT_EQ(loaded->getDocInfo(), info);
    // A loaded document is not modified.
    EXPECT_EQ(loaded->version.load(), 0u);
    EXPECT_EQ(loaded->savedVersion.load(), 0u);
    // It is recorded in the library.
    EXPECT_EQ(otherConfig->getRecentDocuments().front(), uuid);
    EXPECT_EQ(otherConfig->getDocumentValue(uuid, "title").asString(), "Edited title");

    // This document has both a backing track and a cover, so the steps at 70 and 80 appear. The
    // next test expects the same list without those two.
    const std::vector<std::pair<int, std::string>> expected = {
        {20, "Unpacking..."},           {30, "Reading index..."},
        {40, "Reading tabulature..."},  {70, "Reading backing track..."},
        {80, "Reading cover image..."}, {90, "Adjustments..."},
        {99, "Saving to library..."},   {100, "Loading Done."}};
    EXPECT_EQ(loader.steps, expected);
    // Eight steps were published and none was taken before, so this one call must yield the last
    // of them.
    const std::shared_ptr<InProgressInfo> last = progress.take();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->percent, 100);
    EXPECT_EQ(last->text, "Loading Done.");
}

TEST_F(DocumentLoaderTest, PlainDocumentSkipsTheBackingTrackAndCoverSteps) {
    const std::shared_ptr<Document> loaded = load(saved(*imported));
    EXPECT_EQ(loaded->getPcmTrack(), nullptr);
    EXPECT_EQ(loaded->getCoverImg(), nullptr);
    EXPECT_FALSE(loaded->getDocInfo().isSet);
    // Without edited song information the title comes from the tablature itself.
    EXPECT_EQ(loaded->getDocInfo().title, "Title");
    const std::vector<std::pair<int, std::string>> expected = {
        {20, "Unpacking..."},   {30, "Reading index..."},     {40, "Reading tabulature..."},
        {90, "Adjustments..."}, {99, "Saving to library..."}, {100, "Loading Done."}};
    EXPECT_EQ(loader.steps, expected);
}

TEST_F(DocumentLoaderTest, BrokenContainersFailWithTheirErrors) {
    Entries base = saved(*imported);
    const std::string docText = entry(base, "doc.json");
    auto expectVersion = [&](const Entries& entries) {
        EXPECT_THROW(load(entries), DocumentLoader::InvalidDocumentVersion);
    };
    // Each case starts from a new copy of the good container, so it carries just its own damage
    // and cannot be affected by the case before it.
    auto changed = [&](const std::function<void(Entries&)>& change) {
        Entries entries = base;
        change(entries);
        return entries;
    };

    // A wrong version, no version, no "doc" and no "tab" in the index all end in the same version
    // error, as does a wrong "fileVersion" in doc.json.
    expectVersion(changed([](Entries& e) { editJson(e, "index.json", [](auto& j) { j["version"] = 2; }); }));
    expectVersion(
        changed([](Entries& e) { editJson(e, "index.json", [](auto& j) { j.erase("version"); }); }));
    expectVersion(changed([](Entries& e) { editJson(e, "index.json", [](auto& j) { j.erase("doc"); }); }));
    expectVersion(changed([](Entries& e) { editJson(e, "index.json", [](auto& j) { j.erase("tab"); }); }));
    expectVersion(
        changed([](Entries& e) { editJson(e, "doc.json", [](auto& j) { j["fileVersion"] = 2; }); }));
    // A missing or non-numeric "fileVersion" is a JSON type error.
    EXPECT_THROW(
        load(changed([](Entries& e) { editJson(e, "doc.json", [](auto& j) { j.erase("fileVersion"); }); })),
        nimbjson::InvalidType);
    // The text "1" is not converted to the number 1, so it fails as a type error and not as a
    // version mismatch.
    EXPECT_THROW(
        load(changed([](Entries& e) { editJson(e, "index.json", [](auto& j) { j["version"] = "1"; }); })),
        nimbjson::InvalidType);
    EXPECT_THROW(load(changed([](Entries& e) { entry(e, "index.json") = "{ not json"; })),
                 nimbjson::InvalidParseToken);
    // An entry the index names but the archive lacks.
    EXPECT_THROW(load(changed([](Entries& e) {
                     editJson(e, "index.json", [](auto& j) { j["doc"] = "other.json"; });
                 })),
                 ziparch::FileNotFound);
    // A tablature entry whose extension the importer does not read.
    EXPECT_THROW(load(changed([&](Entries& e) {
                     editJson(e, "index.json", [](auto& j) { j["tab"] = "tab.txt"; });
                     entry(e, "tab.txt") = "text";
                 })),
                 DocumentLoader::UnsupportedTablature);
    // Without "index.json".
    EXPECT_THROW(load({{"doc.json", docText}}), DocumentLoader::InvalidFileFormat);
    // The recorded steps span all the loads above, so only the last one belongs to this load. It
    // shows that the loader stopped before announcing the index step.
    EXPECT_TRUE(loader.steps.size() >= 1 && loader.steps.back().second == "Unpacking...");
}

TEST_F(DocumentLoaderTest, FilesThatAreNoContainersFailAsInvalidFormat) {
    // Called for its side effect of writing base.svd, whose bytes are the starting point for the
    // shortened file.
    saved(*imported);
    const std::vector<uint8_t> good = readFile(dir / "base.svd");
    ASSERT_GT(good.size(), 200u);

    EXPECT_THROW(loader.load(*config, progress, dir / "missing.svd"), DocumentLoader::InvalidFileFormat);
    // This is the loader's first use in the test, so the whole list can be compared: a path that
    // does not exist still reports the unpacking step before it fails.
    EXPECT_EQ(loader.steps, (std::vector<std::pair<int, std::string>>{{20, "Unpacking..."}}));
    writeFile(file, "plain text, not a zip archive");
    EXPECT_THROW(loader.load(*config, progress, file), DocumentLoader::InvalidFileFormat);
    // Cut short: the central directory at the end is gone.
    writeBytes(file, std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)));
    EXPECT_THROW(loader.load(*config, progress, file), DocumentLoader::InvalidFileFormat);
    EXPECT_THROW(loader.load(*config, progress, dir.path()), DocumentLoader::InvalidFileFormat);
}

TEST_F(DocumentLoaderTest, DamagedEntryFailsItsChecksum) {
    // A stored tablature entry whose data is changed after writing (the CRC no longer matches).
    Entries entries = saved(*imported);
    writeContainer(file, entries);
    std::vector<uint8_t> bytes = readFile(file);
    const std::string tab = "tab.gp5";
    // A ZIP archive repeats each entry's name in the central directory at its end, so a search
    // from the front meets the local header's copy before that one.
    const auto name = std::search(bytes.begin(), bytes.end(), tab.begin(), tab.end());
    ASSERT_NE(name, bytes.end());
    // The entry's compressed data follows its local header's name.
    const size_t at = size_t(name - bytes.begin()) + tab.size() + 20;
    // XOR with a non-zero value is certain to change the byte, whatever it held.
    bytes[at] ^= 0x5A;
    writeBytes(file, bytes);
    EXPECT_THROW(loader.load(*config, progress, file), ziparch::CorruptEntry);
}

TEST_F(DocumentLoaderTest, AdjustmentsOfTheWrongShapeLeaveTheImportedValues) {
    const Entries base = saved(*imported);
    // The lengths of the untouched import are the fallback values expected wherever an adjustment
    // is ignored.
    std::vector<int64_t> importedLengths;
    for (const auto& h : imported->measureHeaders) importedLengths.push_back(h->lenMs);

    // A null value leaves its key out of the element, so a pair can describe a length alone or an
    // end lock alone.
    auto headerList = [](std::initializer_list<std::pair<nimbjson::json, nimbjson::json>> items) {
        nimbjson::json list(nimbjson::Type::Array);
        for (const auto& [len, lock] : items) {
            nimbjson::json e(nimbjson::Type::Object);
            if (len.type() != nimbjson::Type::Null) e["lenMs"] = len;
            if (lock.type() != nimbjson::Type::Null) e["endLockMs"] = lock;
            list.push_back(e);
        }
        return list;
    };
    {
        SCOPED_TRACE("more elements than headers");
        Entries e = base;
        nimbjson::json list(nimbjson::Type::Array);
        // Ten elements meet five headers: the values 1000 to 1004 are applied and 1005 to 1009
        // have no header to go to. The last header then ends 5010 ms after the start offset.
        for (int i = 0; i < 10; ++i) {
            nimbjson::json el(nimbjson::Type::Object);
            el["lenMs"] = 1000 + i;
            list.push_back(el);
        }
        editJson(e, "doc.json", [&](auto& j) { j["measureHeaders"] = list; });
        const auto doc = load(e);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(doc->measureHeaders[size_t(i)]->lenMs.load(), 1000 + i);
        EXPECT_EQ(doc->measureHeaders[4]->getEndMs(), doc->tabBegOffsetMs + 1000 + 1001 + 1002 + 1003 + 1004);
    }
    {
        SCOPED_TRACE("fewer elements, a double length, a lone end lock, a non-object");
        Entries e = base;
        // Length and end lock are judged separately. In the first element 1500.5 is no integer, so
        // the imported length stays while the lock of 7000 is taken. In the third both values are
        // strings, so neither is taken and the lock stays 0.
        const nimbjson::json list = headerList({{nimbjson::json(1500.5), nimbjson::json(7000)},
                                                {nimbjson::json(800), nimbjson::json()},
                                                {nimbjson::json("900"), nimbjson::json("1")}});
        nimbjson::json withNumber = list;
        // The fourth element is a plain number and must be passed over without an error. The fifth
        // header has no element at all and keeps its imported length.
        withNumber.push_back(nimbjson::json(5));
        editJson(e, "doc.json", [&](auto& j) { j["measureHeaders"] = withNumber; });
        const auto doc = load(e);
        EXPECT_EQ(doc->measureHeaders[0]->lenMs.load(), importedLengths[0]);
        EXPECT_EQ(doc->measureHeaders[0]->endLockMs.load(), 7000);
        EXPECT_EQ(doc->measureHeaders[1]->lenMs.load(), 800);
        EXPECT_EQ(doc->measureHeaders[2]->lenMs.load(), importedLengths[2]);
        EXPECT_EQ(doc->measureHeaders[2]->endLockMs.load(), 0);
        EXPECT_EQ(doc->measureHeaders[4]->lenMs.load(), importedLengths[4]);
    }
    {
        SCOPED_TRACE("song information without notices, offsets of the wrong kind");
        Entries e = base;
        editJson(e, "doc.json", [&](auto& j) {
            nimbjson::json info = docInfoToJson(DocInfo{});
            info["title"] = "Changed";
            // One absent field makes the whole object unusable: the changed title is valid by
            // itself but must not be applied, so the title stays as imported.
            info.erase("notices");
            j["docInfo"] = info;
            j["tabBegOffsetMs"] = 250.5;
            // An offset for a track that does not exist must neither fail nor create a track.
            j["pcmTrackOffsetSamples"] = 100;  // no backing track
            j["measureHeaders"] = "not a list";
        });
        const auto doc = load(e);
        EXPECT_FALSE(doc->getDocInfo().isSet);
        EXPECT_EQ(doc->getDocInfo().title, "Title");
        EXPECT_EQ(doc->tabBegOffsetMs.load(), 0);
        EXPECT_EQ(doc->getPcmTrack(), nullptr);
    }
}

TEST_F(DocumentLoaderTest, UuidIsTakenOnlyInCanonicalForm) {
    const Entries base = saved(*imported);
    struct Case {
        std::string uuid;
        bool taken;
    };
    // Only lower-case hexadecimal with hyphens is taken. The upper-case row is the same number as
    // the first, yet it is refused and not converted.
    const Case cases[] = {
        {"0123abcd-4567-4def-8abc-0123456789ab", true},
        {"0123ABCD-4567-4DEF-8ABC-0123456789AB", false},
        {"0123abcd45674def8abc0123456789ab", false},
        {"../../config", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uuid);
        Entries e = base;
        editJson(e, "doc.json", [&](auto& j) { j["uuid"] = c.uuid; });
        // A new capture for each case keeps the warning of an earlier row from satisfying the
        // check for this one.
        LogCapture log;
        const auto doc = load(e);
        // A refused uuid is replaced by a valid one, so the document can be used in either case.
        // The warning must appear exactly when the stored value was not taken.
        EXPECT_EQ(doc->uuid == c.uuid, c.taken);
        EXPECT_TRUE(Config::isDocumentUuid(doc->uuid));
        EXPECT_EQ(log.contains("Strumvane W: Document uuid"), !c.taken);
    }
    // Without "uuid" the import's fresh one stays.
    Entries e = base;
    editJson(e, "doc.json", [](auto& j) { j.erase("uuid"); });
    const auto doc = load(e);
    EXPECT_TRUE(Config::isDocumentUuid(doc->uuid));
    // Loading imports the tablature again, which draws a new uuid, so it cannot equal that of the
    // first import.
    EXPECT_NE(doc->uuid, imported->uuid);
}

TEST_F(DocumentLoaderTest, BackingTrackAndCoverFollowTheIndex) {
    const std::string mp3 = text(fixture("tone-cover.mp3"));
    const std::string png = text(fixture("cover.png"));
    Entries base = saved(*imported);
    // Both entries are in the archive for every case, and the index edit alone decides whether
    // they are read. The MP3 carries a tagged picture, which makes it visible when the tag was
    // used as a cover source.
    entry(base, "backTrack.mp3") = mp3;
    entry(base, "art.png") = png;
    struct Case {
        const char* what;
        std::function<void(nimbjson::json&)> index;
        bool track;
        const char* coverName;  // nullptr: no cover
    };
    const Case cases[] = {
        {"backTrack without a type is MP3; the tag's picture becomes the cover",
         [](auto& j) { j["backTrack"] = "backTrack.mp3"; }, true, "cover.jpg"},
        {"another type is skipped",
         [](auto& j) {
             j["backTrack"] = "backTrack.mp3";
             // Skipping the track also skips its tag, so no cover appears although the MP3
             // contains one.
             j["backTrack-type"] = "ogg";
         },
         false, nullptr},
        {"with a cover entry the tag is not read",
         [](auto& j) {
             j["backTrack"] = "backTrack.mp3";
             // The track's tag holds a picture too, so the name "art.png" in the result shows that
             // the entry named by the index took precedence.
             j["cover"] = "art.png";
             j["cover-type"] = "png";
         },
         true, "art.png"},
        {"cover without cover-type loads no cover entry", [](auto& j) { j["cover"] = "missing.png"; }, false,
         nullptr},
        {"cover bytes of another type give no cover",
         [](auto& j) {
             // The archive holds PNG bytes here. The cover is dropped without an exception, and
             // the document still loads.
             j["cover"] = "art.png";
             j["cover-type"] = "jpeg";
         },
         false, nullptr},
        {"a cover named like a reserved entry is refused",
         [](auto& j) {
             j["cover"] = "doc.json";
             j["cover-type"] = "png";
         },
         false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entries e = base;
        editJson(e, "index.json", c.index);
        LogCapture log;
        const auto doc = load(e);
        EXPECT_EQ(doc->getPcmTrack() != nullptr, c.track);
        if (c.track) {
            // The complete MP3 file is kept, tag included, and not just the audio behind the tag.
            EXPECT_EQ(text(doc->getPcmTrack()->mp3Data), mp3);
        }
        ASSERT_EQ(doc->getCoverImg() != nullptr, c.coverName != nullptr);
        if (c.coverName) {
            EXPECT_EQ(doc->getCoverImg()->name, c.coverName);
        }
    }
}

// A backing track that does not decode is left out and the document loads all the same, with one
// warning line naming the entry.
TEST_F(DocumentLoaderTest, UndecodableBackingTrackIsLeftOutWithAWarningNamingIt) {
    for (const char* type : {"mp3", "wav"}) {
        SCOPED_TRACE(type);
        const std::string name = std::string("backTrack.") + type;
        Entries e = saved(*imported);
        entry(e, name) = "these bytes are no audio file";
        editJson(e, "index.json", [&](auto& j) {
            j["backTrack"] = name;
            j["backTrack-type"] = type;
        });
        LogCapture log;
        const auto doc = load(e);
        EXPECT_EQ(doc->getPcmTrack(), nullptr);
        const std::string warning =
            "Strumvane W: Backing track \"" + name + "\" does not decode; the document is loaded without it";
        // The full line is compared and must occur once, so a second warning for the same entry
        // would fail the test.
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), warning), 1);
    }
}

TEST_F(DocumentLoaderTest, WavBackingTrackLoadsBack) {
    auto track = PcmTrack::create();
    // Eight values in two channels make four frames, including both ends of the 16-bit range. The
    // offset of 77 frames is longer than the track itself and must still come back unchanged.
    track->setSamples(2, 11025, std::vector<int16_t>{5, -5, 1000, -1000, 32767, -32768, 0, 1});
    track->offsetFrames = 77;
    imported->setPcmTrack(track);
    const auto doc = load(saved(*imported));
    ASSERT_NE(doc->getPcmTrack(), nullptr);
    EXPECT_EQ(doc->getPcmTrack()->channels, 2u);
    EXPECT_EQ(doc->getPcmTrack()->sampleRate, 11025u);
    EXPECT_EQ(doc->getPcmTrack()->samples, track->samples);
    EXPECT_EQ(doc->getPcmTrack()->offsetFrames.load(), 77);
}

// The entry is walked in place: chunks skipped by seeking, a pad byte and sizes that run past the
// entry's end must give what the WAV reader gives for the same bytes through a string stream.
TEST_F(DocumentLoaderTest, WavEntryIsReadAsTheWavReaderReadsTheSameBytes) {
    auto track = PcmTrack::create();
    track->setSamples(1, 8000, std::vector<int16_t>{1, -2, 3, -4, 5, -6});
    imported->setPcmTrack(track);
    Entries base = saved(*imported);
    const std::string wav = entry(base, "backTrack.wav");
    // Six mono samples of two bytes follow a 44-byte header. The fixed positions used below rest
    // on this layout: the data chunk starts at 36 and its size field at 40.
    ASSERT_EQ(wav.size(), 44u + 12u);
    // WAV sizes are stored low byte first: 1000 is 0x3E8 and becomes E8 03 00 00.
    const auto le32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    std::string dataTooLong = wav;
    // The data chunk now claims 1000 bytes where 12 are present.
    dataTooLong.replace(40, 4, le32(1000));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // RIFF chunks are padded to an even length, so the three-byte chunk needs one zero byte that
    // its size does not count. The inserted chunks leave the RIFF size at offset 4 as it was.
    const Case cases[] = {
        {"as written", wav},
        {"unknown chunk before the data", wav.substr(0, 36) + "LIST" + le32(6) + "abcdef" + wav.substr(36)},
        {"odd unknown chunk and its pad byte",
         wav.substr(0, 36) + "LIST" + le32(3) + "abc" + std::string(1, '\0') + wav.substr(36)},
        {"unknown chunk after the data runs past the end", wav + "junk" + le32(1000) + "xy"},
        {"data chunk claims more than the entry holds", dataTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.bytes);
        // The reader's result for the same bytes serves as the expected value. It must hold
        // samples, since otherwise two empty tracks would compare as equal.
        const std::shared_ptr<PcmTrack> expected = WavReader::read(in, c.bytes.size(), fs::path());
        ASSERT_NE(expected, nullptr);
        ASSERT_FALSE(expected->samples.empty());
        Entries e = base;
        entry(e, "backTrack.wav") = c.bytes;
        const auto doc = load(e);
        ASSERT_NE(doc->getPcmTrack(), nullptr);
        EXPECT_EQ(doc->getPcmTrack()->samples, expected->samples);
        EXPECT_EQ(doc->getPcmTrack()->sampleRate, expected->sampleRate);
    }
}

TEST_F(DocumentLoaderTest, ReadIndexAndCoverDoesNotImportTheSong) {
    Entries e = saved(*imported);
    // A tablature that cannot be imported shows that the call below does not touch it.
    entry(e, "tab.gp5") = "no Guitar Pro file";
    entry(e, "art.png") = text(fixture("cover.png"));
    editJson(e, "index.json", [](auto& j) {
        j["cover"] = "art.png";
        j["cover-type"] = "png";
    });
    writeContainer(file, e);
    nimbjson::json index;
    // The cover is the return value, while the parsed index comes back through the second
    // argument.
    const std::shared_ptr<CoverImg> cover = DocumentLoader::readIndexAndCover(file, index);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->name, "art.png");
    EXPECT_EQ(index.at("title").asString(), "Title");
    EXPECT_EQ(index.at("artist").asString(), "Artist");

    // The cover type is still "png" at this point, so the refusal concerns an entry that the
    // container needs for itself. The next step removes the type as well, and the result stays
    // null.
    editJson(e, "index.json", [](auto& j) { j["cover"] = "index.json"; });
    writeContainer(file, e);
    EXPECT_EQ(DocumentLoader::readIndexAndCover(file, index), nullptr);
    editJson(e, "index.json", [](auto& j) { j.erase("cover-type"); });
    writeContainer(file, e);
    EXPECT_EQ(DocumentLoader::readIndexAndCover(file, index), nullptr);

    EXPECT_THROW(DocumentLoader::readIndexAndCover(dir / "missing.svd", index),
                 DocumentLoader::InvalidFileFormat);
}

// A caller that decodes the cover itself takes the bytes unchecked: only the type is looked at.
TEST_F(DocumentLoaderTest, ReadIndexAndCoverCheckingOnlyTheTypeKeepsBytesThatDoNotDecode) {
    Entries e = saved(*imported);
    entry(e, "art.png") = "not a picture";
    struct Row {
        const char* type;
        // The type "jpg" is not an accepted text, so even the type-only check returns no cover for
        // it.
        std::optional<int32_t> unchecked;  // the cover's type when one comes back unchecked
    };
    for (const Row& row :
         {Row{"png", CoverImg::kPng}, Row{"jpeg", CoverImg::kJpeg}, Row{"jpg", std::nullopt}}) {
        // The entries are reused from row to row, and each edit overwrites the cover type of the
        // row before.
        editJson(e, "index.json", [&](auto& j) {
            j["cover"] = "art.png";
            j["cover-type"] = row.type;
        });
        writeContainer(file, e);
        nimbjson::json index;
        // The default check decodes the bytes, so it refuses the same entry that the type-only
        // call accepts.
        EXPECT_EQ(DocumentLoader::readIndexAndCover(file, index), nullptr) << row.type;
        const std::shared_ptr<CoverImg> cover =
            DocumentLoader::readIndexAndCover(file, index, DocumentLoader::CoverCheck::TypeOnly);
        ASSERT_EQ(cover != nullptr, row.unchecked.has_value()) << row.type;
        if (!cover) continue;
        EXPECT_EQ(cover->type, *row.unchecked);
        EXPECT_EQ(cover->name, "art.png");
        EXPECT_EQ(text(cover->data), "not a picture");
        // The index is filled in along with an undecoded cover, so the caller can still read its
        // fields.
        EXPECT_EQ(index.at("cover-type").asString(), row.type);
    }
}

TEST_F(DocumentLoaderTest, ReimportKeepsIdentityAndAdjustments) {
    auto track = AudioLoader::loadFromMemory(FileTypeRecognizer::FileType::Mp3, fixture("tone.mp3"));
    ASSERT_NE(track, nullptr);
    track->offsetFrames = 300;
    imported->setPcmTrack(track);
    imported->setCoverImg(CoverImgLoader::fromBytes(fixture("cover.jpg"), "jpeg", "c.jpg"));
    imported->path = dir / "kept.svd";
    imported->tabBegOffsetMs = -500;
    imported->measureHeaders[0]->setLenMs(3210);
    imported->measureHeaders[4]->endLockMs = 12345;
    DocInfo info;
    info.isSet = true;
    info.artist = "Someone";
    imported->setDocInfo(info);
    // The new document must continue from this number at 7, unlike a loaded one, which starts at
    // 0.
    imported->version = 6;

    const auto doc = loader.reimport(imported, *config, progress, kSong);
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(doc, imported);
    EXPECT_EQ(doc->uuid, imported->uuid);
    // Pointers are compared here: the new document shares the old one's track and cover objects
    // instead of holding copies, so a change to the track's offset is seen through both documents.
    EXPECT_EQ(doc->getPcmTrack(), track);
    EXPECT_EQ(doc->getCoverImg(), imported->getCoverImg());
    EXPECT_EQ(doc->path, dir / "kept.svd");
    EXPECT_EQ(doc->importPath, kSong);
    EXPECT_EQ(track->offsetFrames.load(), 300);
    EXPECT_EQ(doc->tabBegOffsetMs.load(), -500);
    EXPECT_EQ(doc->measureHeaders[0]->lenMs.load(), 3210);
    // The second measure begins at -500 + 3210 = 2710 ms, so the times were recomputed from the
    // carried-over values.
    EXPECT_EQ(doc->measureHeaders[1]->getBeginMs(), -500 + 3210);
    EXPECT_EQ(doc->measureHeaders[4]->endLockMs.load(), 12345);
    EXPECT_EQ(doc->getDocInfo(), info);
    EXPECT_EQ(doc->version.load(), 7u);
    // With a version of 7 against a saved version of 0, the new document differs from its saved
    // state, whereas after a load both are 0.
    EXPECT_EQ(doc->savedVersion.load(), 0u);
    EXPECT_EQ(loader.steps, (std::vector<std::pair<int, std::string>>{
                                {0, "Reimporting..."}, {80, "Adjustments..."}, {100, "Done"}}));
    // The configuration is not touched.
    EXPECT_TRUE(config->getRecentDocuments().empty());

    writeFile(dir / "song.txt", "text");
    EXPECT_THROW(loader.reimport(imported, *config, progress, dir / "song.txt"),
                 DocumentLoader::UnsupportedTablature);
}

}  // namespace
}  // namespace marqo

namespace marqo {
namespace {

TEST(DocumentLoaderLyricsTest, SelectedLyricLineLoadsBack) {
    TempDir dir;
    std::unique_ptr<Config> config = makeConfig(dir);
    const auto doc = TabImporter().importFromFile(testing::gpFixture("song.gp"));
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->lyrics, nullptr);
    doc->selectLyricLine(3);
    ASSERT_TRUE(saveDocument(*doc, *config, dir / "lyrics.svd"));
    // Looking at the stored value first separates a fault in saving from one in loading.
    EXPECT_EQ(readEntryJson(dir / "lyrics.svd", "doc.json").at("lyricLine").asInt(), 3);
    InProgressState progress;
    const auto loaded = DocumentLoader().load(*config, progress, dir / "lyrics.svd");
    ASSERT_NE(loaded->lyrics, nullptr);
    EXPECT_EQ(loaded->getSelectedLyricLine(), 3u);
    EXPECT_EQ(loaded->tabFileType, "gp");
}

// The score stored in an .svd is imported again on load, bounded as any import: a hostile stored
// score gives frets and harmonic frets in 0..99.
TEST(DocumentLoaderFretsTest, StoredScoreIsBoundedLikeAnImport) {
    TempDir dir;
    std::unique_ptr<Config> config = makeConfig(dir);
    // The capture must exist before the first import, because the count at the end includes that
    // import's warning as well as the one from loading.
    testing::LogCapture log;
    const auto doc = TabImporter().importFromFile(testing::gpFixture("frets.gp"));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(saveDocument(*doc, *config, dir / "frets.svd"));
    InProgressState progress;
    const auto loaded = DocumentLoader().load(*config, progress, dir / "frets.svd");
    ASSERT_NE(loaded, nullptr);
    // Saving keeps the original bytes and not the bounded notes, so the limits have to be applied
    // again on each load.
    EXPECT_EQ(loaded->tabFileData, readFile(testing::gpFixture("frets.gp")));  // stored as it came
    // The notes of the first track are flattened in measure, event and note order, so the
    // comparison below also fixes their number and sequence.
    std::vector<std::pair<int32_t, double>> frets;
    for (const auto& measure : loaded->tracks.at(0)->measures) {
        for (const auto& event : measure->events) {
            for (const auto& note : event->notes) frets.emplace_back(note->fret, note->harmonicFret);
        }
    }
    EXPECT_EQ(frets, (std::vector<std::pair<int32_t, double>>{{0, 0.0}, {99, 0.0}, {3, 99.0}}));
    EXPECT_EQ(log.countWithPrefix("Strumvane W: Tablature import: "), 2u);  // one per import
}

}  // namespace
}  // namespace marqo
