#pragma once
// The song exactly as a Guitar Pro file describes it, before the application's own model is made.
// The binary reader (GP3, GP4, GP5) and the score XML reader ("score.gpif" inside GPX and zipped
// GP files) fill it; the tablature importer and the play-order expander read it.
//
// Plain records with public fields and no behaviour beyond member-wise copy and equality (and one
// decoder of a bit set both readers share).
// Conventions:
//  - std::optional fields are empty when the file did not give the value.
//  - Text is UTF-8 in std::u8string (the binary reader maps each stored byte to the code point
//    of the same value first).
//  - Strings of a staff are numbered 0 for the lowest-pitched string upwards, both in
//    Staff::tuning and in Note::string.
//  - Time is a duration code with dots and a tuplet per beat; the importer computes ticks.
//
// Invariants the readers guarantee: every staff's `measures` has one entry per measure header
// (binary files), and `midiChannels` always holds portCount x channelCount entries.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace gpdoc {

struct MasterEffect {
    int32_t volume = 0;
    int32_t reverb = 0;
    std::vector<int16_t> equalizer;  // 11 bands, each from a signed byte

    bool operator==(const MasterEffect&) const = default;
};

// Page layout as stored; kept, never interpreted.
struct PageSetup {
    int32_t pageWidth = 0;
    int32_t pageHeight = 0;
    int32_t marginLeft = 0;
    int32_t marginRight = 0;
    int32_t marginTop = 0;
    int32_t marginBottom = 0;
    int32_t scoreSizePercent = 0;
    int16_t headerFooterFlags = 0;
    std::array<std::u8string, 10> templates;  // header and footer templates, in file order

    bool operator==(const PageSetup&) const = default;
};

struct MidiChannel {
    int8_t instrument = 0;  // low byte of the stored 32-bit program number
    uint8_t volume = 0;
    uint8_t balance = 0;
    uint8_t chorus = 0;
    uint8_t reverb = 0;
    uint8_t phaser = 0;
    uint8_t tremolo = 0;
    uint8_t unused1 = 0;  // kept as stored; nothing gives them a meaning
    uint8_t unused2 = 0;

    bool operator==(const MidiChannel&) const = default;
};

struct MeasureHeader {
    std::optional<uint8_t> numerator;            // only where the file changes the time signature
    std::optional<uint8_t> denominator;          // only where the file changes the time signature
    std::optional<std::vector<uint32_t>> beams;  // GP5 beam grouping (four values)
    std::optional<int8_t> keyRoot;
    std::optional<int8_t> keyType;
    // On a repeat close: how many times the block is played in all (empty means 2).
    std::optional<uint8_t> repeatCount;
    // Passes (1-based) of the enclosing repeat on which this measure is played; empty = every pass.
    std::set<uint8_t> alternateEndings;
    std::optional<std::u8string> markerName;
    std::optional<int32_t> markerColor;
    std::optional<uint8_t> tripletFeel;  // GP5 per-measure code
    std::optional<int32_t> tempo;        // quarter notes per minute from this measure on (score.gpif)
    bool repeatOpen = false;
    bool repeatClose = false;
    bool doubleBar = false;

    bool operator==(const MeasureHeader&) const = default;
};

struct BendPoint {
    float position = 0;  // the stored integer position
    float value = 0;     // the stored integer height
    bool vibrato = false;

    bool operator==(const BendPoint&) const = default;
};

// A note bend or a tremolo bar curve.
struct Bend {
    uint8_t type = 0;
    int32_t value = 0;
    std::vector<BendPoint> points;

    bool operator==(const Bend&) const = default;
};

struct Grace {
    std::optional<uint8_t> flags;  // GP5
    int32_t fret = 0;
    int32_t velocity = 0;
    int32_t transition = 0;
    int32_t duration = 0;

    bool operator==(const Grace&) const = default;
};

struct Harmonic {
    int32_t type = 0;                   // 1 natural, 2 artificial, 3 tapped, 4 pinch, 5 semi, 6 feedback
    std::optional<int32_t> pitch;       // artificial harmonic
    std::optional<int32_t> accidental;  // artificial harmonic
    std::optional<int32_t> octave;      // artificial harmonic
    std::optional<double> fret;         // where the harmonic sounds or is tapped

    bool operator==(const Harmonic&) const = default;
};

struct LyricLine {
    int32_t startMeasure = 0;  // 0-based index of the measure where the line starts
    std::u8string text;

    bool operator==(const LyricLine&) const = default;
};

struct Lyrics {
    bool dispatched = false;       // score.gpif only
    int32_t trackNumber = 0;       // 1-based number of the track the lyrics belong to
    std::vector<LyricLine> lines;  // binary files always give five

    bool operator==(const Lyrics&) const = default;
};

struct Tuplet {
    int32_t enters = 0;  // notes played
    int32_t times = 0;   // in the time of

    bool operator==(const Tuplet&) const = default;
};

struct Chord {
    bool newFormat = false;  // which of the two stored layouts was read
    bool sharp = false;
    int32_t root = 0;
    int32_t chordType = 0;
    int32_t extension = 0;
    int32_t bass = 0;
    int32_t tonality = 0;
    bool add = false;
    std::u8string name;
    int32_t fifth = 0;
    int32_t ninth = 0;
    int32_t eleventh = 0;
    int32_t firstFret = 0;
    std::vector<int32_t> frets;  // fret per string as stored (GP3 and old layout: six; GP4/GP5: seven)
    int32_t barreCount = 0;
    std::vector<int32_t> barreFrets;   // GP3: two entries; GP4/GP5: five
    std::vector<int32_t> barreStarts;  // GP3: two entries; GP4/GP5: five
    std::vector<int32_t> barreEnds;    // GP3: two entries; GP4/GP5: five
    std::vector<bool> omissions;       // seven entries

    bool operator==(const Chord&) const = default;
};

// Instrument, volume, tempo and effect changes at a beat. A negative value means no change;
// a transition is read only for a changed value.
struct MixTableChange {
    int8_t instrument = 0;
    int8_t volume = 0;
    uint8_t volumeTransition = 0;
    int8_t balance = 0;
    uint8_t balanceTransition = 0;
    int8_t chorus = 0;
    uint8_t chorusTransition = 0;
    int8_t reverb = 0;
    uint8_t reverbTransition = 0;
    int8_t phaser = 0;
    uint8_t phaserTransition = 0;
    int8_t tremolo = 0;
    uint8_t tremoloTransition = 0;
    std::optional<std::u8string> tempoName;  // GP5
    int32_t tempo = 0;                       // quarter notes per minute; negative = no change
    std::optional<bool> hideTempo;           // GP5.10 and later
    uint8_t tempoTransition = 0;
    std::optional<uint8_t> allTracks;                // GP4 and later: apply-to-all-tracks flags as stored
    std::optional<uint8_t> wah;                      // GP5
    std::optional<std::u8string> rseEffectName;      // GP5.10 and later
    std::optional<std::u8string> rseEffectCategory;  // GP5.10 and later
    std::optional<int32_t> rseInstrument;            // GP5 sound-engine instrument record
    std::optional<int32_t> rseUnknown;
    std::optional<int32_t> rseSoundBank;
    std::optional<int32_t> rseEffectNumber;

    bool operator==(const MixTableChange&) const = default;
};

struct Note {
    bool tied = false;  // continues the note before it on the same string
    bool dead = false;
    bool palmMute = false;
    bool hopoOrigin = false;       // a hammer-on or pull-off leads from this note to the next
    bool hopoDestination = false;  // a hammer-on or pull-off arrives here (score.gpif)
    bool letRing = false;
    bool staccato = false;
    bool vibrato = false;
    bool heavyAccent = false;
    bool accent = false;
    bool ghost = false;
    bool shiftSlide = false;
    bool legatoSlide = false;
    bool slideOutUp = false;
    bool slideOutDown = false;
    bool slideInFromAbove = false;
    bool slideInFromBelow = false;
    std::optional<int32_t> string;               // 0 = lowest string
    std::optional<int32_t> independentDuration;  // GP3/GP4 time-independent duration code
    std::optional<double> durationPercent;       // GP5
    std::optional<int32_t> independentTuplet;    // GP3/GP4
    std::optional<uint8_t> velocity;             // dynamic code as stored
    std::optional<int32_t> fret;
    std::optional<int32_t> leftFinger;
    std::optional<int32_t> rightFinger;
    std::optional<bool> swapAccidentals;  // GP5
    std::optional<Bend> bend;
    std::optional<Grace> grace;
    std::optional<int32_t> tremoloPicking;  // speed code
    std::optional<Harmonic> harmonic;
    std::optional<int32_t> trillFret;
    std::optional<int32_t> trillPeriod;

    bool operator==(const Note&) const = default;
};

// The slide bit set of GP5 notes and of the score's "Slide" property: 1 shift, 2 legato, 4 out
// downwards, 8 out upwards, 16 in from below, 32 in from above.
inline void setSlideFlags(Note& note, int32_t flags) {
    note.shiftSlide = flags & 0x01;
    note.legatoSlide = flags & 0x02;
    note.slideOutDown = flags & 0x04;
    note.slideOutUp = flags & 0x08;
    note.slideInFromBelow = flags & 0x10;
    note.slideInFromAbove = flags & 0x20;
}

struct Beat {
    // 0 empty, 1 normal, 2 rest. The binary reader stores 1 when the file gives none; the score
    // reader leaves 0.
    int32_t status = 0;
    // -2 whole, -1 half, 0 quarter, 1 eighth, 2 sixteenth, 3 thirty-second, 4 sixty-fourth, ...
    int32_t duration = 0;
    int32_t dots = 0;
    std::optional<Tuplet> tuplet;
    std::optional<Chord> chord;
    std::optional<std::u8string> text;
    std::optional<MixTableChange> mixTableChange;
    bool vibrato = false;
    bool wideVibrato = false;
    bool naturalHarmonic = false;
    bool artificialHarmonic = false;
    bool fadeIn = false;
    bool rasgueado = false;                      // GP4 and later
    std::vector<Note> notes;                     // in file order (highest string first in binary files)
    std::optional<int16_t> displayFlags;         // GP5
    std::optional<uint8_t> breakSecondaryBeams;  // GP5, when displayFlags bit 11 is set
    std::optional<uint8_t> slapEffect;           // GP3: 0 = tremolo bar, else tap/slap/pop
    std::optional<int32_t> tremoloBarValue;      // GP3 tremolo bar depth
    std::optional<int8_t> pickStroke;            // GP4 and later
    std::optional<int8_t> strokeFirst;
    std::optional<int8_t> strokeSecond;
    std::optional<int8_t> slapEffectCode;  // GP4 and later: tapping, slapping or popping
    std::optional<Bend> tremoloBar;        // GP4 and later
    std::optional<Lyrics> lyrics;          // syllables sung on this beat, one line per lyric line

    bool operator==(const Beat&) const = default;
};

using Voice = std::vector<Beat>;
using Measure = std::vector<Voice>;

struct Staff {
    std::optional<std::u8string> name;  // score.gpif
    // One entry per measure header; each holds the measure's voices (GP5: two, GP3/GP4: one).
    std::vector<Measure> measures;
    std::vector<int32_t> tuning;  // MIDI note of each open string, lowest string first
    std::optional<int32_t> fretCount;
    std::optional<int32_t> stringCount;  // when empty the size of `tuning` counts
    int32_t capo = 0;                    // 0 = none

    bool operator==(const Staff&) const = default;
};

struct Track {
    uint8_t flags = 0;  // the file's track flags byte, as stored
    std::u8string name;
    std::optional<std::u8string> shortName;  // score.gpif only
    int32_t port = 0;
    int32_t channel = 0;
    int32_t effectChannel = 0;
    int32_t color = 0;
    // Lyrics kept as text (in binary files the song's lyrics block, given to the track it names).
    std::optional<Lyrics> lyrics;
    std::optional<int16_t> settings;  // GP5 track settings word
    std::optional<uint8_t> autoAccentuation;
    std::optional<uint8_t> midiBank;
    std::optional<uint8_t> humanize;
    std::optional<int32_t> rseInstrument;
    std::optional<int32_t> rseSoundBank;
    std::optional<int32_t> rseEffectNumber;
    std::optional<std::u8string> rseEffectName;      // GP5.10 and later
    std::optional<std::u8string> rseEffectCategory;  // GP5.10 and later
    std::vector<Staff> staves;  // the binary reader makes exactly one; the importer uses the first

    bool operator==(const Track&) const = default;
};

struct GPDocument {
    static constexpr int32_t kPortCount = 4;
    static constexpr int32_t kChannelCount = 16;

    std::u8string versionText;
    // 300, 400, 406, 500, 510, 520 (binary files); 600, 700, 800 (score.gpif); 0 when not known.
    int32_t version = 0;
    std::u8string title;
    std::u8string subtitle;
    std::u8string artist;
    std::u8string album;
    std::u8string words;
    std::u8string music;
    std::u8string wordsAndMusic;
    std::u8string copyright;
    std::u8string tabber;
    std::u8string instructions;
    std::vector<std::u8string> notices;
    std::optional<bool> tripletFeel;           // GP3 and GP4
    std::optional<MasterEffect> masterEffect;  // GP5.10 and later
    std::optional<PageSetup> pageSetup;        // GP5
    std::optional<std::u8string> tempoName;    // GP5
    std::optional<int32_t> tempo;              // quarter notes per minute
    std::optional<bool> hideTempo;             // GP5.10 and later
    std::optional<int32_t> key;
    std::optional<int32_t> octave;  // as stored (GP4 and GP5)
    int32_t portCount = kPortCount;
    int32_t channelCount = kChannelCount;
    // [port][channel]; always portCount x channelCount entries, zeroed at construction.
    std::vector<std::vector<MidiChannel>> midiChannels =
        std::vector<std::vector<MidiChannel>>(kPortCount, std::vector<MidiChannel>(kChannelCount));
    std::optional<std::array<int16_t, 19>> directions;  // GP5 direction signs, as stored
    std::optional<int32_t> masterReverb;                // GP5
    std::vector<MeasureHeader> measureHeaders;
    std::vector<Track> tracks;

    bool operator==(const GPDocument&) const = default;
};

}  // namespace gpdoc
