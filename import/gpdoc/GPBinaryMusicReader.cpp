// The music of GP3, GP4 and GP5 files: voices, beats with their effects, chords and mix table
// changes, notes with their effects, bends.

#include "import/gpdoc/GPBinaryReader.h"

#include "foundation/base/Limits.h"

#include <utility>

namespace gpdoc {

namespace lim = marqo::limits;

namespace {

// Smallest beat: flags, duration, string flags.
constexpr size_t kMinBeatBytes = 3;
// A bend point: position, height, vibrato flag.
constexpr size_t kBendPointBytes = 4 + 4 + 1;

}  // namespace

// The count is bounded and its memory charged to the song's budget before reserve, so a huge count
// fails before space is taken for it.
Voice GPBinaryReader::readVoice(int stringCount) {
    const int32_t beats = in_.readCount("beat count", lim::kGpMaxBeatsPerVoice, kMinBeatBytes);
    chargeRecords(static_cast<size_t>(beats), sizeof(Beat));
    Voice voice;
    voice.reserve(static_cast<size_t>(beats));
    for (int32_t i = 0; i < beats; ++i) voice.push_back(readBeat(stringCount));
    return voice;
}

// Draws on one budget for the whole song, which read() sets to kGpMaxSongBytes. readVoice charges
// its beats in one go, readBeat its notes one by one. Comparing before subtracting keeps the
// budget from passing below zero.
void GPBinaryReader::chargeRecords(size_t count, size_t bytesEach) {
    // count is at most kGpMaxBeatsPerVoice or 1: the product cannot overflow.
    if (count * bytesEach > songBytesLeft_) in_.fail("the song builds more than the size limit");
    songBytesLeft_ -= count * bytesEach;
}

// Fields are read in file order, which is not the order of the flag bits. The format has no field
// lengths to resynchronise on, so reading one optional field too many or too few shifts everything
// after it.
Beat GPBinaryReader::readBeat(int stringCount) {
    Beat beat;
    const uint8_t flags = in_.readByte();
    beat.status = (flags & 0x40) ? in_.readByte() : 1;  // 0 empty, 1 normal, 2 rest
    beat.duration = in_.readSignedByte();
    // The low byte is taken as signed. A stored 3 gives Tuplet{3, 2}, a 5 gives {5, 4} and a 12
    // gives {12, 8}.
    if (flags & 0x20) {
        // Stored as an int32; only its low byte counts. The "in the time of" follows from it.
        const int32_t enters = static_cast<int8_t>(in_.readInt() & 0xff);
        int32_t times = 1;
        if (enters == 3) {
            times = 2;
        } else if (enters >= 4 && enters <= 7) {
            times = 4;
        } else if (enters > 8) {
            times = 8;
        }
        beat.tuplet = Tuplet{enters, times};
    }
    if (flags & 0x02) beat.chord = readChord();
    if (flags & 0x04) beat.text = in_.readIntByteSizeString();
    if (flags & 0x08) readBeatEffects(beat);
    if (flags & 0x10) beat.mixTableChange = readMixTableChange();
    if (flags & 0x01) beat.dots = 1;

    // Bit 6 is the highest string (string index stringCount - 1), bit 0 the seventh from the top.
    const uint8_t strings = in_.readByte();
    // On a six-string track bit 6 gives index 5 and bit 1 gives index 0, while bit 0 gives -1 and
    // is dropped. Notes therefore end up in beat.notes from the highest string down.
    for (int k = 0; k < 7; ++k) {
        if (!(strings & (1u << (6 - k)))) continue;
        chargeRecords(1, sizeof(Note));
        // Read before the index is tested: a note that will be dropped still has its bytes in the
        // file, and the next note starts after them.
        Note note = readNote();
        const int32_t index = stringCount - 1 - k;
        if (index < 0) {
            ++droppedNotes_;  // a string above the staff's count: read and left out
            continue;
        }
        note.string = index;
        beat.notes.push_back(std::move(note));
    }

    if (v5()) {
        // Bit 0x800 of this field announces one more byte, so the field has to be read even if its
        // other bits are of no interest.
        beat.displayFlags = in_.readShort();
        if (*beat.displayFlags & 0x800) beat.breakSecondaryBeams = in_.readByte();
    }
    return beat;
}

// v4() holds for version 4 and later, GP5 included. GP3 has a single flag byte, so e2 stays 0
// there and the function returns early after its own layout of the 0x20 and 0x40 fields.
void GPBinaryReader::readBeatEffects(Beat& beat) {
    const uint8_t e1 = in_.readByte();
    const uint8_t e2 = v4() ? in_.readByte() : 0;
    beat.vibrato = e1 & 0x01;
    beat.wideVibrato = e1 & 0x02;
    beat.naturalHarmonic = e1 & 0x04;
    beat.artificialHarmonic = e1 & 0x08;
    beat.fadeIn = e1 & 0x10;

    if (!v4()) {
        if (e1 & 0x20) {
            // 0 = tremolo bar with its depth; 1..3 tapping, slapping, popping (value unused).
            beat.slapEffect = in_.readByte();
            // The int32 follows the effect byte whatever its value, so it is read first and stored
            // only for the tremolo bar.
            const int32_t value = in_.readInt();
            if (*beat.slapEffect == 0) beat.tremoloBarValue = value;
        }
        if (e1 & 0x40) {
            beat.strokeFirst = in_.readSignedByte();
            beat.strokeSecond = in_.readSignedByte();
        }
        return;
    }

    beat.rasgueado = e2 & 0x01;
    // From here the fields alternate between the two flag bytes: slap code (e1), tremolo bar (e2),
    // stroke (e1), pick stroke (e2). Grouping the tests by flag byte would break the file order.
    if (e1 & 0x20) beat.slapEffectCode = in_.readSignedByte();
    if (e2 & 0x04) beat.tremoloBar = readBend();
    if (e1 & 0x40) {
        beat.strokeFirst = in_.readSignedByte();
        beat.strokeSecond = in_.readSignedByte();
    }
    if (e2 & 0x02) beat.pickStroke = in_.readSignedByte();
}

// Chooses among three layouts. The leading flag separates the short old form from the full
// diagram, and the version then separates the GP3 diagram from the later one.
Chord GPBinaryReader::readChord() {
    Chord c;
    c.newFormat = in_.readBool();
    if (!c.newFormat) {
        c.name = in_.readIntByteSizeString();
        c.firstFret = in_.readInt();
        // In the old form a first fret of 0 means that no frets are stored. Otherwise six follow,
        // and frets stays empty without them.
        if (c.firstFret != 0) {
            c.frets.resize(6);
            for (auto& f : c.frets) f = in_.readInt();
        }
        return c;
    }
    if (v4()) {
        readChordV4(c);
        return c;
    }
    // GP3 diagram: 124 bytes after the format flag.
    c.sharp = in_.readBool();
    in_.skip(3);  // unused
    c.root = in_.readInt();
    c.chordType = in_.readInt();
    c.extension = in_.readInt();
    c.bass = in_.readInt();
    c.tonality = in_.readInt();
    c.add = in_.readBool();
    // A fixed field: the length byte and 22 bytes of text, 23 in all, however short the name is.
    c.name = in_.readByteSizeString(22);
    c.fifth = in_.readInt();
    c.ninth = in_.readInt();
    c.eleventh = in_.readInt();
    c.firstFret = in_.readInt();
    c.frets.resize(6);
    for (auto& f : c.frets) f = in_.readInt();
    c.barreCount = in_.readInt();
    // Both barre slots are stored whatever barreCount says, so the count must not decide how much
    // is read. The frets come first, then the starts, then the ends.
    c.barreFrets.resize(2);
    for (auto& f : c.barreFrets) f = in_.readInt();
    c.barreStarts.resize(2);
    for (auto& f : c.barreStarts) f = in_.readInt();
    c.barreEnds.resize(2);
    for (auto& f : c.barreEnds) f = in_.readInt();
    c.omissions.resize(7);
    for (size_t i = 0; i < 7; ++i) c.omissions[i] = in_.readBool();
    in_.skip(1);  // unused
    return c;
}

// Fills the chord that readChord began, whose format flag is already consumed. Field widths differ
// from the GP3 diagram one by one: the bass and tonality stay 32 bits wide while the barre fields
// shrink to bytes.
void GPBinaryReader::readChordV4(Chord& c) {
    // GP4 and GP5 diagram: 106 bytes after the format flag. The analysis codes shrink to bytes,
    // seven strings and five barres are stored, and fingering follows.
    c.sharp = in_.readBool();
    in_.skip(3);  // unused
    c.root = in_.readByte();
    c.chordType = in_.readByte();
    c.extension = in_.readByte();
    c.bass = in_.readInt();
    c.tonality = in_.readInt();
    c.add = in_.readBool();
    c.name = in_.readByteSizeString(22);
    c.fifth = in_.readByte();
    c.ninth = in_.readByte();
    c.eleventh = in_.readByte();
    c.firstFret = in_.readInt();
    c.frets.resize(7);
    for (auto& f : c.frets) f = in_.readInt();
    c.barreCount = in_.readByte();
    c.barreFrets.resize(5);
    for (auto& f : c.barreFrets) f = in_.readByte();
    c.barreStarts.resize(5);
    for (auto& f : c.barreStarts) f = in_.readByte();
    c.barreEnds.resize(5);
    for (auto& f : c.barreEnds) f = in_.readByte();
    c.omissions.resize(7);
    for (size_t i = 0; i < 7; ++i) c.omissions[i] = in_.readBool();
    in_.skip(1);  // unused
    // Unused, yet they must be passed over, or the beat's next field would be read from inside the
    // diagram.
    in_.skip(7);  // fingering per string, not used
    in_.skip(1);  // whether the fingering is shown, not used
}

// Reads the new values first and their transitions afterwards. A negative value means "no change"
// and has no transition byte.
MixTableChange GPBinaryReader::readMixTableChange() {
    MixTableChange m;
    m.instrument = in_.readSignedByte();
    if (v5()) {
        // The sound-engine instrument record.
        m.rseInstrument = in_.readInt();
        m.rseUnknown = in_.readInt();
        m.rseSoundBank = in_.readInt();
        // Version 5.00 spends 2 + 1 bytes here and one more just below, later ones a single int32:
        // four bytes either way, divided differently.
        if (v50()) {
            m.rseEffectNumber = in_.readShort();
            in_.skip(1);
        } else {
            m.rseEffectNumber = in_.readInt();
        }
    }
    if (v50()) in_.skip(1);  // unused in 5.00
    m.volume = in_.readSignedByte();
    m.balance = in_.readSignedByte();
    m.chorus = in_.readSignedByte();
    m.reverb = in_.readSignedByte();
    m.phaser = in_.readSignedByte();
    m.tremolo = in_.readSignedByte();
    if (v5()) m.tempoName = in_.readIntByteSizeString();
    m.tempo = in_.readInt();

    // A transition follows each value that changes (value >= 0), in the same order.
    const std::pair<int8_t, uint8_t*> changes[] = {
        {m.volume, &m.volumeTransition}, {m.balance, &m.balanceTransition}, {m.chorus, &m.chorusTransition},
        {m.reverb, &m.reverbTransition}, {m.phaser, &m.phaserTransition},   {m.tremolo, &m.tremoloTransition},
    };
    // Each pair holds a copy of the value and a pointer into m, so the byte lands in the result.
    // Zero counts as a change: with volume 12, tremolo 0 and the other four at -1, exactly two
    // bytes are read.
    for (const auto& [value, transition] : changes) {
        if (value >= 0) *transition = in_.readByte();
    }
    // The tempo is handled apart from the table because it is an int32 and, from 5.10 on, its
    // transition is followed by the hide flag. Without a tempo change neither is stored.
    if (m.tempo >= 0) {
        m.tempoTransition = in_.readByte();
        if (v51()) m.hideTempo = in_.readBool();
    }
    if (v4()) m.allTracks = in_.readByte();
    if (v5()) m.wah = in_.readByte();
    if (v51()) {
        m.rseEffectName = in_.readIntByteSizeString();
        m.rseEffectCategory = in_.readIntByteSizeString();
    }
    return m;
}

Note GPBinaryReader::readNote() {
    Note n;
    const uint8_t flags = in_.readByte();
    n.heavyAccent = flags & 0x02;
    n.ghost = flags & 0x04;
    n.accent = flags & 0x40;
    // Flag 0x20 covers two separate fields, this type byte and the fret further down. The
    // velocity, under its own flag, lies between them, so the two tests cannot be merged.
    if (flags & 0x20) {
        const uint8_t type = in_.readByte();  // 1 normal, 2 tied, 3 dead
        n.tied = type == 2;
        n.dead = type == 3;
    }
    // Flag 0x01 depends on the version: before GP5 it announces these two bytes, in GP5 an 8-byte
    // double after the fingers.
    if (!v5() && (flags & 0x01)) {
        n.independentDuration = in_.readSignedByte();
        n.independentTuplet = in_.readSignedByte();
    }
    if (flags & 0x10) n.velocity = in_.readByte();
    if (flags & 0x20) n.fret = in_.readSignedByte();
    if (flags & 0x80) {
        n.leftFinger = in_.readSignedByte();
        n.rightFinger = in_.readSignedByte();
    }
    if (v5()) {
        if (flags & 0x01) n.durationPercent = in_.readDouble();
        // Present in every GP5 note, with no flag of its own.
        n.swapAccidentals = (in_.readByte() & 0x02) != 0;
    }
    if (flags & 0x08) readNoteEffects(n);
    return n;
}

// Works like readBeatEffects: one flag byte in GP3, two from version 4 on, with n2 left at 0 for
// GP3.
void GPBinaryReader::readNoteEffects(Note& note) {
    const uint8_t n1 = in_.readByte();
    const uint8_t n2 = v4() ? in_.readByte() : 0;
    if (n1 & 0x01) note.bend = readBend();
    note.hopoOrigin = n1 & 0x02;
    // In GP3 this bit is the whole slide information. Later versions store the kind of slide under
    // bit 0x08 of n2, read below.
    if (!v4()) note.shiftSlide = n1 & 0x04;
    note.letRing = n1 & 0x08;
    if (n1 & 0x10) {
        Grace g;
        // GP5 stores the transition before the duration and appends a flags byte. The older layout
        // has the two the other way round and a signed transition.
        if (v5()) {
            g.fret = in_.readByte();
            g.velocity = in_.readByte();
            g.transition = in_.readByte();
            g.duration = in_.readByte();
            g.flags = in_.readByte();
        } else {
            g.fret = in_.readByte();
            g.velocity = in_.readByte();
            g.duration = in_.readByte();
            g.transition = in_.readSignedByte();
        }
        note.grace = g;
    }
    if (!v4()) return;

    note.staccato = n2 & 0x01;
    note.palmMute = n2 & 0x02;
    if (n2 & 0x04) note.tremoloPicking = in_.readSignedByte();
    if (n2 & 0x08) {
        if (v5()) {
            setSlideFlags(note, in_.readByte());
        } else {
            // Version 4 stores one slide kind as a number; other values are no slide.
            switch (in_.readSignedByte()) {
                case -2:
                    note.slideInFromAbove = true;
                    break;
                case -1:
                    note.slideInFromBelow = true;
                    break;
                case 1:
                    note.shiftSlide = true;
                    break;
                case 2:
                    note.legatoSlide = true;
                    break;
                case 3:
                    note.slideOutDown = true;
                    break;
                case 4:
                    note.slideOutUp = true;
                    break;
                default:
                    break;
            }
        }
    }
    if (n2 & 0x10) {
        Harmonic h;
        h.type = in_.readByte();
        // Version 4 stores the type byte alone. In GP5 the type decides the length: three more
        // bytes for type 2, one for type 3, none for the rest.
        if (v5()) {
            if (h.type == 2) {  // artificial: the sounding pitch
                h.pitch = in_.readByte();
                h.accidental = in_.readSignedByte();
                h.octave = in_.readByte();
            } else if (h.type == 3) {  // tapped: the tapped fret
                h.fret = static_cast<double>(in_.readByte());
            }
        }
        note.harmonic = h;
    }
    if (n2 & 0x20) {
        note.trillFret = in_.readSignedByte();
        note.trillPeriod = in_.readSignedByte();
    }
    note.vibrato = n2 & 0x40;
}

// Shared by note bends and the beat's tremolo bar, which use the same record. Positions and
// heights keep the file's numbers, unscaled, as floats.
Bend GPBinaryReader::readBend() {
    Bend b;
    b.type = in_.readByte();
    b.value = in_.readInt();
    // The count is checked against the point limit, with the 9 bytes a point takes, before reserve
    // relies on it.
    const int32_t points = in_.readCount("bend point count", lim::kGpMaxBendPoints, kBendPointBytes);
    b.points.reserve(static_cast<size_t>(points));
    for (int32_t i = 0; i < points; ++i) {
        BendPoint p;
        p.position = static_cast<float>(in_.readInt());
        p.value = static_cast<float>(in_.readInt());
        p.vibrato = in_.readBool();
        b.points.push_back(p);
    }
    return b;
}

}  // namespace gpdoc
