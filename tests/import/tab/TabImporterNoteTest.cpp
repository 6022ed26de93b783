// Notes and their effects: ties, slides, hammer-ons, harmonics, bends, strings and tunings.

#include "import/tab/TabImporter.h"

#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/Note.h"
#include "document/model/Track.h"
#include "tests/import/tab/SongBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using namespace marqo::test;
using marqo::TabImporter;

// The at() calls throw std::out_of_range when the import made no such event or note, which gtest
// reports as a failure of that one test. Track and measure go through plain indexing, so a caller
// must pass ones that exist. The returned pointer keeps the note itself alive, but not the notes
// it links to weakly.
std::shared_ptr<marqo::Note> noteAt(marqo::Document& doc, size_t measure, size_t event, size_t index = 0,
                                    size_t track = 0) {
    return doc.tracks[track]->measures[measure]->events.at(event)->notes.at(index);
}

// The expected targets fit one rule: the first note moves by up to four frets, and the move is cut
// so that the beat's lowest fretted note stays at 1 or above and its highest at 24 or below. Down
// from 7 gives 7 - 4 = 3; down from 2 has one fret left and gives 1; up from 22 has two left and
// gives 24.
TEST(TabImporterNote, SlideOutAndInTargets) {
    struct Case {
        const char* name;
        std::vector<int> frets;  // the beat's notes on strings 0, 1, ...
        // For a slide in, true means coming from below and false from above, so the flag names the
        // side the target lies on, not the direction of the movement.
        bool down;               // slide out downwards (else upwards)
        bool in;                 // slide in instead of out
        int expected;            // target of the first note
    } cases[] = {
        {"down from 7, lowest 7", {7}, true, false, 3},
        {"down from 2, lowest 2", {2}, true, false, 1},
        {"down from 9 with an open string in the beat", {9, 0}, true, false, 5},
        {"down from 3 with fret 1 in the beat: no room", {3, 1}, true, false, 3},
        {"up from 22, highest 22", {22}, false, false, 24},
        {"up from 5, highest 5", {5}, false, false, 9},
        {"in from below to 7", {7}, true, true, 3},
        {"in from above to 22", {22}, false, true, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = makeSong(1);
        std::vector<gpdoc::Note> notes;
        // Only the first note gets a slide mark below; the others just limit how far it can move.
        // In {9, 0} the open string does not count as the lowest fret, so 9 still reaches 5, while
        // fret 1 in {3, 1} leaves no room and the target stays at 3.
        for (size_t s = 0; s < c.frets.size(); ++s) notes.push_back(note(static_cast<int>(s), c.frets[s]));
        if (c.down)
            (c.in ? notes[0].slideInFromBelow : notes[0].slideOutDown) = true;
        else
            (c.in ? notes[0].slideInFromAbove : notes[0].slideOutUp) = true;
        voice(*song, 0) = {beat(notes)};
        auto doc = TabImporter().convertSong(song);
        auto n = noteAt(*doc, 0, 0);
        const auto& target = c.in ? n->slideInFret : n->slideOutFret;
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(*target, c.expected);
        // A target on the other side as well would add a slide the song does not have.
        EXPECT_FALSE((c.in ? n->slideOutFret : n->slideInFret).has_value());
    }
}

// Adding a shift to 2147483647 would overflow a signed int, so the frets have to be brought into
// range before any slide target is worked out. The upward target then stops at 24, although the
// clamped fret itself is 99.
TEST(TabImporterNote, HostileFretsDoNotOverflowSlideTargets) {
    auto song = makeSong(1);
    auto high = note(0, 2147483647);
    high.slideOutUp = true;
    // Written as a subtraction because 2147483648 does not fit an int: a plain -2147483648 would
    // negate a literal of a wider type.
    auto low = note(1, -2147483647 - 1);
    low.slideOutDown = true;
    voice(*song, 0) = {beat({high, low})};
    LogCapture log;  // both frets are clamped first
    auto doc = TabImporter().convertSong(song);
    EXPECT_EQ(noteAt(*doc, 0, 0, 0)->slideOutFret, 24);
    // The low note ends at fret 0, where there is nothing below to slide to; the test only asks
    // that a target exists and leaves its value open.
    EXPECT_TRUE(noteAt(*doc, 0, 0, 1)->slideOutFret.has_value());
    EXPECT_TRUE(log.contains("2 frets or harmonic frets outside 0..99"));
}

TEST(TabImporterNote, LegatoSlideLinksToTheNextNote) {
    auto song = makeSong(2);
    auto from = note(2, 5);
    from.legatoSlide = true;
    // One whole note fills each measure, so the slide has to find its partner across the bar line.
    voice(*song, 0) = {beat({from}, -2)};
    voice(*song, 1) = {beat({note(2, 7)}, -2)};
    auto doc = TabImporter().convertSong(song);
    // The next note did not exist while importing; the link is made when the document is finished.
    auto first = noteAt(*doc, 0, 0);
    // A mark still pending here would mean that the finishing step never joined the pair. Both
    // ends are weak pointers, so the two notes do not keep each other alive, and lock() yields
    // them because doc still owns them.
    EXPECT_FALSE(first->slidePending);
    EXPECT_EQ(first->slideTarget.lock(), noteAt(*doc, 1, 0));
    EXPECT_EQ(noteAt(*doc, 1, 0)->slideOrigin.lock(), first);
}

TEST(TabImporterNote, TieTakesTheFretOfThePreviousNote) {
    auto song = makeSong(1);
    // The song writes the tied note with fret 0. The importer replaces that with the fret of the
    // note before it on the same string, here 9; keeping the 0 would turn a held note into an open
    // string.
    auto tied = note(3, 0);
    tied.tied = true;
    voice(*song, 0) = {beat({note(3, 9)}), beat({tied})};
    auto doc = TabImporter().convertSong(song);
    auto second = noteAt(*doc, 0, 1);
    EXPECT_EQ(second->fret, 9);
    EXPECT_EQ(second->tiePrevious.lock(), noteAt(*doc, 0, 0));
}

TEST(TabImporterNote, HammerOnMarksStayInTheirMeasure) {
    auto song = makeSong(2);
    auto origin = note(1, 5);
    origin.hopoOrigin = true;
    auto last = note(1, 7);
    last.hopoOrigin = true;  // leads into the next measure: not linked in a binary file
    voice(*song, 0) = {beat({origin}, -1), beat({last}, -1)};
    voice(*song, 1) = {beat({note(1, 9)}, -2)};
    auto doc = TabImporter().convertSong(song);
    auto second = noteAt(*doc, 0, 1);
    // The origin mark does not say which way the fingers go; the frets decide. 5 to 7 rises, so
    // the second note is a hammer-on and not a pull-off.
    EXPECT_TRUE(second->hammerOn);
    EXPECT_FALSE(second->pullOff);
    EXPECT_EQ(second->legatoPrevious.lock(), noteAt(*doc, 0, 0));
    // Fret 9 follows 7 on the same string and would be a hammer-on if the mark on the last note
    // reached over the bar line. The link was never set, so the weak pointer reports itself
    // expired.
    auto next = noteAt(*doc, 1, 0);
    EXPECT_FALSE(next->hammerOn);
    EXPECT_TRUE(next->legatoPrevious.expired());
}

TEST(TabImporterNote, HopoDestinationLinksAcrossMeasures) {
    auto song = makeSong(2);
    // With the version set to 700 the mark sits on the later note, and the link is looked for
    // backwards, over the bar line if need be. The test above keeps makeSong's version and stops
    // at the measure's end.
    song->version = 700;
    voice(*song, 0) = {beat({note(1, 9)}, -2)};
    auto destination = note(1, 7);
    destination.hopoDestination = true;
    voice(*song, 1) = {beat({destination}, -2)};
    auto doc = TabImporter().convertSong(song);
    auto pulled = noteAt(*doc, 1, 0);
    // 9 to 7 falls, so the same kind of link becomes a pull-off.
    EXPECT_TRUE(pulled->pullOff);
    EXPECT_FALSE(pulled->hammerOn);
    EXPECT_EQ(pulled->legatoPrevious.lock(), noteAt(*doc, 0, 0));
}

// The song and the document keep some marks at different levels. A palm mute on one note of the
// beat mutes the whole event, and a wide vibrato on the beat ends up on its note, while dead stays
// with the single note that carries it.
TEST(TabImporterNote, BeatAndNoteFlags) {
    auto song = makeSong(1);
    auto dead = note(0, 3);
    dead.dead = true;
    auto muted = note(1, 3);
    muted.palmMute = true;
    auto trem = note(2, 3);
    // The song stores a number here; the document only keeps whether the note is picked tremolo,
    // so 2 becomes true.
    trem.tremoloPicking = 2;
    voice(*song, 0) = {beat({dead, muted, trem}), beat({note(0, 1)})};
    voice(*song, 0)[1].wideVibrato = true;
    auto doc = TabImporter().convertSong(song);
    const auto& events = doc->tracks[0]->measures[0]->events;
    EXPECT_TRUE(events[0]->palmMute);
    EXPECT_TRUE(events[0]->notes[0]->dead);
    EXPECT_FALSE(events[0]->notes[1]->dead);
    EXPECT_TRUE(events[0]->notes[2]->tremoloPicking);
    // The second beat has no muted note, which shows that the mute does not carry over from the
    // event before.
    EXPECT_FALSE(events[1]->palmMute);
    EXPECT_TRUE(events[1]->notes[0]->vibrato);
}

// Every document holds frets and harmonic frets in 0..99, whatever the song says; the views rely
// on it. All clamps of one import share one log line.
TEST(TabImporterNote, FretsAndHarmonicFretsAreBounded) {
    // A comparison with NaN is false whichever bound it is held against, so a range check alone
    // can let it through. It is expected to count as a missing fret and give 12, not one of the
    // two limits.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        int32_t fret;
        // Without a value the note gets no harmonic at all, and the document's harmonic fret is
        // then expected to be 0.
        std::optional<double> harmonicFret;  // a pinch harmonic's offset, when set
        int32_t expectedFret;
        double expectedHarmonicFret;
    } cases[] = {
        {"fret -5", -5, std::nullopt, 0, 0},
        {"fret 2^31-1", 2147483647, std::nullopt, 99, 0},
        {"fret -2^31", -2147483647 - 1, std::nullopt, 0, 0},
        {"harmonic fret 1e300", 5, 1e300, 5, 99},
        {"harmonic fret NaN is taken as missing", 5, nan, 5, 12},
        {"harmonic fret -inf", 5, -inf, 5, 0},
        {"harmonic fret -0.5", 5, -0.5, 5, 0},
    };
    // The cases share one beat, one string each. With the two notes added after the loop that
    // makes nine, more than makeSong's six strings, so the staff is widened to twelve and the
    // added strings get the tuning 40.
    auto song = makeSong(1);
    song->tracks[0].staves[0].stringCount = 12;
    song->tracks[0].staves[0].tuning.resize(12, 40);
    std::vector<gpdoc::Note> notes;
    for (const Case& c : cases) {
        // The next free string is the number of notes so far, so case i becomes note i of the
        // beat. The checks further down look cases up by that index and rely on no note being
        // dropped.
        auto n = note(static_cast<int>(notes.size()), c.fret);
        if (c.harmonicFret) n.harmonic = gpdoc::Harmonic{4, {}, {}, {}, *c.harmonicFret};
        notes.push_back(n);
    }
    // Values at the ends of the range are kept as they are.
    notes.push_back(note(static_cast<int>(notes.size()), 0));
    notes.push_back(note(static_cast<int>(notes.size()), 99));
    notes.back().harmonic = gpdoc::Harmonic{4, {}, {}, {}, 99.0};
    voice(*song, 0) = {beat(notes)};
    LogCapture log;
    auto doc = TabImporter().convertSong(song);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(noteAt(*doc, 0, 0, i)->fret, cases[i].expectedFret);
        EXPECT_EQ(noteAt(*doc, 0, 0, i)->harmonicFret, cases[i].expectedHarmonicFret);
    }
    EXPECT_EQ(noteAt(*doc, 0, 0, std::size(cases))->fret, 0);
    EXPECT_EQ(noteAt(*doc, 0, 0, std::size(cases) + 1)->fret, 99);
    EXPECT_EQ(noteAt(*doc, 0, 0, std::size(cases) + 1)->harmonicFret, 99.0);
    // Comparing the complete list of import lines, not just searching it, proves that a single
    // line is logged. Its 7 is made up of three frets and four harmonic frets, NaN included; the
    // notes holding exactly 0 and 99 do not count.
    EXPECT_EQ(log.withPrefix("Strumvane W: Tablature import:"),
              std::vector<std::string>{"Strumvane W: Tablature import: 7 frets or harmonic frets outside "
                                       "0..99 (or not a number) clamped"});
}

// The document knows natural and pinch harmonics. Other kinds become natural with a warning and
// lose their fret: the tapped one at 17 is expected with fret 0.
TEST(TabImporterNote, Harmonics) {
    struct Case {
        const char* name;
        std::optional<gpdoc::Harmonic> harmonic;
        bool beatNatural;
        bool beatArtificial;
        // In the document 0 is no harmonic, 1 natural and 2 pinch. The song's records number them
        // differently: a pinch is 4 there, and 2 is an artificial harmonic.
        int32_t type;
        double fret;
        bool warns;
    } cases[] = {
        {"natural record", gpdoc::Harmonic{1, {}, {}, {}, {}}, false, false, 1, 0, false},
        {"natural on the beat", std::nullopt, true, false, 1, 0, false},
        {"pinch with a fret: the file's offset", gpdoc::Harmonic{4, {}, {}, {}, 7.0}, false, false, 2, 7,
         false},
        {"pinch without a fret: an octave above", gpdoc::Harmonic{4, {}, {}, {}, {}}, false, false, 2, 12,
         false},
        {"artificial record", gpdoc::Harmonic{2, 60, 0, 1, {}}, false, false, 1, 0, true},
        {"tapped", gpdoc::Harmonic{3, {}, {}, {}, 17.0}, false, false, 1, 0, true},
        {"artificial on the beat only", std::nullopt, false, true, 1, 0, true},
        {"no harmonic", std::nullopt, false, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = makeSong(1);
        auto n = note(0, 5);
        n.harmonic = c.harmonic;
        voice(*song, 0) = {beat({n})};
        // The beat's flags matter when the note has no record of its own; a harmonic can reach the
        // note by either way.
        voice(*song, 0)[0].naturalHarmonic = c.beatNatural;
        voice(*song, 0)[0].artificialHarmonic = c.beatArtificial;
        LogCapture log;
        auto doc = TabImporter().convertSong(song);
        auto d = noteAt(*doc, 0, 0);
        EXPECT_EQ(d->harmonicType, c.type);
        EXPECT_EQ(d->harmonicFret, c.fret);
        // Testing for equality with the flag makes an unwanted warning on a natural or pinch
        // harmonic fail just as a missing one does.
        EXPECT_EQ(log.contains("Strumvane W: Unknown harmonic found, setting as natural."), c.warns);
    }
}

TEST(TabImporterNote, BendPointsAreScaled) {
    auto song = makeSong(1);
    auto bent = note(0, 7);
    bent.bend.emplace();
    // Position and value are both divided by 100: the middle point at 60 with value 100 becomes
    // 0.6 and 1.0. The third field passes through as the vibrato flag.
    bent.bend->points = {{0, 0, false}, {60, 100, false}, {100, 100, true}};
    voice(*song, 0) = {beat({bent})};
    auto doc = TabImporter().convertSong(song);
    // The temporary pointer from noteAt is gone after this statement; the reference stays valid
    // because doc still owns the note.
    const auto& points = *noteAt(*doc, 0, 0)->bend;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_FLOAT_EQ(points[1].position, 0.6F);
    EXPECT_FLOAT_EQ(points[1].value, 1.0F);
    EXPECT_TRUE(points[2].vibrato);
}

TEST(TabImporterNote, NotesWithoutStringOrFretAreDropped) {
    auto song = makeSong(1);
    // String and fret are optional in the song. Each of these two notes sets one and leaves the
    // other empty, so neither can be placed on the neck.
    gpdoc::Note noFret;
    noFret.string = 1;
    gpdoc::Note noString;
    noString.fret = 3;
    voice(*song, 0) = {beat({noFret, noString, note(2, 2)})};
    auto doc = TabImporter().convertSong(song);
    // Checked before indexing: the surviving third note has moved up to index 0.
    ASSERT_EQ(doc->tracks[0]->measures[0]->events[0]->notes.size(), 1u);
    EXPECT_EQ(noteAt(*doc, 0, 0)->string, 2);
}

TEST(TabImporterNote, StringCountsGrowToTheNotes) {
    // A score staff counts its strings by its tuning; a note above it adds a string tuned to 0.
    auto song = makeSong(1, 2);
    // With no stated count the six tuning values give six strings, numbered 0 to 5. The note on
    // string 6 then calls for a seventh.
    song->tracks[0].staves[0].stringCount.reset();
    voice(*song, 0, 0) = {beat({note(6, 1)})};
    // A stated count below the tuning's length cuts it: the first four values stay and 59 and 64
    // go.
    song->tracks[1].staves[0].stringCount = 4;
    auto doc = TabImporter().convertSong(song);
    EXPECT_EQ(doc->tracks[0]->tuning, (std::vector<int32_t>{40, 45, 50, 55, 59, 64, 0}));
    EXPECT_EQ(noteAt(*doc, 0, 0)->string, 6);
    EXPECT_EQ(doc->tracks[1]->tuning, (std::vector<int32_t>{40, 45, 50, 55}));
}

TEST(TabImporterNote, HostileStringsAndTunings) {
    auto song = makeSong(1, 4);
    song->tracks[0].staves[0].tuning = {-5, 45, 50, 55, 59, 300};
    // Three string numbers that cannot be served, one negative and two far too large, beside one
    // good note. The bad ones must be skipped without growing the track to reach them.
    voice(*song, 0, 0) = {beat({note(-1, 3), note(100000, 3), note(2147483647, 3), note(1, 3)})};
    // The string limit is reached in two ways: here by a stated count, and on the next track by a
    // tuning of 100000 values with no count. Both are expected to end at 12 strings.
    song->tracks[1].staves[0].stringCount = 2147483647;
    song->tracks[2].staves[0].stringCount.reset();
    song->tracks[2].staves[0].tuning.assign(100000, 40);
    // A track without a staff still gets one string tuned to 0 and an empty measure, so the
    // document keeps its four tracks.
    song->tracks[3].staves.clear();
    LogCapture log;
    auto doc = TabImporter().convertSong(song);
    EXPECT_EQ(doc->tracks[0]->tuning, (std::vector<int32_t>{0, 45, 50, 55, 59, 127}));
    // The good note moves to index 0 once the three before it are gone, and keeps its string
    // number 1.
    ASSERT_EQ(doc->tracks[0]->measures[0]->events[0]->notes.size(), 1u);
    EXPECT_EQ(noteAt(*doc, 0, 0)->string, 1);
    EXPECT_EQ(doc->tracks[1]->tuning.size(), 12u);
    EXPECT_EQ(doc->tracks[2]->tuning.size(), 12u);
    EXPECT_EQ(doc->tracks[3]->tuning, (std::vector<int32_t>{0}));
    EXPECT_TRUE(doc->tracks[3]->measures[0]->events.empty());
    EXPECT_TRUE(log.contains("2 tuning notes outside 0..127 clamped"));
    EXPECT_TRUE(log.contains("3 notes on strings the track does not have skipped"));
    EXPECT_TRUE(log.contains("2 staff string counts clamped to the string limit"));
    EXPECT_TRUE(log.contains("1 tracks without a staff given one empty string"));
}

TEST(TabImporterNote, SongInformation) {
    auto song = makeSong(1);
    song->title = u8"Titel";
    song->artist = u8"Künstler";
    song->instructions = u8"slowly";
    // The notices are joined into one text with a line break after each, the last one included.
    song->notices = {u8"first", u8"second"};
    auto doc = TabImporter().convertSong(song);
    EXPECT_EQ(doc->docInfo.title, "Titel");
    EXPECT_EQ(doc->docInfo.artist, "Künstler");
    EXPECT_EQ(doc->docInfo.instructions, "slowly");
    EXPECT_EQ(doc->docInfo.notices, "first\nsecond\n");
    EXPECT_FALSE(doc->docInfo.isSet);
    EXPECT_EQ(doc->tracks[0]->name, "Track 1");
}

}  // namespace
