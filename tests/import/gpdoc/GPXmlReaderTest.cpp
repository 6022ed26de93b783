/*
 * Runs XML scores through GPXmlReader and checks the song it builds, from number parsing up to
 * whole documents. Most tests use score, which lays out the master track, tracks and master bars
 * in working order and appends further sections as given; readScore turns the text into a
 * document. The reader resolves a chain of ids from master bar to bar, voice, beat, note and
 * rhythm, and the tests separate what it tolerates (unknown tracks, -1 entries, surplus bars) from
 * what makes the read throw. The last tests cover reusing one reader and input that grows or nests
 * beyond its limits.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/base/Log.h"
#include "import/gpdoc/GPExceptions.h"
#include "import/gpdoc/GPXmlReader.h"
#include "import/gpdoc/GPXmlReaderValues.h"

using gpdoc::GPDocument;

namespace {

// GoogleTest here cannot print std::u8string: compare texts as std::string.
std::string str(const std::u8string& text) {
    // Copies the UTF-8 code units one by one into char; nothing is re-encoded.
    return {text.begin(), text.end()};
}

std::shared_ptr<GPDocument> readScore(const std::string& xml) {
    // The buffer lives only for this call, while callers go on using the returned document, so the
    // document cannot depend on these bytes.
    const std::vector<char> bytes(xml.begin(), xml.end());
    return gpdoc::GPXmlReader(bytes).read();
}

// A score of `tracks` one-staff tracks (ids 0..n-1) and the given master bars, bars, voices,
// beats, notes and rhythms sections.
std::string score(int tracks, const std::string& masterBars, const std::string& rest = "",
                  const std::string& masterTrackExtra = "") {
    // Two tracks give the id list "0 1 " and the names "T0" and "T1". No staves are written, yet
    // each such track ends up with one.
    std::string trackIds, trackElements;
    for (int t = 0; t < tracks; ++t) {
        trackIds += std::to_string(t) + " ";
        trackElements += "<Track id=\"" + std::to_string(t) + "\"><Name><![CDATA[T" + std::to_string(t) +
                         "]]></Name></Track>";
    }
    // The order is deliberate: tracks must be known before master bars hand out their bars.
    // masterTrackExtra lands inside "MasterTrack", where tempo automations belong, and rest
    // follows the master bars.
    return "<?xml version=\"1.0\"?><GPIF><MasterTrack><Tracks>" + trackIds + "</Tracks>" + masterTrackExtra +
           "</MasterTrack><Tracks>" + trackElements + "</Tracks><MasterBars>" + masterBars + "</MasterBars>" +
           rest + "</GPIF>";
}

// Voice 0 plays the beat once and voice 3 twice, so the number of beats in a measure tells which
// voice was read. There is no "Bars" section; callers add one that suits their case.
const std::string kOneBeat =
    "<Voices><Voice id=\"0\"><Beats>0</Beats></Voice><Voice id=\"3\"><Beats>0 0</Beats></Voice></Voices>"
    "<Beats><Beat id=\"0\"><Rhythm ref=\"0\"/></Beat></Beats>"
    "<Rhythms><Rhythm id=\"0\"><NoteValue>Quarter</NoteValue></Rhythm></Rhythms>";

}  // namespace

TEST(GPXmlReaderValues, ReadNumbersAsStreamExtractionDoes) {
    using namespace gpdoc::xmlvalues;
    // toInt skips leading blanks, reads as far as the text fits an integer and ignores the rest.
    // Without a leading number it gives 0, and out-of-range values are clamped to the nearest
    // limit.
    EXPECT_EQ(toInt("7.0"), 7);
    EXPECT_EQ(toInt("  120 2"), 120);
    EXPECT_EQ(toInt("-5x"), -5);
    EXPECT_EQ(toInt("x5"), 0);
    EXPECT_EQ(toInt(""), 0);
    EXPECT_EQ(toInt("99999999999"), INT32_MAX);
    EXPECT_EQ(toInt("-99999999999"), INT32_MIN);
    EXPECT_EQ(toIntList("0 5 1"), (std::vector<int32_t>{0, 5, 1}));
    EXPECT_EQ(toIntList(" -1\n3\t-1 "), (std::vector<int32_t>{-1, 3, -1}));
    // A list ends at the first entry that fails: from "2x" the 2 is still taken, then the x stops
    // the reading and 3 is lost.
    EXPECT_EQ(toIntList("1 2x 3"), (std::vector<int32_t>{1, 2}));
    // An oversized entry ends the list and is dropped, unlike in toInt, which clamps it.
    EXPECT_EQ(toIntList("1 99999999999 3"), (std::vector<int32_t>{1}));
    EXPECT_TRUE(toIntList("").empty());
    EXPECT_DOUBLE_EQ(toDouble("12"), 12.0);
    EXPECT_DOUBLE_EQ(toDouble(" -1.5e1"), -15.0);
    // Doubles that are not finite numbers become 0, so neither NaN nor infinity reaches the song.
    EXPECT_DOUBLE_EQ(toDouble("nan"), 0.0);
    EXPECT_DOUBLE_EQ(toDouble("1e999"), 0.0);
    EXPECT_DOUBLE_EQ(toDouble("abc"), 0.0);
}

TEST(GPXmlReader, VersionAndEncodingDescription) {
    auto doc = readScore(
        "<GPIF><GPVersion>7</GPVersion><Encoding><EncodingDescription>GP7</EncodingDescription>"
        "</Encoding></GPIF>");
    // Version 7 is stored as 700. The description, when there is one, becomes the version text.
    EXPECT_EQ(doc->version, 700);
    EXPECT_EQ(str(doc->versionText), "GP7");
    doc = readScore("<GPIF><GPVersion>5</GPVersion></GPIF>");
    // Version 5 is not taken over as a number and leaves 0; the raw text is still kept, since no
    // description replaces it.
    EXPECT_EQ(doc->version, 0);
    EXPECT_EQ(str(doc->versionText), "5");
}

TEST(GPXmlReader, TextWithoutAScoreGivesTheDefaultSong) {
    // The score must be the root element, complete and not nested in another. Anything else yields
    // an empty song, not an exception.
    for (const std::string text : {"", "not xml at all", "<Other><GPIF/></Other>", "<GPIF"}) {
        auto doc = readScore(text);
        EXPECT_TRUE(doc->tracks.empty());
        EXPECT_TRUE(doc->measureHeaders.empty());
    }
}

TEST(GPXmlReader, SongInformationAndNotices) {
    auto doc = readScore(
        "<GPIF><Score><Title><![CDATA[Song]]></Title><Artist>plain text is not read</Artist>"
        "<Album><![CDATA[]]><![CDATA[Split]]></Album><Notices><![CDATA[]]></Notices>"
        "<Notices><![CDATA[one]]></Notices><Title><![CDATA[Later]]></Title></Score></GPIF>");
    // A repeated element overwrites the earlier one, so the last title wins.
    EXPECT_EQ(str(doc->title), "Later");
    // Only CDATA content counts as text here; plain characters are ignored.
    EXPECT_EQ(str(doc->artist), "");
    // The first CDATA block of the album is empty, and the reader goes on to the second.
    EXPECT_EQ(str(doc->album), "Split");
    // The empty notice adds no entry, so one remains out of two.
    ASSERT_EQ(doc->notices.size(), 1u);
    EXPECT_EQ(str(doc->notices[0]), "one");
}

TEST(GPXmlReader, TrackListSkipsUnknownIdsAndSecondSectionReplacesFirst) {
    auto doc = readScore(
        "<GPIF><MasterTrack><Tracks>0 5 1</Tracks></MasterTrack>"
        "<Tracks><Track id=\"0\"><Name><![CDATA[A]]></Name></Track><Track id=\"1\"><Name><![CDATA[B]]></Name>"
        "<ShortName><![CDATA[]]></ShortName></Track></Tracks></GPIF>");
    // Id 5 has no "Track" element and is skipped, leaving tracks 0 and 1 in list order.
    ASSERT_EQ(doc->tracks.size(), 2u);
    EXPECT_EQ(str(doc->tracks[0].name), "A");
    EXPECT_EQ(str(doc->tracks[1].name), "B");
    EXPECT_FALSE(doc->tracks[0].shortName.has_value());
    // An empty short name is still a given one: the optional is set, whereas a track without the
    // element leaves it unset.
    EXPECT_TRUE(doc->tracks[1].shortName.has_value());

    doc = readScore(
        "<GPIF><Tracks><Track id=\"0\"/><Track id=\"1\"/></Tracks><Tracks><Track id=\"1\"/></Tracks>"
        "<MasterTrack><Tracks>0 1</Tracks></MasterTrack></GPIF>");
    // The second "Tracks" section discards the first, so id 0 is unknown by the time the list is
    // resolved. This also shows that the list may come after the tracks.
    EXPECT_EQ(doc->tracks.size(), 1u);
}

TEST(GPXmlReader, StavesAndTheirProperties) {
    auto doc = readScore(
        "<GPIF><MasterTrack><Tracks>0</Tracks></MasterTrack><Tracks><Track id=\"0\">"
        "<Staves><Staff><Properties><Property name=\"CapoFret\"><Fret>2</Fret></Property>"
        "<Property name=\"Tuning\"><Pitches>40 45 50 55 59 64</Pitches></Property>"
        "<Property name=\"FretCount\"><Number>24</Number></Property><Property><Fret>9</Fret></Property>"
        "<Name><![CDATA[Std]]></Name></Properties></Staff><Staff/></Staves>"
        "<Lyrics dispatched=\"true\"><Line><Text><![CDATA[la "
        "la]]></Text><Offset>3</Offset></Line><Line/></Lyrics>"
        "</Track></Tracks></GPIF>");
    ASSERT_EQ(doc->tracks.size(), 1u);
    const auto& track = doc->tracks[0];
    // The empty "Staff" element still makes a staff of its own.
    ASSERT_EQ(track.staves.size(), 2u);
    // The last property has no name and is ignored, so its fret 9 does not overwrite the capo. For
    // notes, a property without a name fails the read.
    EXPECT_EQ(track.staves[0].capo, 2);
    EXPECT_EQ(track.staves[0].tuning, (std::vector<int32_t>{40, 45, 50, 55, 59, 64}));
    EXPECT_EQ(track.staves[0].fretCount, 24);
    // A property that is not in the file leaves its optional field unset, so callers can tell it
    // from a zero.
    EXPECT_FALSE(track.staves[0].stringCount.has_value());
    EXPECT_EQ(str(track.staves[0].name.value_or(u8"")), "Std");
    ASSERT_TRUE(track.lyrics.has_value());
    EXPECT_TRUE(track.lyrics->dispatched);
    // An empty "Line" keeps its place in the list, so the lines after it would not move up.
    ASSERT_EQ(track.lyrics->lines.size(), 2u);
    EXPECT_EQ(str(track.lyrics->lines[0].text), "la la");
    EXPECT_EQ(track.lyrics->lines[0].startMeasure, 3);
}

TEST(GPXmlReader, MasterBarFields) {
    auto doc =
        readScore(score(1,
                        "<MasterBar><Time>12/8</Time><Repeat start=\"true\" end=\"false\" count=\"3\"/>"
                        "<AlternateEndings>1 2</AlternateEndings><Section><Text><![CDATA[]]></Text></Section>"
                        "</MasterBar><MasterBar><Time>3 / 4</Time><Section><Text><![CDATA[Verse]]></Text>"
                        "</Section><Key/></MasterBar>"));
    ASSERT_EQ(doc->measureHeaders.size(), 2u);
    const auto& first = doc->measureHeaders[0];
    EXPECT_EQ(first.numerator, 12);
    EXPECT_EQ(first.denominator, 8);
    EXPECT_TRUE(first.repeatOpen);
    EXPECT_FALSE(first.repeatClose);
    // The count is stored even though this bar does not close a repeat, so repeatCount alone says
    // nothing about repeatClose.
    EXPECT_EQ(first.repeatCount, 3);
    EXPECT_EQ(first.alternateEndings, (std::set<uint8_t>{1, 2}));
    // A section with empty text sets no marker, unlike the empty short name of a track.
    EXPECT_FALSE(first.markerName.has_value());
    // Blanks around the slash are accepted: "3 / 4" reads as 3 and 4.
    EXPECT_EQ(doc->measureHeaders[1].numerator, 3);
    EXPECT_EQ(doc->measureHeaders[1].denominator, 4);
    EXPECT_EQ(str(doc->measureHeaders[1].markerName.value_or(u8"")), "Verse");
    // Every staff has one measure per master bar.
    EXPECT_EQ(doc->tracks[0].staves[0].measures.size(), 2u);
}

TEST(GPXmlReader, BarsGoToStavesInOrderAndSurplusBarsAreIgnored) {
    // One master bar lists three bars for two staves. Bar 0 goes to the first track, bar 1 to the
    // second, and bar 2 has no staff left.
    auto doc = readScore(score(2, "<MasterBar><Bars>0 1 2</Bars></MasterBar>",
                               "<Bars><Bar id=\"0\"><Voices>0 -1 -1 -1</Voices></Bar>"
                               "<Bar id=\"1\"><Voices>-1 3 -1 -1</Voices></Bar>"
                               "<Bar id=\"2\"><Voices>0 0</Voices></Bar></Bars>" +
                                   kOneBeat));
    ASSERT_EQ(doc->tracks.size(), 2u);
    const auto& m0 = doc->tracks[0].staves[0].measures[0];
    const auto& m1 = doc->tracks[1].staves[0].measures[0];
    ASSERT_EQ(m0.size(), 1u);
    EXPECT_EQ(m0[0].size(), 1u);
    // Entries of -1 are dropped rather than kept as empty voices, so a voice's index in the
    // measure need not match its position in the bar.
    ASSERT_EQ(m1.size(), 1u);  // read from voice 3
    EXPECT_EQ(m1[0].size(), 2u);
}

TEST(GPXmlReader, AllEmptyVoicesGiveAMeasureWithoutVoices) {
    auto doc = readScore(score(1, "<MasterBar><Bars>0</Bars></MasterBar>",
                               "<Bars><Bar id=\"0\"><Voices>-1 -1 -1 -1</Voices></Bar></Bars>"));
    ASSERT_EQ(doc->tracks[0].staves[0].measures.size(), 1u);
    // The measure itself must remain, or later measures of this staff would no longer line up with
    // the measure headers.
    EXPECT_TRUE(doc->tracks[0].staves[0].measures[0].empty());
}

TEST(GPXmlReader, RhythmGivesDurationDotsAndTuplet) {
    auto doc =
        readScore(score(1, "<MasterBar><Bars>0</Bars></MasterBar>",
                        "<Bars><Bar id=\"0\"><Voices>0</Voices></Bar></Bars>"
                        "<Voices><Voice id=\"0\"><Beats>0 1 -1 2</Beats></Voice></Voices>"
                        "<Beats><Beat id=\"0\"><Rhythm ref=\"0\"/></Beat><Beat id=\"1\"><Rhythm ref=\"1\"/>"
                        "</Beat><Beat id=\"2\"><Rhythm ref=\"2\"/></Beat></Beats><Rhythms>"
                        "<Rhythm id=\"0\"><NoteValue>Eighth</NoteValue><AugmentationDot count=\"1\"/>"
                        "<PrimaryTuplet num=\"3\" den=\"2\"/></Rhythm>"
                        "<Rhythm id=\"1\"><NoteValue>128th</NoteValue></Rhythm>"
                        "<Rhythm id=\"2\"><NoteValue>Whole</NoteValue><NoteValue>Breve</NoteValue></Rhythm>"
                        "</Rhythms>"));
    const auto& voice = doc->tracks[0].staves[0].measures[0][0];
    // Of the four entries in "0 1 -1 2" the -1 is skipped, which leaves three beats.
    ASSERT_EQ(voice.size(), 3u);
    // Durations are powers of two counted from the quarter note: whole is -2, quarter 0, eighth 1
    // and 128th 5.
    EXPECT_EQ(voice[0].duration, 1);
    EXPECT_EQ(voice[0].dots, 1);
    ASSERT_TRUE(voice[0].tuplet.has_value());
    EXPECT_EQ(voice[0].tuplet->enters, 3);
    EXPECT_EQ(voice[0].tuplet->times, 2);
    EXPECT_EQ(voice[1].duration, 5);
    // "Whole" sets -2 first, then the unknown "Breve" is read and changes nothing.
    EXPECT_EQ(voice[2].duration, -2);  // an unknown value leaves the duration unchanged
    EXPECT_EQ(voice[2].status, 0);
}

// Vibrato played with the tremolo bar is a beat property; binary files keep it as the beat's
// wide vibrato.
TEST(GPXmlReader, TremoloBarVibratoIsTheBeatsWideVibrato) {
    auto doc =
        readScore(score(1, "<MasterBar><Bars>0</Bars></MasterBar>",
                        "<Bars><Bar id=\"0\"><Voices>0</Voices></Bar></Bars>"
                        "<Voices><Voice id=\"0\"><Beats>0 1</Beats></Voice></Voices>"
                        "<Beats><Beat id=\"0\"><Rhythm ref=\"0\"/><Properties>"
                        "<Property name=\"PrimaryPickupTone\"><Float>0.5</Float></Property>"
                        "<Property name=\"VibratoWTremBar\"><Strength>Slight</Strength></Property>"
                        "</Properties></Beat><Beat id=\"1\"><Rhythm ref=\"0\"/><Properties>"
                        "<Property name=\"PrimaryPickupTone\"><Float>0.5</Float></Property>"
                        "</Properties></Beat></Beats>"
                        "<Rhythms><Rhythm id=\"0\"><NoteValue>Quarter</NoteValue></Rhythm></Rhythms>"));
    const auto& voice = doc->tracks[0].staves[0].measures[0][0];
    ASSERT_EQ(voice.size(), 2u);
    // Both beats carry the pickup property and only this one has the tremolo bar property, so the
    // pickup property cannot be what sets the flag.
    EXPECT_TRUE(voice[0].wideVibrato);
    EXPECT_FALSE(voice[0].vibrato);
    EXPECT_FALSE(voice[1].wideVibrato);
}

TEST(GPXmlReader, TempoAutomations) {
    const std::string twoBars = "<MasterBar/><MasterBar/>";
    // Each score has two master bars and two automations: the tempo under test and a volume change
    // on bar 1, which must never show up as a tempo.
    auto tempo = [&](const std::string& automation) {
        return readScore(score(1, twoBars, "",
                               "<Automations><Automation><Type>Tempo</Type>" + automation +
                                   "</Automation>"
                                   "<Automation><Type>Volume</Type><Bar>1</Bar><Value>3</Value></Automation>"
                                   "</Automations>"));
    };
    // Bars count from zero, so bar 4 needs five headers and three are added to the two present. Of
    // "90 2" only the first number is the tempo.
    auto doc = tempo("<Bar>4</Bar><Value>90 2</Value>");
    ASSERT_EQ(doc->measureHeaders.size(), 5u);
    EXPECT_EQ(doc->measureHeaders[4].tempo, 90);
    EXPECT_FALSE(doc->measureHeaders[1].tempo.has_value());
    // The track was made before the automation extended the song: it still has five measures.
    EXPECT_EQ(doc->tracks[0].staves[0].measures.size(), 5u);

    // A tempo automation without a value falls back to 120.
    doc = tempo("<Bar>1</Bar>");
    EXPECT_EQ(doc->measureHeaders[1].tempo, 120);

    // A negative bar, an absurdly high one and a value that is no number are each skipped with one
    // warning. The header count must stay at 2, as a bar number of two billion must not extend the
    // song.
    std::vector<std::string> lines;
    marqo::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    for (const std::string skipped :
         {"<Bar>-1</Bar><Value>90</Value>", "<Bar>2000000000</Bar><Value>90</Value>",
          "<Bar>1</Bar><Value>fast</Value>"}) {
        doc = tempo(skipped);
        EXPECT_EQ(doc->measureHeaders.size(), 2u) << skipped;
        EXPECT_FALSE(doc->measureHeaders[0].tempo.has_value() || doc->measureHeaders[1].tempo.has_value())
            << skipped;
    }
    // Reset before the ASSERT, because the sink holds a reference to the local vector.
    marqo::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 3u);
    // rfind with start position 0 matches only at the very beginning, so this checks the prefix of
    // the line.
    EXPECT_EQ(lines[0].rfind("Strumvane W: ", 0), 0u);
}

TEST(GPXmlReader, MasterBarsBeforeTheMasterTrackFindNoStaff) {
    // Bars are handed out while "MasterBars" is read. No staff exists at that point, so bar 0
    // reaches no track although its voice and beat are valid.
    auto doc = readScore(
        "<GPIF><MasterBars><MasterBar><Bars>0</Bars></MasterBar></MasterBars>"
        "<MasterTrack><Tracks>0</Tracks></MasterTrack><Tracks><Track id=\"0\"/></Tracks>"
        "<Bars><Bar id=\"0\"><Voices>0</Voices></Bar></Bars>" +
        kOneBeat + "</GPIF>");
    ASSERT_EQ(doc->measureHeaders.size(), 1u);
    ASSERT_EQ(doc->tracks.size(), 1u);
    ASSERT_EQ(doc->tracks[0].staves[0].measures.size(), 1u);  // padded, empty
    EXPECT_TRUE(doc->tracks[0].staves[0].measures[0].empty());
}

// Each of these names an element that is not there (or lacks a required attribute): the whole
// read fails with the map's text.
struct MissingCase {
    // Names the broken link in failure messages, since all cases share one loop.
    const char* what;
    // The sections after the master bars, which decide where the chain breaks.
    std::string rest;
};

TEST(GPXmlReader, MissingReferencesFailTheRead) {
    // Each fragment completes one more link, so each case gets past the earlier lookups and fails
    // at the one it names. For "beat", bar 0 and voice 0 resolve, but beat 0 is not there.
    const std::string bar0 = "<Bars><Bar id=\"0\"><Voices>0</Voices></Bar></Bars>";
    const std::string voice0 = "<Voices><Voice id=\"0\"><Beats>0</Beats></Voice></Voices>";
    const std::string rhythm0 = "<Rhythms><Rhythm id=\"0\"/></Rhythms>";
    const MissingCase cases[] = {
        {"bar", "<Bars/>"},
        {"voice", bar0},
        {"beat", bar0 + voice0},
        {"note", bar0 + voice0 + "<Beats><Beat id=\"0\"><Notes>4</Notes></Beat></Beats>"},
        {"rhythm", bar0 + voice0 + "<Beats><Beat id=\"0\"><Rhythm ref=\"9\"/></Beat></Beats>" + rhythm0},
        {"rhythm ref", bar0 + voice0 + "<Beats><Beat id=\"0\"><Rhythm/></Beat></Beats>" + rhythm0},
        {"dot count", bar0 + voice0 + "<Beats><Beat id=\"0\"><Rhythm ref=\"0\"/></Beat></Beats>" +
                          "<Rhythms><Rhythm id=\"0\"><AugmentationDot/></Rhythm></Rhythms>"},
        {"tuplet den", bar0 + voice0 + "<Beats><Beat id=\"0\"><Rhythm ref=\"0\"/></Beat></Beats>" +
                           "<Rhythms><Rhythm id=\"0\"><PrimaryTuplet num=\"3\"/></Rhythm></Rhythms>"},
    };
    for (const auto& c : cases) {
        try {
            readScore(score(1, "<MasterBar><Bars>0</Bars></MasterBar>", c.rest));
            // ADD_FAILURE does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": read succeeded";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "invalid map<K, T> key") << c.what;
        }
    }
}

TEST(GPXmlReader, ReadingTwiceGivesAnEqualSong) {
    const std::string text = score(1, "<MasterBar><Bars>0</Bars></MasterBar>",
                                   "<Bars><Bar id=\"0\"><Voices>0</Voices></Bar></Bars>" + kOneBeat);
    const std::vector<char> bytes(text.begin(), text.end());
    gpdoc::GPXmlReader reader(bytes);
    auto first = reader.read();
    auto second = reader.read();
    // Compares the pointers: the second read must build a new document and not return or extend
    // the first.
    EXPECT_NE(first, second);
    // Records left over from the first read would make these counts differ, for instance two beats
    // instead of one.
    EXPECT_EQ(first->tracks[0].staves[0].measures[0][0].size(),
              second->tracks[0].staves[0].measures[0][0].size());
    EXPECT_EQ(first->measureHeaders.size(), second->measureHeaders.size());
}

TEST(GPXmlReader, ShortTextThatMultipliesThroughReferencesHitsTheBudget) {
    // 2,000 master bars x 2,000 beat references x 2,000 note references: billions of records from
    // a few kilobytes of text.
    std::string many;
    // Repeating id 0 is enough, because each reference makes another record from the same element.
    // The cost therefore lies in the references and not in the number of elements.
    for (int i = 0; i < 2000; ++i) many += "0 ";
    std::string masterBars;
    for (int i = 0; i < 2000; ++i) masterBars += "<MasterBar><Bars>0</Bars></MasterBar>";
    const std::string text = score(1, masterBars,
                                   "<Bars><Bar id=\"0\"><Voices>0</Voices></Bar></Bars>"
                                   "<Voices><Voice id=\"0\"><Beats>" +
                                       many +
                                       "</Beats></Voice></Voices>"
                                       "<Beats><Beat id=\"0\"><Notes>" +
                                       many +
                                       "</Notes></Beat></Beats>"
                                       "<Notes><Note id=\"0\"/></Notes>");
    // The limit has to act while records are being made; checking afterwards would come too late
    // for the memory they take.
    EXPECT_THROW(readScore(text), gpdoc::CorruptFile);
}

TEST(GPXmlReader, NestingDeeperThanAnyScoreIsCorrupt) {
    std::string deep = "<GPIF>";
    // The tags are never closed, so the depth grows with each one. The reader must stop with
    // CorruptFile before such depth can exhaust the call stack.
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    deep += "</GPIF>";
    EXPECT_THROW(readScore(deep), gpdoc::CorruptFile);
}

TEST(GPXmlReader, ASecondReadOfChangedTextKnowsOnlyItsOwnElements) {
    std::string text = score(1, "<MasterBar><Bars>0</Bars></MasterBar>",
                             "<Bars><Bar id=\"0\"><Voices>0</Voices></Bar></Bars>" + kOneBeat);
    std::vector<char> bytes(text.begin(), text.end());
    // One reader serves both reads, and it looks at the caller's vector again each time instead of
    // keeping a copy. The vector must therefore outlive it.
    gpdoc::GPXmlReader reader(bytes);
    reader.read();
    // The same buffer now holds a score without a "Bars" section: bar 0 is unknown.
    text = score(1, "<MasterBar><Bars>0</Bars></MasterBar>");
    bytes.assign(text.begin(), text.end());
    // If the elements of the first read were kept, bar 0 would still be found and nothing would be
    // thrown.
    EXPECT_THROW(reader.read(), std::out_of_range);
}
