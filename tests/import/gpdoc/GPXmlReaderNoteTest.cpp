/*
 * Builds tiny XML songs around hand-written "Note" elements, runs them through GPXmlReader and
 * checks the fields of the notes that come out. The property and properties helpers build the
 * nested text, readNotes wraps it in a complete song, and readNote does the same for a single
 * note. Every test goes through the whole reader, so a broken link between bar, voice, beat and
 * note shows up here too. The tests share no data, but the log sink is global and has to be reset
 * by the test that replaces it.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/base/Log.h"
#include "import/gpdoc/GPXmlReader.h"

namespace {

// Reads a one-beat song whose beat lists the given "Note" elements (ids 0, 1, ...).
std::vector<gpdoc::Note> readNotes(const std::vector<std::string>& noteBodies) {
    // Ids and elements come from the same index, so result i belongs to noteBodies[i]. Two bodies
    // give the id list "0 1 ".
    std::string ids, notes;
    for (size_t i = 0; i < noteBodies.size(); ++i) {
        ids += std::to_string(i) + " ";
        notes += "<Note id=\"" + std::to_string(i) + "\">" + noteBodies[i] + "</Note>";
    }
    // The track sections stand before "MasterBars" because bars are handed to staves that already
    // exist. With the order reversed the measure would stay empty and the lookup below would
    // throw.
    const std::string text =
        "<GPIF><MasterTrack><Tracks>0</Tracks></MasterTrack><Tracks><Track id=\"0\"/></Tracks>"
        "<MasterBars><MasterBar><Bars>0</Bars></MasterBar></MasterBars>"
        "<Bars><Bar id=\"0\"><Voices>0</Voices></Bar></Bars><Voices><Voice "
        "id=\"0\"><Beats>0</Beats></Voice></Voices>"
        "<Beats><Beat id=\"0\"><Notes>" +
        ids + "</Notes></Beat></Beats><Notes>" + notes + "</Notes></GPIF>";
    const std::vector<char> bytes(text.begin(), text.end());
    auto doc = gpdoc::GPXmlReader(bytes).read();
    // The three bare at(0) calls pick the measure, the voice and the beat. A missing level throws
    // std::out_of_range instead of reading past the end.
    return doc->tracks.at(0).staves.at(0).measures.at(0).at(0).at(0).notes;
}

gpdoc::Note readNote(const std::string& body) {
    return readNotes({body}).at(0);
}

std::string property(const std::string& name, const std::string& content) {
    return "<Property name=\"" + name + "\">" + content + "</Property>";
}
std::string properties(const std::string& content) {
    return "<Properties>" + content + "</Properties>";
}

}  // namespace

TEST(GPXmlNoteReader, TieVibratoAndAccents) {
    // Only the destination end of a tie marks a note as tied; the note the tie starts from stays
    // untied.
    const auto notes = readNotes({"<Tie origin=\"false\" destination=\"true\"/><Vibrato>Slight</Vibrato>",
                                  "<Tie origin=\"true\" destination=\"false\"/><Accent>4</Accent>",
                                  "<Accent>8</Accent>", "<Accent>0</Accent>"});
    EXPECT_TRUE(notes[0].tied);
    EXPECT_TRUE(notes[0].vibrato);
    EXPECT_FALSE(notes[1].tied);
    // Accent 4 gives the plain accent and 8 the heavy one, neither switching on the other; 0 gives
    // none.
    EXPECT_TRUE(notes[1].accent);
    EXPECT_FALSE(notes[1].heavyAccent);
    EXPECT_TRUE(notes[2].heavyAccent);
    EXPECT_FALSE(notes[2].accent);
    EXPECT_FALSE(notes[3].accent || notes[3].heavyAccent);
}

TEST(GPXmlNoteReader, FretStringAndFlags) {
    const auto note =
        readNote(properties(property("Fret", "<Fret>7</Fret>") + property("String", "<String>2</String>") +
                            property("HopoOrigin", "<Enable/>") + property("HopoDestination", "") +
                            property("PalmMuted", "<Enable/>") + property("Muted", "<Enable/>") +
                            property("Unknown", "<Enable/>")));
    EXPECT_EQ(note.fret, 7);
    EXPECT_EQ(note.string, 2);  // the file's numbering
    EXPECT_TRUE(note.hopoOrigin);
    // A flag property counts only with an "Enable" child. Its mere presence, as with the empty
    // "HopoDestination", leaves the flag off, and the unknown property name is passed over without
    // an error.
    EXPECT_FALSE(note.hopoDestination);
    EXPECT_TRUE(note.palmMute);
    EXPECT_TRUE(note.dead);
    EXPECT_FALSE(note.letRing);
}

TEST(GPXmlNoteReader, ALaterPropertyCanClearAFlag) {
    // Properties apply in document order and assign the flag, so the second one, lacking "Enable",
    // turns off what the first turned on.
    const auto note = readNote(properties(property("PalmMuted", "<Enable/>") + property("PalmMuted", "")));
    EXPECT_FALSE(note.palmMute);
}

TEST(GPXmlNoteReader, SlideFlagsSetOneFieldPerBit) {
    // The numbers are sums of bits: 2 stands alone, 12 is 4 + 8 and 49 is 1 + 16 + 32, so the last
    // two must set two and three fields at once.
    const auto notes = readNotes({properties(property("Slide", "<Flags>2</Flags>")),
                                  properties(property("Slide", "<Flags>12</Flags>")),
                                  properties(property("Slide", "<Flags>49</Flags>"))});
    EXPECT_TRUE(notes[0].legatoSlide);
    EXPECT_FALSE(notes[0].shiftSlide || notes[0].slideOutDown || notes[0].slideOutUp);
    EXPECT_TRUE(notes[1].slideOutDown && notes[1].slideOutUp);
    EXPECT_FALSE(notes[1].legatoSlide);
    EXPECT_TRUE(notes[2].shiftSlide && notes[2].slideInFromBelow && notes[2].slideInFromAbove);
}

TEST(GPXmlNoteReader, BendPointsAsTheScoreGivesThem) {
    const auto note = readNote(properties(property("Bended", "<Enable/>") +
                                          property("BendDestinationOffset", "<Float>60</Float>") +
                                          property("BendDestinationValue", "<Float>100</Float>")));
    ASSERT_TRUE(note.bend.has_value());
    EXPECT_EQ(note.bend->type, 0);
    ASSERT_EQ(note.bend->points.size(), 4u);
    // A bend has four points even if the file gives only the destination. That fills the last
    // point, and the other three stay at zero. Values are kept in the file's own scale, so 60 and
    // 100 arrive unchanged.
    const float expected[4][2] = {{0, 0}, {0, 0}, {0, 0}, {60, 100}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(note.bend->points[i].position, expected[i][0]);
        EXPECT_FLOAT_EQ(note.bend->points[i].value, expected[i][1]);
        EXPECT_FALSE(note.bend->points[i].vibrato);
    }
    // Origin fills point 0. The two middle points have offsets of their own, 10 and 20, but share
    // one value, so 50 must appear in both.
    const auto full = readNote(properties(property("Bended", "<Enable/>") +
                                          property("BendOriginOffset", "<Float>1.5</Float>") +
                                          property("BendOriginValue", "<Float>25</Float>") +
                                          property("BendMiddleOffset1", "<Float>10</Float>") +
                                          property("BendMiddleOffset2", "<Float>20</Float>") +
                                          property("BendMiddleValue", "<Float>50</Float>")));
    EXPECT_FLOAT_EQ(full.bend->points[0].position, 1.5f);
    EXPECT_FLOAT_EQ(full.bend->points[0].value, 25);
    EXPECT_FLOAT_EQ(full.bend->points[1].position, 10);
    EXPECT_FLOAT_EQ(full.bend->points[2].position, 20);
    EXPECT_FLOAT_EQ(full.bend->points[1].value, 50);
    EXPECT_FLOAT_EQ(full.bend->points[2].value, 50);

    // Bend numbers without an enabled "Bended" property do not create a bend.
    const auto notBended = readNote(properties(property("BendDestinationValue", "<Float>100</Float>")));
    EXPECT_FALSE(notBended.bend.has_value());
}

TEST(GPXmlNoteReader, Harmonics) {
    const auto notes = readNotes({
        properties(property("HarmonicType", "<HType>Pinch</HType>")),
        properties(property("HarmonicType", "<HType>Tapped</HType>")),
        properties(property("HarmonicFret", "<HFret>12</HFret>")),
        properties(property("Harmonic", "")),
        properties(property("Harmonic", "<Enable/>")),
        properties(property("HarmonicType", "<HType>Artificial</HType>") + property("Harmonic", "<Enable/>")),
    });
    EXPECT_EQ(notes[0].harmonic->type, 4);
    EXPECT_EQ(notes[1].harmonic->type, 1);  // none of the five: a new natural harmonic
    ASSERT_TRUE(notes[2].harmonic.has_value());
    // A fret alone is enough to create a harmonic, which then starts as type 1 and carries the
    // fret.
    EXPECT_EQ(notes[2].harmonic->type, 1);
    EXPECT_DOUBLE_EQ(notes[2].harmonic->fret.value_or(0), 12.0);
    // An empty "Harmonic" property creates nothing; with "Enable" it creates type 1, as the next
    // note shows.
    EXPECT_FALSE(notes[3].harmonic.has_value());
    EXPECT_EQ(notes[4].harmonic->type, 1);
    EXPECT_FALSE(notes[4].harmonic->pitch.has_value());
    EXPECT_EQ(notes[5].harmonic->type, 2);  // a harmonic already present is left as it is
}

TEST(GPXmlNoteReader, APropertyWithoutANameFailsTheRead) {
    try {
        readNote(properties("<Property><Fret>1</Fret></Property>"));
        FAIL() << "read succeeded";
    } catch (const std::out_of_range& e) {
        // The exact text matters: readNotes itself can throw std::out_of_range from its at()
        // calls, and the type alone would not tell the two apart.
        EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
}

TEST(GPXmlNoteReader, StringNumbersNoInstrumentHasLeaveTheNoteWithoutAString) {
    std::vector<std::string> lines;
    // The sink captures the local vector by reference, so it must be removed before the test
    // returns. The reset therefore stands ahead of the ASSERT, which can leave the function early.
    marqo::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    const auto notes = readNotes({properties(property("String", "<String>99999999999</String>")),
                                  properties(property("String", "<String>-1</String>")),
                                  properties(property("String", "<String>31</String>"))});
    marqo::setLogSink(nullptr);
    EXPECT_FALSE(notes[0].string.has_value());
    EXPECT_FALSE(notes[1].string.has_value());
    // 31 is still accepted and kept as written, while the oversized and the negative number leave
    // the field unset.
    EXPECT_EQ(notes[2].string, 31);
    ASSERT_EQ(lines.size(), 1u);  // one warning for the whole read
    EXPECT_NE(lines[0].find("2 note(s)"), std::string::npos) << lines[0];
}
