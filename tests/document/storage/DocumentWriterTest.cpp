/*
 * Saves small hand-made documents into a temporary folder and reads the archive back to check its
 * entries, their order and their JSON members. A test changes the fixture's document, calls
 * saveDocument, and then looks at the file, at the document's path and savedVersion, and at the
 * library data in the configuration. The test of the adjustments calls documentToJson directly and
 * writes no file. The tests of a refused save put earlier contents in the way first, then compare
 * the file and the document's path with what they were before.
 */
#include "document/storage/DocumentWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "document/storage/CoverImgLoader.h"
#include "foundation/json/Writer.h"
#include "tests/document/storage/StorageTestSupport.h"

namespace marqo {
namespace {

using namespace storagetest;

// The samples and the MP3 bytes are independent: 800 mono samples at 8000 Hz are 0.1 s of audio,
// while the bytes may be a real file or just {1, 2, 3}. When MP3 bytes are present the writer
// stores those, so a test can compare the entry with exactly what it passed here.
std::shared_ptr<PcmTrack> mp3Track(std::vector<uint8_t> mp3Bytes) {
    auto track = PcmTrack::create();
    track->setSamples(1, 8000, std::vector<int16_t>(800, 7));
    track->setMp3Data(mp3Bytes);
    return track;
}

// Names come in the object's own iteration order, so comparing the result with a list checks the
// order as well as the presence of members, and fails on an extra one.
std::vector<std::string> memberNames(const nimbjson::json& object) {
    std::vector<std::string> names;
    for (const auto& [name, value] : object.asObject()) names.push_back(name);
    return names;
}

// GoogleTest builds a new fixture for each test, so a library list or a saved file never carries
// over from one test to the next.
class DocumentWriterTest : public ::testing::Test {
  protected:
    // Must stay the first member: config and file are initialised from it, and since members are
    // destroyed in reverse order the configuration goes before its folder does.
    TempDir dir;
    std::unique_ptr<Config> config = makeConfig(dir);
    std::shared_ptr<Document> doc = makeDocument();
    fs::path file = dir / "song.svd";
};

TEST_F(DocumentWriterTest, PlainDocumentHoldsThreeEntriesAndNoOptionalMembers) {
    ASSERT_TRUE(saveDocument(*doc, *config, file));
    // The list is compared as a whole, so it also proves that no track or cover entry exists and
    // that index.json is written after the entries it names.
    EXPECT_EQ(entryNames(file), (std::vector<std::string>{"doc.json", "tab.gp5", "index.json"}));
    EXPECT_EQ(readEntry(file, "tab.gp5"), doc->tabFileData);

    const nimbjson::json index = readEntryJson(file, "index.json");
    EXPECT_EQ(memberNames(index),
              (std::vector<std::string>{"album", "artist", "doc", "tab", "title", "uuid", "version"}));
    EXPECT_EQ(index.at("version").asInt(), 1);
    EXPECT_EQ(index.at("uuid").asString(), doc->uuid);
    EXPECT_EQ(index.at("doc").asString(), "doc.json");
    EXPECT_EQ(index.at("tab").asString(), "tab.gp5");
    // Imported (not edited) song information still names the song for the library.
    EXPECT_EQ(index.at("title").asString(), "Title");
    EXPECT_EQ(index.at("artist").asString(), "Artist");
    EXPECT_EQ(index.at("album").asString(), "Album");

    const nimbjson::json json = readEntryJson(file, "doc.json");
    // The document has a title, artist and album, yet there is no docInfo member here, because
    // makeDocument leaves DocInfo::isSet alone. The track offset and the lyric line are absent
    // too, as this document has neither a track nor lyrics.
    EXPECT_EQ(memberNames(json), (std::vector<std::string>{"durationQuarter", "fileType", "fileVersion",
                                                           "measureHeaders", "tabBegOffsetMs", "uuid"}));
    EXPECT_EQ(json.at("fileType").asString(), "StrumvaneJsonDocument");
    EXPECT_EQ(json.at("fileVersion").asInt(), 1);
    EXPECT_EQ(json.at("durationQuarter").asInt(), 65536);
    EXPECT_EQ(json.at("uuid").asString(), doc->uuid);
}

TEST_F(DocumentWriterTest, FullDocumentHoldsFiveEntriesInOrder) {
    const std::vector<uint8_t> mp3 = fixture("tone-cover.mp3");
    doc->setPcmTrack(mp3Track(mp3));
    // The cover comes out of the same MP3 that serves as the backing track. Its picture must equal
    // the cover.jpg fixture byte for byte for the entry comparison below to hold.
    doc->setCoverImg(CoverImgLoader::fromMp3Tag(mp3));
    // Stops the test here if the tag gave no picture; otherwise the fault would show up only as a
    // missing archive entry.
    ASSERT_NE(doc->getCoverImg(), nullptr);
    ASSERT_TRUE(saveDocument(*doc, *config, file));

    EXPECT_EQ(entryNames(file),
              (std::vector<std::string>{"doc.json", "tab.gp5", "backTrack.mp3", "cover.jpg", "index.json"}));
    EXPECT_EQ(readEntry(file, "backTrack.mp3"), mp3);
    EXPECT_EQ(readEntry(file, "cover.jpg"), fixture("cover.jpg"));
    const nimbjson::json index = readEntryJson(file, "index.json");
    EXPECT_EQ(index.at("backTrack").asString(), "backTrack.mp3");
    EXPECT_EQ(index.at("backTrack-type").asString(), "mp3");
    EXPECT_EQ(index.at("cover").asString(), "cover.jpg");
    EXPECT_EQ(index.at("cover-type").asString(), "jpeg");
    // The written text has its members in byte-wise key order.
    const std::string text = readEntryText(file, "index.json");
    // Zero works as the start value because the text opens with a brace, a newline and two spaces,
    // which puts the first key at offset 4.
    size_t last = 0;
    // The quotes are part of the search text, so "backTrack" matches neither "backTrack-type" nor
    // the value "backTrack.mp3", and "doc" does not match "doc.json". Without them a find could
    // stop at the wrong place and the order check would mean nothing.
    for (const char* key : {"\"album\"", "\"artist\"", "\"backTrack\"", "\"backTrack-type\"", "\"cover\"",
                            "\"cover-type\"", "\"doc\"", "\"tab\"", "\"title\"", "\"uuid\"", "\"version\""}) {
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    EXPECT_EQ(text.substr(0, 4), "{\n  ");  // indentation step 2
}

TEST_F(DocumentWriterTest, DocJsonCarriesTheAdjustments) {
    auto track = mp3Track({1, 2, 3});
    // The count is expected unchanged in pcmTrackOffsetSamples. The track runs at 8000 Hz, so a
    // conversion by sample rate on the way would give another number.
    track->offsetFrames = -44100;
    doc->setPcmTrack(track);
    // Chosen to lie outside the 32-bit range, so narrowing anywhere between the document and the
    // written text changes the digits.
    doc->tabBegOffsetMs = -5'000'000'000LL;
    // Only a lock above zero is written: 2100 appears next to lenMs 2000 without replacing it,
    // while 0 and -3 leave their headers with lenMs alone.
    doc->measureHeaders[0]->endLockMs = 2100;
    doc->measureHeaders[1]->endLockMs = 0;
    doc->measureHeaders[2]->endLockMs = -3;
    doc->lyrics = Lyrics::create();
    doc->selectLyricLine(3);
    DocInfo info;
    // This flag decides whether docInfo is written at all; filled text fields alone do not bring
    // it in.
    info.isSet = true;
    // The explicit length 3 is needed, since building the string from the literal alone would stop
    // at the zero byte and leave just "T".
    info.title = std::string("T\0x", 3);  // every byte is kept
    info.notices = "n";
    doc->setDocInfo(info);

    const nimbjson::json json = documentToJson(*doc);
    EXPECT_EQ(json.at("pcmTrackOffsetSamples").type(), nimbjson::Type::Integer);
    EXPECT_EQ(json.at("pcmTrackOffsetSamples").asInt(), -44100);
    // Goes through the writer to check the text itself, where a rounded or exponent form of the
    // number would be visible.
    EXPECT_EQ(nimbjson::Writer(json.at("tabBegOffsetMs")).toString(2), "-5000000000");
    EXPECT_EQ(json.at("lyricLine").asInt(), 3);
    const auto& headers = json.at("measureHeaders").asArray();
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[0].at("lenMs").asInt(), 2000);
    EXPECT_EQ(headers[0].at("endLockMs").asInt(), 2100);
    EXPECT_EQ(memberNames(headers[1]), std::vector<std::string>{"lenMs"});
    EXPECT_EQ(memberNames(headers[2]), std::vector<std::string>{"lenMs"});
    EXPECT_EQ(headers[2].at("lenMs").asInt(), 1000);

    const nimbjson::json& docInfo = json.at("docInfo");
    // Only title and notices were filled, yet eleven names are expected: once docInfo is written,
    // empty fields are written with it.
    EXPECT_EQ(memberNames(docInfo),
              (std::vector<std::string>{"album", "artist", "copyright", "instructions", "music", "notices",
                                        "subtitle", "tabber", "title", "words", "wordsAndMusic"}));
    EXPECT_EQ(docInfo.at("title").asStringRef(), std::string("T\0x", 3));
    EXPECT_EQ(docInfo.at("notices").asStringRef(), "n");
    EXPECT_EQ(docInfoToJson(info).size(), 11u);

    // Without lyrics and with unedited song information neither member is written.
    doc->lyrics = nullptr;
    doc->setDocInfo(DocInfo{});
    const nimbjson::json plain = documentToJson(*doc);
    EXPECT_FALSE(plain.has("lyricLine"));
    EXPECT_FALSE(plain.has("docInfo"));
}

TEST_F(DocumentWriterTest, SuccessfulSaveRecordsPathVersionAndLibraryEntry) {
    // Differs from the initial savedVersion of 0, so the check below can tell that the save copied
    // the number over.
    doc->version = 7;
    // Taken before the save and cut down to whole seconds. A save at 100.9 s gives 100 here, so
    // the comparison holds whether the timestamp keeps fractions or is cut as well.
    const int64_t before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    ASSERT_TRUE(saveDocument(*doc, *config, file));
    EXPECT_EQ(doc->path, file);
    EXPECT_EQ(doc->savedVersion.load(), 7u);
    EXPECT_EQ(config->getRecentDocuments().front(), doc->uuid);
    EXPECT_EQ(config->getDocumentValue(doc->uuid, "file").asWString(), file.wstring());
    EXPECT_EQ(config->getDocumentValue(doc->uuid, "title").asString(), "Title");
    EXPECT_EQ(config->getDocumentValue(doc->uuid, "artist").asString(), "Artist");
    EXPECT_EQ(config->getDocumentValue(doc->uuid, "album").asString(), "Album");
    EXPECT_GE(config->getDocumentValue(doc->uuid, "timestamp").asDouble(), double(before));
    // The archive is built under a temporary name beside the target, and a successful save must
    // leave nothing under that name.
    EXPECT_FALSE(fs::exists(dir / "song.svd.tmp"));
}

TEST_F(DocumentWriterTest, FailedSaveKeepsTheOldFileAndTheDocumentModified) {
    writeFile(file, "previous contents");
    // "<path>.tmp" cannot be created while a folder of that name is in the way.
    fs::create_directories(dir / "song.svd.tmp");
    doc->version = 3;
    // A path from an earlier save, different from the target, shows whether the failed save
    // touched it.
    doc->path = dir / "earlier.svd";
    try {
        saveDocument(*doc, *config, file);
        // Reached only when nothing was thrown. The try block replaces EXPECT_THROW because the
        // message is compared as well as the type.
        FAIL() << "the save should fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot save zip file");
    }
    const std::vector<uint8_t> kept = readFile(file);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous contents");
    EXPECT_EQ(doc->path, dir / "earlier.svd");
    // The version stays at 3 against a saved 0, so the document still counts as having unsaved
    // changes.
    EXPECT_EQ(doc->savedVersion.load(), 0u);
    EXPECT_TRUE(config->getRecentDocuments().empty());

    // A folder that does not exist: the same error, nothing created.
    EXPECT_THROW(saveDocument(*doc, *config, dir / "missing/song.svd"), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(DocumentWriterTest, LibraryFailureDoesNotTurnTheSaveIntoAFailure) {
    // A folder of its own is needed, because makeConfig would overwrite the asset file that the
    // fixture's configuration was built on. It is declared before the configuration so that it
    // outlives it.
    TempDir other;
    // Without "maxDocLibrarySize" the recent-documents list cannot be updated.
    std::unique_ptr<Config> broken = makeConfig(other, "{}");
    LogCapture log;
    doc->version = 2;
    // The archive is already complete when the library is updated, so the result is still true,
    // path and version are recorded, and the trouble appears only in the log.
    EXPECT_TRUE(saveDocument(*doc, *broken, file));
    EXPECT_EQ(doc->savedVersion.load(), 2u);
    EXPECT_EQ(doc->path, file);
    EXPECT_TRUE(log.contains("Strumvane E: Cannot record the document in the library"));
    EXPECT_EQ(entryNames(file).size(), 3u);
}

TEST_F(DocumentWriterTest, TrackWithoutMp3BytesIsStoredAsWav) {
    auto track = PcmTrack::create();
    // Six values over two channels are three frames. The extremes at the end make a swapped byte
    // order or a lost sign visible.
    track->setSamples(2, 22050, std::vector<int16_t>{1, -1, 300, -300, 32767, -32768});
    doc->setPcmTrack(track);
    ASSERT_TRUE(saveDocument(*doc, *config, file));
    EXPECT_EQ(entryNames(file),
              (std::vector<std::string>{"doc.json", "tab.gp5", "backTrack.wav", "index.json"}));
    const nimbjson::json index = readEntryJson(file, "index.json");
    EXPECT_EQ(index.at("backTrack").asString(), "backTrack.wav");
    EXPECT_EQ(index.at("backTrack-type").asString(), "wav");
    const std::vector<uint8_t> wav = readEntry(file, "backTrack.wav");
    // A 44-byte header followed by six 16-bit samples, which take 12 bytes.
    ASSERT_EQ(wav.size(), 44u + 12u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // Offsets 4 to 7 hold the RIFF size, which is left out of the comparison.
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(wav[22], 2);                       // channels
    // WAV numbers are little-endian: 22050 is 0x5622, stored as 0x22 then 0x56. The upper two
    // bytes of the field are not looked at.
    EXPECT_EQ(wav[24] | (wav[25] << 8), 22050);  // rate
    EXPECT_EQ(wav[34], 16);                      // bits
    // 32767 is 0x7FFF and -32768 is 0x8000, low byte first.
    EXPECT_EQ(std::vector<uint8_t>(wav.end() - 4, wav.end()), (std::vector<uint8_t>{0xFF, 0x7F, 0x00, 0x80}));

    // A track without any audio is not stored at all (never as an empty entry).
    doc->setPcmTrack(PcmTrack::create());
    LogCapture log;
    // Saves over the archive from the first half, so the list below also shows that the old
    // backTrack.wav entry is gone.
    ASSERT_TRUE(saveDocument(*doc, *config, file));
    EXPECT_EQ(entryNames(file), (std::vector<std::string>{"doc.json", "tab.gp5", "index.json"}));
    EXPECT_TRUE(log.contains("Strumvane W: The backing track holds no audio"));
}

TEST_F(DocumentWriterTest, CoverNamedLikeAReservedEntryIsStoredUnderItsTypesName) {
    for (const char* reserved : {"doc.json", "index.json", "tab.gp5", "backTrack.mp3"}) {
        SCOPED_TRACE(reserved);
        // The name passed in clashes with an entry name of the writer, and backTrack.mp3 is
        // refused even though this document has no track. The type, not the given name, then
        // decides on cover.png.
        doc->setCoverImg(CoverImg::create(fixture("cover.png"), reserved, CoverImg::kPng));
        ASSERT_TRUE(saveDocument(*doc, *config, file));
        EXPECT_EQ(entryNames(file),
                  (std::vector<std::string>{"doc.json", "tab.gp5", "cover.png", "index.json"}));
        EXPECT_EQ(readEntryJson(file, "index.json").at("cover").asString(), "cover.png");
        // A cover stored as a second tab.gp5 could be found in place of the tablature, so the
        // tablature bytes are compared too.
        EXPECT_EQ(readEntry(file, "tab.gp5"), doc->tabFileData);
    }
}

TEST_F(DocumentWriterTest, DocumentWithoutTablatureIsNotSaved) {
    // Clearing the type is enough to make the save fail, although tabFileData still holds its
    // bytes.
    doc->tabFileType.clear();
    writeFile(file, "previous contents");
    EXPECT_THROW(saveDocument(*doc, *config, file), std::runtime_error);
    EXPECT_EQ(readFile(file).size(), std::string("previous contents").size());
    // The path was empty before the attempt and must stay so.
    EXPECT_EQ(doc->path, fs::path());
}

}  // namespace
}  // namespace marqo
