// Hand-assembled GP3, GP4 and GP5 files, byte by byte as the format lays them out, so that the
// test-side writer and the reader cannot share a mistake.

#include "GPTestWriter.h"
#include "foundation/base/Limits.h"
#include "foundation/base/Log.h"
#include "import/gpdoc/GPBinaryReader.h"
#include "import/gpdoc/GPExceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using gptest::Bytes;

void versionField(Bytes& b, const std::string& text) {
    b.byteSizeString(text, 30);
}

void emptyChannels(Bytes& b) {
    for (int i = 0; i < 64; ++i) {
        b.intv(25);  // program
        b.zeros(8);  // volume, balance, chorus, reverb, phaser, tremolo, two unused
    }
}

void sevenTunings(Bytes& b, std::vector<int> highestFirst) {
    highestFirst.resize(7, 0);
    for (int t : highestFirst) b.intv(t);
}

// Where the counts of a hand-assembled GP3 file sit, for the hostile-file tests.
struct Gp3File {
    std::vector<char> bytes;
    size_t noticeCount = 0;
    size_t measureCount = 0;
    size_t trackCount = 0;
    size_t stringCount = 0;
    size_t firstBeatCount = 0;
};

// GP3: |: 4/4 | ending 1, close "2" | ending 2 |, a 4-string bass and a 6-string guitar.
Gp3File gp3File() {
    Gp3File f;
    Bytes b;
    versionField(b, "FICHIER GUITAR PRO v3.00");
    b.intv(3);  // title: int-byte-size string "Hi"
    b.byte(2);
    b.raw("Hi");
    for (int i = 0; i < 7; ++i) {  // subtitle, artist, album, words, copyright, tabber, instructions
        b.intv(1);
        b.byte(0);
    }
    f.noticeCount = b.data.size();
    b.intv(0);   // notices
    b.byte(1);   // triplet feel
    b.intv(90);  // tempo
    b.intv(-1);  // key
    emptyChannels(b);
    f.measureCount = b.data.size();
    b.intv(3);
    f.trackCount = b.data.size();
    b.intv(2);
    b.byte(0x07);  // 4/4, repeat open
    b.byte(4);
    b.byte(4);
    b.byte(0x18);  // repeat close, alternate ending
    b.byte(2);     // two repeats: three plays
    b.byte(1);     // ending 1
    b.byte(0x10);
    b.byte(2);  // ending 2

    b.byte(0);  // track flags
    b.byteSizeString("Bass", 40);
    f.stringCount = b.data.size();
    b.intv(4);
    sevenTunings(b, {43, 38, 33, 28, 99, 99, 99});  // the three unused ones are dropped
    b.intv(1);
    b.intv(2);
    b.intv(3);     // port, channel, effect channel
    b.intv(20);    // frets
    b.intv(0);     // capo
    b.intv(0xff);  // colour

    b.byte(0);
    b.byteSizeString("Guitar", 40);
    b.intv(6);
    sevenTunings(b, {64, 59, 55, 50, 45, 40});
    b.intv(1);
    b.intv(3);
    b.intv(4);
    b.intv(24);
    b.intv(2);
    b.intv(0);

    for (int m = 0; m < 3; ++m) {
        // Bass: one quarter with notes on bit 6 (top string) and bit 3 (lowest of four).
        if (m == 0) f.firstBeatCount = b.data.size();
        b.intv(1);
        b.byte(0x00);  // beat flags
        b.byte(0);     // quarter
        b.byte(0x48);
        for (int fret : {5, 3}) {
            b.byte(0x20);  // note type and fret follow
            b.byte(1);
            b.byte(fret);
        }
        // Guitar: one half-note rest, then an eighth with notes on bit 6 and bit 1.
        b.intv(2);
        b.byte(0x40);
        b.byte(2);  // status: rest
        b.byte(-1);
        b.byte(0x00);
        b.byte(0x00);
        b.byte(1);
        b.byte(0x42);
        for (int fret : {12, 0}) {
            b.byte(0x20);
            b.byte(fret == 12 ? 2 : 3);  // tied, dead
            b.byte(fret);
        }
    }
    f.bytes = std::move(b.data);
    return f;
}

TEST(GPBinaryFixture, Gp3HandAssembled) {
    const Gp3File f = gp3File();
    gpdoc::GPBinaryReader reader(f.bytes);
    const auto doc = reader.read();
    EXPECT_EQ(doc->version, 300);
    EXPECT_TRUE(doc->title == u8"Hi");
    EXPECT_EQ(doc->tripletFeel, true);
    EXPECT_EQ(doc->tempo, 90);
    EXPECT_EQ(doc->key, -1);
    EXPECT_FALSE(doc->octave.has_value());
    EXPECT_EQ(doc->midiChannels[2][7].instrument, 25);

    ASSERT_EQ(doc->measureHeaders.size(), 3u);
    const auto& h = doc->measureHeaders;
    EXPECT_EQ(h[0].numerator, 4);
    EXPECT_EQ(h[0].denominator, 4);
    EXPECT_TRUE(h[0].repeatOpen);
    EXPECT_TRUE(h[1].repeatClose);
    EXPECT_EQ(h[1].repeatCount, 3);  // GP3 stores repeats: 2 + 1 plays
    EXPECT_EQ(h[1].alternateEndings, (std::set<uint8_t>{1}));
    EXPECT_EQ(h[2].alternateEndings, (std::set<uint8_t>{2}));
    EXPECT_FALSE(h[2].numerator.has_value());

    ASSERT_EQ(doc->tracks.size(), 2u);
    const auto& bass = doc->tracks[0].staves.at(0);
    EXPECT_EQ(bass.tuning, (std::vector<int32_t>{28, 33, 38, 43}));
    EXPECT_EQ(bass.stringCount, 4);
    EXPECT_EQ(bass.fretCount, 20);
    EXPECT_EQ(doc->tracks[0].port, 1);
    EXPECT_EQ(doc->tracks[0].channel, 2);
    EXPECT_EQ(doc->tracks[0].effectChannel, 3);
    EXPECT_EQ(doc->tracks[0].color, 0xff);
    const auto& guitar = doc->tracks[1].staves.at(0);
    EXPECT_EQ(guitar.tuning, (std::vector<int32_t>{40, 45, 50, 55, 59, 64}));
    EXPECT_EQ(guitar.capo, 2);

    ASSERT_EQ(bass.measures.size(), 3u);
    ASSERT_EQ(bass.measures[0].size(), 1u);
    const auto& bassBeat = bass.measures[0][0].at(0);
    EXPECT_EQ(bassBeat.status, 1);  // no status byte: normal
    ASSERT_EQ(bassBeat.notes.size(), 2u);
    EXPECT_EQ(bassBeat.notes[0].string, 3);  // bit 6: the highest of four strings
    EXPECT_EQ(bassBeat.notes[0].fret, 5);
    EXPECT_EQ(bassBeat.notes[1].string, 0);  // bit 3: the lowest of four
    EXPECT_EQ(bassBeat.notes[1].fret, 3);

    const auto& voice = guitar.measures[2][0];
    ASSERT_EQ(voice.size(), 2u);
    EXPECT_EQ(voice[0].status, 2);
    EXPECT_EQ(voice[0].duration, -1);
    EXPECT_TRUE(voice[0].notes.empty());
    ASSERT_EQ(voice[1].notes.size(), 2u);
    EXPECT_EQ(voice[1].notes[0].string, 5);  // bit 6 on six strings
    EXPECT_TRUE(voice[1].notes[0].tied);
    EXPECT_EQ(voice[1].notes[1].string, 0);  // bit 1 on six strings
    EXPECT_TRUE(voice[1].notes[1].dead);
}

TEST(GPBinaryFixture, NoteOnAStringTheTrackLacksIsReadAndLeftOut) {
    // The bass (four strings) gets a third note on bit 0, the seventh string from the top.
    Gp3File f = gp3File();
    const size_t flagsAt = f.firstBeatCount + 4 + 2;
    ASSERT_EQ(f.bytes[flagsAt], 0x48);
    f.bytes[flagsAt] = 0x49;
    const char extra[] = {0x20, 1, 9};
    f.bytes.insert(f.bytes.begin() + static_cast<std::ptrdiff_t>(flagsAt + 1 + 6), std::begin(extra),
                   std::end(extra));

    std::vector<std::string> lines;
    marqo::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    gpdoc::GPBinaryReader reader(f.bytes);
    const auto doc = reader.read();
    marqo::setLogSink({});

    const auto& beat = doc->tracks[0].staves[0].measures[0][0].at(0);
    ASSERT_EQ(beat.notes.size(), 2u);
    EXPECT_EQ(beat.notes[0].string, 3);
    EXPECT_EQ(beat.notes[1].string, 0);
    // The stream stays in step: the guitar's notes follow as before.
    EXPECT_EQ(doc->tracks[1].staves[0].measures[0][0].at(1).notes.size(), 2u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "Strumvane W: Guitar Pro reader: dropped 1 notes on strings their track does not have");
}

TEST(GPBinaryFixture, Gp3EndingNumbersServeThePassesSinceThePreviousEnding) {
    // Endings stored as 1, 3, then 2 after one repeat open: {1}, {2, 3}, and 2 is not above 3, so it
    // starts again from pass 1: {1, 2}. A repeat open resets the count: 2 then gives {1, 2}.
    gpdoc::GPDocument song;
    song.measureHeaders.resize(5);
    auto& t = song.tracks.emplace_back();
    t.staves.emplace_back().tuning = {40, 45, 50, 55, 59, 64};
    t.staves[0].measures.resize(5, gpdoc::Measure(1));
    std::vector<char> bytes = gptest::writeSong(song, 300);

    // Patch the five header flag bytes in place: the headers follow the two counts.
    Bytes headers;
    headers.byte(0x10);
    headers.byte(1);
    headers.byte(0x10);
    headers.byte(3);
    headers.byte(0x10);
    headers.byte(2);
    headers.byte(0x14);  // repeat open and ending 2
    headers.byte(2);
    headers.byte(0x00);
    const size_t at = bytes.size() - (98 /* track */ + 5 * 4 /* beat counts */ + 5 /* flags */);
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + 5));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), headers.data.begin(), headers.data.end());

    gpdoc::GPBinaryReader reader(bytes);
    const auto doc = reader.read();
    const std::vector<std::set<uint8_t>> want = {{1}, {2, 3}, {1, 2}, {1, 2}, {}};
    ASSERT_EQ(doc->measureHeaders.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(doc->measureHeaders[k].alternateEndings, want[k]) << k;
}

// GP5: one track, one measure holding one beat with a mix table change. Assembled for 5.00 or 5.10.
std::vector<char> gp5File(int version) {
    const bool v51 = version == 510;
    Bytes b;
    versionField(b, v51 ? "FICHIER GUITAR PRO v5.10" : "FICHIER GUITAR PRO v5.00");
    for (int i = 0; i < 9; ++i) {  // title .. instructions, with music
        b.intv(1);
        b.byte(0);
    }
    b.intv(0);  // notices
    b.intv(0);  // lyrics: track number, then five lines
    for (int i = 0; i < 5; ++i) {
        b.intv(1);
        b.intv(0);
    }
    if (v51) {
        b.intv(100);  // master volume
        b.intv(0);    // master reverb
        b.zeros(11);  // equaliser
    }
    b.zeros(7 * 4);  // page size, margins, score size
    b.shortv(0);
    for (int i = 0; i < 10; ++i) {
        b.intv(1);
        b.byte(0);
    }
    b.intv(1);  // tempo name
    b.byte(0);
    b.intv(120);         // tempo
    if (v51) b.byte(0);  // hide tempo
    b.byte(0);           // key
    b.intv(0);           // octave
    emptyChannels(b);
    for (int i = 0; i < 19; ++i) b.shortv(-1);  // directions
    b.intv(0);                                  // master reverb
    b.intv(1);                                  // measures
    b.intv(1);                                  // tracks
    b.byte(0x03);                               // 4/4
    b.byte(4);
    b.byte(4);
    b.zeros(4);  // beams
    b.byte(0);   // no endings
    b.byte(0);   // triplet feel

    b.byte(0);  // padding before the track
    b.byte(0);
    b.byteSizeString("Gtr", 40);
    b.intv(6);
    sevenTunings(b, {64, 59, 55, 50, 45, 40});
    b.intv(1);
    b.intv(1);
    b.intv(2);
    b.intv(24);
    b.intv(0);
    b.intv(0);
    b.shortv(0);  // settings
    b.zeros(3);   // accentuation, bank, humanize
    b.zeros(24);
    b.intv(24);  // sound-engine instrument
    b.zeros(4);
    b.intv(7);  // sound bank
    if (v51) {
        b.intv(9);  // effect number
        b.zeros(4);
        b.intv(1);
        b.byte(0);
        b.intv(1);
        b.byte(0);
    } else {
        b.shortv(9);
        b.zeros(1);
    }
    b.zeros(v51 ? 1 : 2);  // between the tracks and the music

    b.intv(1);     // voice 1: one beat
    b.byte(0x10);  // mix table change
    b.byte(0);
    b.byte(30);  // instrument
    b.intv(31);
    b.intv(32);
    b.intv(33);
    if (v51) {
        b.intv(34);
    } else {
        b.shortv(34);
        b.zeros(1);
        b.zeros(1);  // 5.00 only
    }
    b.byte(10);  // volume
    for (int i = 0; i < 5; ++i) b.byte(-1);
    b.intv(1);
    b.byte(0);
    b.intv(100);         // tempo
    b.byte(1);           // volume transition
    b.byte(2);           // tempo transition
    if (v51) b.byte(1);  // hide tempo
    b.byte(0);           // all tracks
    b.byte(3);           // wah
    if (v51) {
        b.intv(1);
        b.byte(0);
        b.intv(1);
        b.byte(0);
    }
    b.byte(0);    // no strings
    b.shortv(0);  // display flags
    b.intv(0);    // voice 2: no beats
    b.byte(0);    // line break
    return std::move(b.data);
}

TEST(GPBinaryFixture, Gp500And510DifferOnlyInTheirStoredBytes) {
    const auto old = gp5File(500);
    const auto newer = gp5File(510);
    for (const auto* bytes : {&old, &newer}) {
        gpdoc::GPBinaryReader reader(*bytes);
        const auto doc = reader.read();
        const bool v51 = bytes == &newer;
        EXPECT_EQ(doc->version, v51 ? 510 : 500);
        EXPECT_EQ(doc->masterEffect.has_value(), v51);
        EXPECT_EQ(doc->hideTempo.has_value(), v51);
        ASSERT_EQ(doc->tracks.size(), 1u);
        const auto& t = doc->tracks[0];
        EXPECT_TRUE(t.name == u8"Gtr");
        EXPECT_EQ(t.rseInstrument, 24);
        EXPECT_EQ(t.rseSoundBank, 7);
        EXPECT_EQ(t.rseEffectNumber, 9);
        EXPECT_EQ(t.rseEffectName.has_value(), v51);
        const auto& measure = t.staves[0].measures.at(0);
        ASSERT_EQ(measure.size(), 2u);
        ASSERT_EQ(measure[0].size(), 1u);
        EXPECT_TRUE(measure[1].empty());
        const auto& mix = measure[0][0].mixTableChange;
        ASSERT_TRUE(mix.has_value());
        EXPECT_EQ(mix->instrument, 30);
        EXPECT_EQ(mix->rseInstrument, 31);
        EXPECT_EQ(mix->rseUnknown, 32);
        EXPECT_EQ(mix->rseSoundBank, 33);
        EXPECT_EQ(mix->rseEffectNumber, 34);
        EXPECT_EQ(mix->volume, 10);
        EXPECT_EQ(mix->volumeTransition, 1);
        EXPECT_EQ(mix->balance, -1);
        EXPECT_EQ(mix->tempo, 100);
        EXPECT_EQ(mix->tempoTransition, 2);
        EXPECT_EQ(mix->hideTempo, v51 ? std::optional<bool>(true) : std::nullopt);
        EXPECT_EQ(mix->wah, 3);
        EXPECT_EQ(mix->allTracks, 0);
    }
}

// GP4: one track, one measure, one beat with a tremolo bar and one note with a bend, a grace
// note, a slide and a harmonic.
std::vector<char> gp4File() {
    Bytes b;
    versionField(b, "FICHIER GUITAR PRO v4.06");
    for (int i = 0; i < 8; ++i) {
        b.intv(1);
        b.byte(0);
    }
    b.intv(0);  // notices
    b.byte(0);  // triplet feel
    b.intv(1);  // lyrics of track 1
    b.intv(2);
    b.intSizeString("la la");
    for (int i = 0; i < 4; ++i) {
        b.intv(1);
        b.intv(0);
    }
    b.intv(100);  // tempo
    b.intv(0);    // key
    b.byte(-1);   // octave
    emptyChannels(b);
    b.intv(1);
    b.intv(1);
    b.byte(0);  // header without changes
    b.byte(0);
    b.byteSizeString("Gtr", 40);
    b.intv(6);
    sevenTunings(b, {64, 59, 55, 50, 45, 40});
    b.zeros(3 * 4);
    b.intv(24);
    b.intv(0);
    b.intv(0);

    b.intv(1);
    b.byte(0x08);  // beat effects
    b.byte(0);
    b.byte(0x00);  // E1
    b.byte(0x04);  // E2: tremolo bar
    b.byte(6);     // bend type
    b.intv(-100);
    b.intv(2);
    b.intv(0);
    b.intv(0);
    b.byte(0);
    b.intv(12);
    b.intv(-100);
    b.byte(1);
    b.byte(0x20);  // string flags: bit 5, the second-highest string

    b.byte(0x28);  // note: type and fret, effects
    b.byte(1);
    b.byte(7);
    b.byte(0x11);  // N1: bend, grace
    b.byte(0x18);  // N2: slide, harmonic
    b.byte(1);     // bend type
    b.intv(50);
    b.intv(1);
    b.intv(6);
    b.intv(50);
    b.byte(0);
    b.byte(5);     // grace fret
    b.byte(6);     // velocity
    b.byte(1);     // duration
    b.byte(-1);    // transition (signed)
    b.byte(0x02);  // legato slide
    b.byte(15);    // harmonic type as GP4 stores it
    return std::move(b.data);
}

TEST(GPBinaryFixture, Gp4NoteEffectsHandAssembled) {
    const auto bytes = gp4File();
    gpdoc::GPBinaryReader reader(bytes);
    const auto doc = reader.read();
    EXPECT_EQ(doc->version, 406);
    EXPECT_EQ(doc->octave, -1);
    ASSERT_TRUE(doc->tracks.at(0).lyrics.has_value());
    const auto& lyrics = *doc->tracks[0].lyrics;
    EXPECT_EQ(lyrics.trackNumber, 1);
    ASSERT_EQ(lyrics.lines.size(), 5u);
    EXPECT_EQ(lyrics.lines[0].startMeasure, 1);
    EXPECT_TRUE(lyrics.lines[0].text == u8"la la");
    EXPECT_EQ(lyrics.lines[1].startMeasure, 0);

    const auto& beat = doc->tracks[0].staves[0].measures.at(0).at(0).at(0);
    ASSERT_TRUE(beat.tremoloBar.has_value());
    EXPECT_EQ(beat.tremoloBar->type, 6);
    EXPECT_EQ(beat.tremoloBar->value, -100);
    ASSERT_EQ(beat.tremoloBar->points.size(), 2u);
    EXPECT_EQ(beat.tremoloBar->points[1].position, 12.0f);
    EXPECT_EQ(beat.tremoloBar->points[1].value, -100.0f);
    EXPECT_TRUE(beat.tremoloBar->points[1].vibrato);

    ASSERT_EQ(beat.notes.size(), 1u);
    const auto& note = beat.notes[0];
    EXPECT_EQ(note.string, 4);
    EXPECT_EQ(note.fret, 7);
    ASSERT_TRUE(note.bend.has_value());
    EXPECT_EQ(note.bend->value, 50);
    ASSERT_EQ(note.bend->points.size(), 1u);
    EXPECT_EQ(note.bend->points[0].position, 6.0f);
    ASSERT_TRUE(note.grace.has_value());
    EXPECT_EQ(note.grace->fret, 5);
    EXPECT_EQ(note.grace->velocity, 6);
    EXPECT_EQ(note.grace->duration, 1);
    EXPECT_EQ(note.grace->transition, -1);
    EXPECT_FALSE(note.grace->flags.has_value());
    EXPECT_TRUE(note.legatoSlide);
    EXPECT_FALSE(note.shiftSlide);
    ASSERT_TRUE(note.harmonic.has_value());
    EXPECT_EQ(note.harmonic->type, 15);
    EXPECT_FALSE(note.harmonic->pitch.has_value());
}

// ---- Hostile files ----------------------------------------------------------------------------

std::vector<char> patchedInt(std::vector<char> bytes, size_t at, int64_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

TEST(GPBinaryHostile, ImpossibleCountsThrowCorruptFile) {
    const Gp3File f = gp3File();
    struct Case {
        const char* name;
        size_t at;
        int64_t value;
    };
    const Case cases[] = {
        {"huge notice count", f.noticeCount, 0x7fffffff},
        {"negative measure count", f.measureCount, -1},
        {"huge measure count", f.measureCount, 1000000},
        {"measure count beyond the bytes", f.measureCount, 5000},
        {"negative track count", f.trackCount, -1},
        {"huge track count", f.trackCount, 0x7fffffff},
        {"zero strings", f.stringCount, 0},
        {"eight strings", f.stringCount, 8},
        {"negative strings", f.stringCount, -6},
        {"negative beat count", f.firstBeatCount, -1},
        {"huge beat count", f.firstBeatCount, 0x10000000},
        {"beat count beyond the bytes", f.firstBeatCount, 1000},
    };
    for (const Case& c : cases) {
        const auto bytes = patchedInt(f.bytes, c.at, c.value);
        gpdoc::GPBinaryReader reader(bytes);
        EXPECT_THROW(reader.read(), gpdoc::CorruptFile) << c.name;
    }
}

TEST(GPBinaryHostile, NegativeNoticeCountMeansNoNotices) {
    // Zero or less means no notices: the triplet-feel byte follows at once. Shift the stream by
    // dropping nothing: a count of -1 in place of 0 reads the same song.
    const Gp3File f = gp3File();
    const auto bytes = patchedInt(f.bytes, f.noticeCount, -1);
    gpdoc::GPBinaryReader reader(bytes);
    EXPECT_TRUE(reader.read()->notices.empty());
}

TEST(GPBinaryHostile, UnknownVersionTextsAreRejected) {
    const char* texts[] = {
        "FICHIER GUITAR PRO v5.30",  "FICHIER GUITAR PRO v1.01", "FICHIER GUITAR PRO v5.1",
        "FICHIER GUITAR PRO v5.100", "fichier guitar pro v5.00", "",
        "CLIPBOARD GUITAR PRO 3.0",
    };
    for (const char* text : texts) {
        Bytes b;
        versionField(b, text);
        b.zeros(2000);
        gpdoc::GPBinaryReader reader(b.data);
        try {
            reader.read();
            ADD_FAILURE() << text;
        } catch (const gpdoc::UnsupportedFileVersion& e) {
            EXPECT_TRUE(e.versionText == std::u8string(text, text + std::strlen(text))) << text;
        }
    }
    EXPECT_EQ(gpdoc::GPBinaryReader::readVersion(u8"FICHIER GUITAR PRO v4.06"), 406);
    EXPECT_EQ(gpdoc::GPBinaryReader::readVersion(u8"FICHIER GUITAR PRO v5.20"), 520);
}

TEST(GPBinaryHostile, VersionLengthByteAboveItsFieldIsUnsupported) {
    // A length byte of 40 makes the field 40 bytes long; the text is then no known version.
    Bytes b;
    b.byte(40);
    b.raw("FICHIER GUITAR PRO v5.10FICHIER GUITAR");
    b.zeros(100);
    gpdoc::GPBinaryReader reader(b.data);
    EXPECT_THROW(reader.read(), gpdoc::UnsupportedFileVersion);
}

TEST(GPBinaryHostile, NegativeLyricsLengthAndBendCountThrow) {
    auto bytes = gp4File();
    // The first lyric line's length sits after the version, eight strings, notices, triplet feel,
    // the track number and the line's measure.
    const size_t lyricLength = 31 + 8 * 5 + 4 + 1 + 4 + 4;
    ASSERT_EQ(bytes[lyricLength], 5);
    {
        const auto bad = patchedInt(bytes, lyricLength, -1);
        gpdoc::GPBinaryReader reader(bad);
        EXPECT_THROW(reader.read(), gpdoc::CorruptFile);
    }
    // The tremolo bar's point count follows its type byte 6 and its value -100.
    const char curve[] = {6, '\x9c', '\xff', '\xff', '\xff'};
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(curve), std::end(curve));
    ASSERT_NE(found, bytes.end());
    const size_t points = static_cast<size_t>(found - bytes.begin()) + 5;
    ASSERT_EQ(bytes[points], 2);
    for (int64_t count : {-1LL, 1000LL, 0x7fffffffLL}) {
        const auto bad = patchedInt(bytes, points, count);
        gpdoc::GPBinaryReader reader(bad);
        EXPECT_THROW(reader.read(), gpdoc::CorruptFile) << count;
    }
}

TEST(GPBinaryHostile, EveryCutOfTheFixturesThrows) {
    const std::vector<std::vector<char>> files = {gp3File().bytes, gp4File(), gp5File(500), gp5File(510)};
    for (const auto& bytes : files) {
        for (size_t length = 0; length < bytes.size(); ++length) {
            const std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
            gpdoc::GPBinaryReader reader(cut);
            const bool lastLineBreak = bytes[0] == 24 && bytes[21] == '5' && length + 1 == bytes.size();
            if (lastLineBreak) {
                // Writers leave out the song's last line-break byte; its absence is no error.
                EXPECT_NO_THROW(reader.read());
            } else {
                EXPECT_THROW(reader.read(), gpdoc::CorruptFile) << "cut at " << length;
            }
        }
    }
}

TEST(GPBinaryHostile, MissingFileThrowsFileNotFound) {
    EXPECT_THROW(gpdoc::GPBinaryReader(std::filesystem::path("/nonexistent/song.gp5")), gpdoc::FileNotFound);
}

TEST(GPBinaryHostile, SongBuildingMoreThanTheLimitThrows) {
    // Ten bytes make a beat with seven notes, which takes a few KiB in memory: a file of 1.5 MB
    // asks for several hundred MiB of beats and notes and is refused on the way.
    Bytes b;
    versionField(b, "FICHIER GUITAR PRO v3.00");
    for (int i = 0; i < 8; ++i) {  // title .. instructions: empty int-byte-size strings
        b.intv(1);
        b.byte(0);
    }
    b.intv(0);    // notices
    b.byte(0);    // triplet feel
    b.intv(120);  // tempo
    b.intv(0);    // key
    emptyChannels(b);
    const int measures = 120;
    b.intv(measures);
    b.intv(1);  // tracks
    for (int m = 0; m < measures; ++m) b.byte(0);
    b.byte(0);
    b.byteSizeString("Guitar", 40);
    b.intv(7);
    sevenTunings(b, {64, 59, 55, 50, 45, 40, 35});
    for (int v : {1, 1, 2, 24, 0, 0}) b.intv(v);  // port, channel, effect channel, frets, capo, colour
    for (int m = 0; m < measures; ++m) {
        b.intv(marqo::limits::kGpMaxBeatsPerVoice);
        for (int beat = 0; beat < marqo::limits::kGpMaxBeatsPerVoice; ++beat) {
            b.byte(0);     // beat flags
            b.byte(0);     // quarter
            b.byte(0x7f);  // seven strings
            b.zeros(7);    // seven notes without flags
        }
    }
    gpdoc::GPBinaryReader reader(b.data);
    try {
        reader.read();
        ADD_FAILURE() << "read a song above the limit";
    } catch (const gpdoc::CorruptFile& e) {
        EXPECT_NE(std::string(e.what()).find("size limit"), std::string::npos) << e.what();
    }
}

TEST(GPBinaryHostile, EmptyDataThrows) {
    const std::vector<char> empty;
    gpdoc::GPBinaryReader reader(empty);
    EXPECT_THROW(reader.read(), gpdoc::CorruptFile);
}

}  // namespace
