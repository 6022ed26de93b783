// Songs written by the test-side writer in every version read back as written, with the fields
// each version can hold.

#include "GPTestWriter.h"
#include "import/gpdoc/GPBinaryReader.h"

#include <gtest/gtest.h>

namespace {

using gpdoc::Beat;
using gpdoc::Note;

// Strings count from 0 at the lowest, so 5 is the guitar's top string and 3 the bass's. The other
// members keep their defaults, so callers making version 5 notes set swapAccidentals themselves.
gpdoc::Note fretted(int string, int fret) {
    Note n;
    n.string = string;
    n.fret = fret;
    return n;
}

// Version 5 beats get displayFlags even when it is 0, and older ones leave it alone; the other
// beats built below follow the same rule.
Beat restBeat(bool v5) {
    Beat rest;
    rest.status = 2;
    rest.duration = -2;
    if (v5) rest.displayFlags = 0;
    return rest;
}

// A song using every field the given version stores.
gpdoc::GPDocument makeSong(int version) {
    // The flags nest: 300 sets none, 400 and 406 set v4, 500 sets v4 and v5, and 510 and 520 set
    // all three. The else of a v5 test therefore covers versions 3 and 4, while the else of a v4
    // test means version 3 alone.
    const bool v4 = version >= 400;
    const bool v5 = version >= 500;
    const bool v51 = version > 500;

    gpdoc::GPDocument doc = gptest::emptySong(version);
    doc.title = u8"Title";
    doc.subtitle = u8"Sub";
    doc.artist = u8"Artist";
    doc.album = u8"Album";
    doc.words = u8"Words";
    if (v5) doc.music = u8"Music";
    doc.copyright = u8"(c)";
    doc.tabber = u8"Tabber";
    doc.instructions = u8"Slowly";
    doc.notices = {u8"first notice", u8"second"};
    // Before version 5 triplet feel belongs to the whole song; from version 5 each measure header
    // carries its own, set further down.
    if (!v5) doc.tripletFeel = true;
    if (v51) doc.masterEffect = gpdoc::MasterEffect{90, 10, {-6, 0, 1, 2, 3, 4, 5, 6, 0, 0, -1}};
    if (v5) {
        gpdoc::PageSetup page{210, 297, 10, 10, 15, 10, 100, 0x1ff, {}};
        // Only slots 0 and 9 get text, so a template that lands in the wrong slot on the way
        // through shows up in the comparison.
        page.templates[0] = u8"%TITLE%";
        page.templates[9] = u8"Page %N%/%P%";
        doc.pageSetup = page;
        doc.tempoName = u8"Moderate";
    }
    doc.tempo = 132;
    if (v51) doc.hideTempo = true;
    doc.key = v5 ? -3 : 2;
    if (v4) doc.octave = v5 ? 0 : -1;
    // All nine values differ, so two members swapped between writing and reading cannot go
    // unnoticed.
    doc.midiChannels[0][0] = {25, 100, 64, 1, 2, 3, 4, 5, 6};
    doc.midiChannels[3][15] = {-1, 127, 0, 0, 0, 0, 0, 0, 0};
    if (v5) {
        std::array<int16_t, 19> directions{};
        // A direction that is not in the song is -1, so the array is filled with that before slot
        // 0 gets its measure.
        directions.fill(-1);
        directions[0] = 2;  // a coda sign at measure 2
        doc.directions = directions;
        doc.masterReverb = 7;
    }

    // Headers: |: 3/4 "Intro" | ending 1, close x3 | ending 2 | ending 3 and 4 |
    gpdoc::MeasureHeader h0;
    h0.numerator = 3;
    h0.denominator = 4;
    h0.repeatOpen = true;
    h0.markerName = u8"Intro";
    h0.markerColor = 0xff0000;
    h0.keyRoot = 1;
    h0.keyType = 0;
    if (v5) {
        h0.beams = std::vector<uint32_t>{3, 3, 2, 0};
        h0.tripletFeel = 1;
    }
    gpdoc::MeasureHeader h1;
    h1.repeatClose = true;
    h1.repeatCount = 3;
    // alternateEndings lists ending numbers counted from 1 and is not a bit mask, which is why h3
    // below names both of its endings as 3 and 4.
    h1.alternateEndings = {1};
    h1.doubleBar = true;
    gpdoc::MeasureHeader h2;
    h2.alternateEndings = {2};
    gpdoc::MeasureHeader h3;
    h3.alternateEndings = {3, 4};
    // The denominator is left alone, so a header that sets just one half of the time signature is
    // covered too.
    h3.numerator = 4;  // a time change together with endings
    if (v5) {
        // Beams go with the headers that set a time signature, h0 and h3; h1 and h2 leave them
        // unset in every version.
        h3.beams = std::vector<uint32_t>{2, 2, 2, 2};
        for (auto* h : {&h1, &h2, &h3}) h->tripletFeel = 0;
    }
    doc.measureHeaders = {h0, h1, h2, h3};

    gpdoc::Track guitar = gptest::guitarTrack();
    guitar.flags = 0x08;
    guitar.color = 0x00ff00;
    if (v4) {
        gpdoc::Lyrics lyrics;
        lyrics.trackNumber = 1;
        // Two empty lines stand before the last one, so an empty text has to keep its place for
        // "end" to come back as the fifth line.
        lyrics.lines = {{0, u8"la la"}, {1, u8"second line"}, {0, u8""}, {0, u8""}, {3, u8"end"}};
        guitar.lyrics = lyrics;
    }
    if (v5) {
        guitar.settings = 0x0103;
        guitar.autoAccentuation = 1;
        guitar.midiBank = 2;
        guitar.humanize = 3;
        guitar.rseInstrument = 24;
        guitar.rseSoundBank = 5;
        guitar.rseEffectNumber = 6;
    }
    if (v51) {
        guitar.rseEffectName = u8"Clean";
        guitar.rseEffectCategory = u8"Amps";
    }
    // gs, and bs further down, refer into the local tracks, which are copied into doc.tracks at
    // the very end. Staff data added after that copy would not reach the song, and adding another
    // staff to either track could leave its reference dangling.
    auto& gs = guitar.staves[0];
    gs.fretCount = 24;
    gs.capo = 2;

    gpdoc::Track bass;
    bass.name = u8"Bass";
    bass.port = 1;
    bass.channel = 3;
    bass.effectChannel = 4;
    if (v5) {
        // The bass carries the same version 5 fields as the guitar but at zero, with empty effect
        // names after 500, so values that are present yet zero or empty make the trip as well as
        // filled ones.
        bass.settings = 0;
        bass.autoAccentuation = 0;
        bass.midiBank = 0;
        bass.humanize = 0;
        bass.rseInstrument = 0;
        bass.rseSoundBank = 0;
        bass.rseEffectNumber = 0;
    }
    if (v51) {
        bass.rseEffectName = u8"";
        bass.rseEffectCategory = u8"";
    }
    auto& bs = bass.staves.emplace_back();
    // MIDI pitches from the lowest string up: E, A, D and G, a fourth (5) apart. stringCount has
    // to agree with the length of this list.
    bs.tuning = {28, 33, 38, 43};
    bs.stringCount = 4;
    bs.fretCount = 20;

    // Beats of the guitar's first measure, one feature group each.
    std::vector<Beat> beats;
    {
        Beat b;  // a chord on the top and bottom strings with note effects
        b.status = 1;
        b.duration = 1;
        b.dots = 1;
        b.tuplet = gpdoc::Tuplet{3, 2};
        b.text = u8"beat text";
        Note high = fretted(5, 3);
        high.heavyAccent = true;
        high.velocity = 8;
        high.leftFinger = 1;
        high.rightFinger = 2;
        // Only the middle point has its flag set, so a flag attached to the wrong point makes the
        // notes differ.
        high.bend = gpdoc::Bend{1, 100, {{0, 0, false}, {6, 100, true}, {12, 100, false}}};
        // The first member is filled from version 5 on and stays nullopt before that, while the
        // other four are the same in every version.
        high.grace = gpdoc::Grace{v5 ? std::optional<uint8_t>(1) : std::nullopt, 5, 6, 1, 2};
        high.hopoOrigin = true;
        high.letRing = true;
        if (v5) {
            // A note's own length is kept in different fields: a fraction from version 5 on, a
            // duration and tuplet before. Each song fills only the form its version stores.
            high.durationPercent = 0.5;
            high.swapAccidentals = true;
        } else {
            high.independentDuration = -1;
            high.independentTuplet = 3;
        }
        Note low = fretted(0, 0);
        low.ghost = true;
        low.accent = true;
        if (v5) low.swapAccidentals = false;
        if (v4) {
            low.staccato = true;
            low.palmMute = true;
            low.tremoloPicking = 2;
            low.legatoSlide = true;
            low.slideInFromBelow = v5;  // version 4 holds one slide kind per note
            low.trillFret = 5;
            low.trillPeriod = 1;
            low.vibrato = true;
            // Version 4 gets a harmonic with its kind alone. Version 5 uses another kind and then
            // fills pitch, accidental and octave, leaving the fourth detail empty.
            low.harmonic =
                gpdoc::Harmonic{v5 ? 2 : 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
            if (v5) {
                low.harmonic->pitch = 4;
                low.harmonic->accidental = -1;
                low.harmonic->octave = 1;
            }
        } else {
            low.shiftSlide = true;
        }
        // Notes go from the top string down. expectSame compares them by index, so listing low
        // first would fail even if both notes were read correctly.
        b.notes = {high, low};
        if (v5) b.displayFlags = 0;
        beats.push_back(b);
    }
    {
        Beat b;  // a rest with a new-format chord diagram and beat effects
        b.status = 2;
        b.duration = -1;
        gpdoc::Chord c;
        c.newFormat = true;
        c.sharp = true;
        c.root = 2;
        c.chordType = 1;
        c.extension = 0;
        c.bass = 2;
        c.tonality = 0;
        c.add = true;
        c.name = u8"Dm";
        c.fifth = 1;
        c.ninth = 0;
        c.eleventh = 0;
        c.firstFret = 1;
        // Frets run from the top string down, the reverse of Note::string: 1, 3, 2, 0 and two
        // unplayed strings (-1) are the usual open D minor read from the high side.
        c.frets = {1, 3, 2, 0, -1, -1};
        c.barreCount = 1;
        c.barreFrets = {1, 0};
        c.barreStarts = {0, 0};
        c.barreEnds = {5, 0};
        if (v4) {
            // Version 3 diagrams have six frets and two barre slots, later ones seven and five.
            // resize pads the new slots with zeros, and barreCount stays 1, so only the first slot
            // describes a barre.
            c.frets.push_back(-1);
            for (auto* list : {&c.barreFrets, &c.barreStarts, &c.barreEnds}) list->resize(5);
        }
        c.omissions = {true, false, true, true, false, false, true};
        b.chord = c;
        b.vibrato = true;
        b.fadeIn = true;
        b.naturalHarmonic = true;
        b.strokeFirst = 3;
        b.strokeSecond = 0;
        if (v4) {
            b.rasgueado = true;
            b.pickStroke = 2;
            b.slapEffectCode = 1;
            b.tremoloBar = gpdoc::Bend{6, -50, {{0, 0, false}, {12, -50, false}}};
        } else {
            // Version 3 uses its own two fields here: the tremolo bar is a single value, not the
            // list of points given to later versions.
            b.slapEffect = 0;
            b.tremoloBarValue = -100;
        }
        if (v5) {
            // breakSecondaryBeams is set on this beat alone, the one whose displayFlags is 0x800;
            // beats with 0 or 2 leave it unset. Keep the two lines together.
            b.displayFlags = 0x800;
            b.breakSecondaryBeams = 1;
        }
        beats.push_back(b);
    }
    {
        Beat b;  // a mix table change and an old-format chord
        b.status = 1;
        b.duration = 2;
        gpdoc::Chord c;
        c.name = u8"E5";
        c.firstFret = 7;
        c.frets = {0, 2, 2, -1, -1, -1};
        b.chord = c;
        gpdoc::MixTableChange m;
        // A value of -1 means no change. A transition is given only beside a value that does
        // change: volume, reverb and tempo have one, while balance, chorus, phaser and tremolo,
        // all -1, do not.
        m.instrument = 30;
        m.volume = 12;
        m.volumeTransition = 2;
        m.balance = -1;
        m.chorus = -1;
        m.reverb = 4;
        m.reverbTransition = 0;
        m.phaser = -1;
        m.tremolo = -1;
        m.tempo = 140;
        m.tempoTransition = 3;
        if (v4) m.allTracks = 0x21;
        if (v5) {
            m.tempoName = u8"Faster";
            m.wah = 0;
            m.rseInstrument = -1;
            m.rseUnknown = 0;
            m.rseSoundBank = -1;
            m.rseEffectNumber = -1;
        }
        if (v51) {
            // hideTempo goes with a tempo change, so it is set here, where tempo is 140, and left
            // unset in the next beat, where tempo is -1.
            m.hideTempo = false;
            m.rseEffectName = u8"";
            m.rseEffectCategory = u8"";
        }
        b.mixTableChange = m;
        b.notes = {fretted(2, 12)};
        b.notes[0].tied = true;
        b.notes[0].fret = 12;
        if (v5) {
            b.notes[0].swapAccidentals = false;
            b.displayFlags = 2;
        }
        beats.push_back(b);
    }
    {
        Beat b;  // a mix table that changes no tempo, and a dead note
        b.status = 1;
        b.duration = 0;
        gpdoc::MixTableChange m;
        m.instrument = -1;
        m.volume = m.balance = m.chorus = m.reverb = m.phaser = m.tremolo = -1;
        m.tempo = -1;
        if (v4) m.allTracks = 0;
        if (v5) {
            m.tempoName = u8"";
            m.wah = 0xff;
            m.rseInstrument = m.rseUnknown = m.rseSoundBank = m.rseEffectNumber = 0;
        }
        if (v51) m.rseEffectName = m.rseEffectCategory = u8"";
        b.mixTableChange = m;
        Note dead;
        dead.string = 1;
        dead.dead = true;
        dead.fret = 0;
        if (v5) dead.swapAccidentals = false;
        b.notes = {dead};
        if (v5) b.displayFlags = 0;
        beats.push_back(b);
    }

    // Version 5 measures have two voices, older ones a single voice. The feature beats fill only
    // the guitar's first measure, and its other measures hold a rest.
    const size_t voices = v5 ? 2 : 1;
    for (size_t m = 0; m < doc.measureHeaders.size(); ++m) {
        gpdoc::Measure gm(voices);
        gpdoc::Measure bm(voices);
        if (m == 0) {
            gm[0] = beats;
        } else {
            gm[0] = {restBeat(v5)};
        }
        Beat root;
        root.status = 1;
        root.duration = -2;
        root.notes = {fretted(3, 5), fretted(0, 0)};  // the bass's top and bottom strings
        if (v5) {
            for (auto& n : root.notes) n.swapAccidentals = false;
            root.displayFlags = 0;
            gm[1] = {restBeat(v5)};
        }
        bm[0] = {root};
        // The second voice comes in both forms: one rest in the guitar, no beats at all in the
        // bass. An empty voice must come back empty and not as a rest.
        if (v5) bm[1] = {};
        gs.measures.push_back(gm);
        bs.measures.push_back(bm);
    }
    doc.tracks = {guitar, bass};
    return doc;
}

// The ASSERT size checks guard the indexing after them: a mismatch leaves this function before a
// shorter list in got is read past its end.
void expectSame(const gpdoc::GPDocument& got, const gpdoc::GPDocument& want) {
    // Part by part, so that a failure names what differs.
    EXPECT_TRUE(got.versionText == want.versionText);
    EXPECT_EQ(got.version, want.version);
    // makeSong does not touch wordsAndMusic, so it is checked for being empty instead of being
    // compared.
    EXPECT_TRUE(got.title == want.title && got.subtitle == want.subtitle && got.artist == want.artist &&
                got.album == want.album && got.words == want.words && got.music == want.music &&
                got.copyright == want.copyright && got.tabber == want.tabber &&
                got.instructions == want.instructions && got.wordsAndMusic.empty());
    EXPECT_TRUE(got.notices == want.notices);
    EXPECT_EQ(got.tripletFeel, want.tripletFeel);
    EXPECT_TRUE(got.masterEffect == want.masterEffect);
    EXPECT_TRUE(got.pageSetup == want.pageSetup);
    EXPECT_TRUE(got.tempoName == want.tempoName);
    EXPECT_EQ(got.tempo, want.tempo);
    EXPECT_EQ(got.hideTempo, want.hideTempo);
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.octave, want.octave);
    EXPECT_TRUE(got.midiChannels == want.midiChannels);
    EXPECT_EQ(got.directions, want.directions);
    EXPECT_EQ(got.masterReverb, want.masterReverb);
    ASSERT_EQ(got.measureHeaders.size(), want.measureHeaders.size());
    for (size_t k = 0; k < want.measureHeaders.size(); ++k) {
        SCOPED_TRACE("header " + std::to_string(k));
        const auto& g = got.measureHeaders[k];
        const auto& w = want.measureHeaders[k];
        EXPECT_EQ(g.numerator, w.numerator);
        EXPECT_EQ(g.denominator, w.denominator);
        EXPECT_EQ(g.beams, w.beams);
        EXPECT_EQ(g.keyRoot, w.keyRoot);
        EXPECT_EQ(g.keyType, w.keyType);
        EXPECT_EQ(g.repeatCount, w.repeatCount);
        EXPECT_EQ(g.alternateEndings, w.alternateEndings);
        EXPECT_TRUE(g.markerName == w.markerName);
        EXPECT_EQ(g.markerColor, w.markerColor);
        EXPECT_EQ(g.tripletFeel, w.tripletFeel);
        EXPECT_EQ(g.repeatOpen, w.repeatOpen);
        EXPECT_EQ(g.repeatClose, w.repeatClose);
        EXPECT_EQ(g.doubleBar, w.doubleBar);
        // The whole-header comparison comes last to catch a difference in members that have no
        // line of their own above.
        EXPECT_TRUE(g == w);
    }
    ASSERT_EQ(got.tracks.size(), want.tracks.size());
    for (size_t t = 0; t < want.tracks.size(); ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        // Copies, not references, because their staves are emptied below.
        auto g = got.tracks[t];
        auto w = want.tracks[t];
        ASSERT_EQ(g.staves.size(), 1u);
        EXPECT_EQ(g.staves[0].tuning, w.staves[0].tuning);
        EXPECT_EQ(g.staves[0].stringCount, w.staves[0].stringCount);
        EXPECT_EQ(g.staves[0].fretCount, w.staves[0].fretCount);
        EXPECT_EQ(g.staves[0].capo, w.staves[0].capo);
        EXPECT_TRUE(g.lyrics == w.lyrics);
        // The measures are moved out and the staves cleared so that g == w judges the track's own
        // fields only. Staff fields therefore need their own checks above; a new one without a
        // line there would go uncompared.
        const auto gm = std::move(g.staves[0].measures);
        const auto wm = std::move(w.staves[0].measures);
        g.staves.clear();
        w.staves.clear();
        EXPECT_TRUE(g == w) << "track fields differ";
        ASSERT_EQ(gm.size(), wm.size());
        for (size_t m = 0; m < wm.size(); ++m) {
            ASSERT_EQ(gm[m].size(), wm[m].size());
            for (size_t v = 0; v < wm[m].size(); ++v) {
                ASSERT_EQ(gm[m][v].size(), wm[m][v].size());
                for (size_t b = 0; b < wm[m][v].size(); ++b) {
                    SCOPED_TRACE("measure " + std::to_string(m) + " voice " + std::to_string(v) + " beat " +
                                 std::to_string(b));
                    const Beat& gb = gm[m][v][b];
                    const Beat& wb = wm[m][v][b];
                    // Chord, mix table and notes are reported before the whole beat. If only "beat
                    // fields" fails, the difference lies in another member, such as text, tuplet
                    // or displayFlags.
                    EXPECT_TRUE(gb.chord == wb.chord) << "chord";
                    EXPECT_TRUE(gb.mixTableChange == wb.mixTableChange) << "mix table";
                    ASSERT_EQ(gb.notes.size(), wb.notes.size());
                    for (size_t n = 0; n < wb.notes.size(); ++n) {
                        EXPECT_TRUE(gb.notes[n] == wb.notes[n]) << "note " << n;
                    }
                    EXPECT_TRUE(gb == wb) << "beat fields";
                }
            }
        }
    }
}

class GPBinaryRoundTrip : public testing::TestWithParam<int> {};

// One song serves as both the writer's input and the expected result of reading its bytes back.
TEST_P(GPBinaryRoundTrip, ReadsWhatWasWritten) {
    const int version = GetParam();
    const gpdoc::GPDocument song = makeSong(version);
    const std::vector<char> bytes = gptest::writeSong(song, version);
    gpdoc::GPBinaryReader reader(bytes);
    const auto doc = reader.read();
    expectSame(*doc, song);
}

// 406 and 520 take the same branches in makeSong as 400 and 510, so for them only the version
// number itself changes what is written and read.
INSTANTIATE_TEST_SUITE_P(Versions, GPBinaryRoundTrip, testing::Values(300, 400, 406, 500, 510, 520));

}  // namespace
