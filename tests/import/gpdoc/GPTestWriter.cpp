/*
 * Turns a GPDocument into the byte stream of a version 3, 4 or 5 song file and supplies small
 * starting documents for tests to fill in. writeSong runs a one-use Writer that walks the document
 * from the song texts through headers and tracks to the beats. The steps append to one shared
 * buffer, so the order of the calls is the file layout. Flag bytes go out ahead of the fields they
 * announce, so a flag and its field must depend on the same condition. The version argument, not
 * the document's own version field, decides which fields exist and how they are stored.
 */
#include "GPTestWriter.h"

#include <algorithm>

namespace gptest {

namespace {

// Copies code units one by one without conversion, so text outside ASCII comes out as its UTF-8
// bytes and the length counts bytes, not characters.
std::string ascii(const std::u8string& s) {
    return std::string(s.begin(), s.end());
}

// Keeps a reference to the document, which must outlive the writer. Unset optional fields that
// have a fixed place in the file get a default value, because leaving one out would shift
// everything behind it. Only the first staff of a track is written, so each track needs at least
// one.
class Writer {
  public:
    Writer(const gpdoc::GPDocument& doc, int version) : doc_(doc), version_(version) {}

    // Works once per object: the buffer is moved out at the end, so a second call would not start
    // from a known state.
    std::vector<char> write() {
        out_.byteSizeString(versionText(version_), 30);
        songInfo();
        if (v4()) lyrics();
        attributes();
        // No count precedes this table, so its size must be the one the reader expects. A default
        // document gives 4 ports of 16 channels, 64 records.
        for (const auto& port : doc_.midiChannels) {
            for (const auto& ch : port) {
                out_.intv(ch.instrument);
                for (int v : {ch.volume, ch.balance, ch.chorus, ch.reverb, ch.phaser, ch.tremolo, ch.unused1,
                              ch.unused2}) {
                    out_.byte(v);
                }
            }
        }
        if (v5()) {
            // The 19 slots are written even when the document has no directions; -1 then fills
            // each of them.
            for (int i = 0; i < 19; ++i) out_.shortv(doc_.directions ? (*doc_.directions)[i] : -1);
            out_.intv(doc_.masterReverb.value_or(0));
        }
        // Both counts precede both lists, since neither the headers nor the tracks are followed by
        // an end mark.
        out_.intv(static_cast<int64_t>(doc_.measureHeaders.size()));
        out_.intv(static_cast<int64_t>(doc_.tracks.size()));
        for (size_t k = 0; k < doc_.measureHeaders.size(); ++k) header(doc_.measureHeaders[k], k);
        for (size_t i = 0; i < doc_.tracks.size(); ++i) track(doc_.tracks[i], i);
        // Filler between the tracks and the first beat: two zero bytes for 500, one for later
        // versions, none for earlier ones.
        if (version_ == 500) out_.zeros(2);
        if (version_ > 500) out_.zeros(1);
        // Measures form the outer loop. Two measures and two tracks come out as measure 0 of track
        // 0, measure 0 of track 1, then measure 1 of each.
        for (size_t m = 0; m < doc_.measureHeaders.size(); ++m) {
            for (const auto& t : doc_.tracks) {
                const auto& staff = t.staves.front();
                // From 500 on a measure has exactly two voices. A missing one is written as an
                // empty voice, which is just a beat count of 0, and voices past the second are
                // dropped.
                const int voices = v5() ? 2 : 1;
                for (int v = 0; v < voices; ++v) {
                    const gpdoc::Voice empty;
                    // Throws std::out_of_range when the staff has fewer measures than the song has
                    // headers.
                    const auto& measure = staff.measures.at(m);
                    voice(v < static_cast<int>(measure.size()) ? measure[v] : empty, stringCount(staff));
                }
                if (v5()) out_.byte(0);
            }
        }
        return std::move(out_.data);
    }

  private:
    bool v4() const { return version_ >= 400; }
    bool v5() const { return version_ >= 500; }
    // True for 510 but not for 500, whose track and mix table records have a layout of their own.
    bool v51() const { return version_ > 500; }

    // An explicit count wins over the length of the tuning. It must not exceed that length, or the
    // tuning lookup in track() throws.
    static int stringCount(const gpdoc::Staff& s) {
        return s.stringCount.value_or(static_cast<int>(s.tuning.size()));
    }

    void songInfo() {
        for (const auto* s : {&doc_.title, &doc_.subtitle, &doc_.artist, &doc_.album, &doc_.words}) {
            out_.intByteSizeString(ascii(*s));
        }
        if (v5()) out_.intByteSizeString(ascii(doc_.music));
        for (const auto* s : {&doc_.copyright, &doc_.tabber, &doc_.instructions})
            out_.intByteSizeString(ascii(*s));
        out_.intv(static_cast<int64_t>(doc_.notices.size()));
        for (const auto& n : doc_.notices) out_.intByteSizeString(ascii(n));
        // Before 500 the triplet feel is one flag for the whole song; from 500 on header() writes
        // it for each measure.
        if (!v5()) out_.boolean(doc_.tripletFeel.value_or(false));
    }

    void lyrics() {
        const gpdoc::Lyrics* found = nullptr;
        for (const auto& t : doc_.tracks) {
            // There is one lyrics block per song, so the last track that has lyrics supplies it.
            if (t.lyrics) found = &*t.lyrics;
        }
        out_.intv(found ? found->trackNumber : 0);
        // Five lines are written whatever the document holds: missing ones start at measure 1 with
        // empty text, and lines past the fifth are dropped. startMeasure counts from 0 here but
        // from 1 in the file, so 0 is written as 1.
        for (size_t i = 0; i < 5; ++i) {
            if (found && i < found->lines.size()) {
                out_.intv(found->lines[i].startMeasure + 1);
                out_.intSizeString(ascii(found->lines[i].text));
            } else {
                out_.intv(1);
                out_.intSizeString("");
            }
        }
    }

    void attributes() {
        if (v51()) {
            const gpdoc::MasterEffect e = doc_.masterEffect.value_or(gpdoc::MasterEffect{});
            out_.intv(e.volume);
            out_.intv(e.reverb);
            // Eleven values go out regardless of the equalizer's length; a shorter one is filled
            // up with 0.
            for (size_t i = 0; i < 11; ++i) out_.byte(i < e.equalizer.size() ? e.equalizer[i] : 0);
        }
        if (v5()) {
            const gpdoc::PageSetup p = doc_.pageSetup.value_or(gpdoc::PageSetup{});
            for (int v : {p.pageWidth, p.pageHeight, p.marginLeft, p.marginRight, p.marginTop, p.marginBottom,
                          p.scoreSizePercent}) {
                out_.intv(v);
            }
            out_.shortv(p.headerFooterFlags);
            for (const auto& t : p.templates) out_.intByteSizeString(ascii(t));
            out_.intByteSizeString(ascii(doc_.tempoName.value_or(u8"")));
        }
        out_.intv(doc_.tempo.value_or(120));
        if (v51()) out_.boolean(doc_.hideTempo.value_or(false));
        // Key and octave trade widths at 500: the key is a byte and the octave an int from there
        // on, the reverse in version 4. Version 3 has no octave.
        if (v5()) {
            out_.byte(doc_.key.value_or(0));
            out_.intv(doc_.octave.value_or(0));
        } else {
            out_.intv(doc_.key.value_or(0));
            if (v4()) out_.byte(doc_.octave.value_or(0));
        }
    }

    // The flag byte tells the reader which of the following fields are there, so the fields must
    // follow in exactly this order. An unset numerator or denominator is left out instead of being
    // repeated from the previous measure.
    void header(const gpdoc::MeasureHeader& h, size_t k) {
        // From 500 on a zero byte separates headers, so the first one has none before it.
        if (v5() && k > 0) out_.byte(0);
        int flags = 0;
        if (h.numerator) flags |= 0x01;
        if (h.denominator) flags |= 0x02;
        if (h.repeatOpen) flags |= 0x04;
        if (h.repeatClose) flags |= 0x08;
        if (!h.alternateEndings.empty()) flags |= 0x10;
        if (h.markerName) flags |= 0x20;
        if (h.keyRoot) flags |= 0x40;
        if (h.doubleBar) flags |= 0x80;
        out_.byte(flags);
        if (h.numerator) out_.byte(*h.numerator);
        if (h.denominator) out_.byte(*h.denominator);
        if (h.repeatClose) {
            const int count = h.repeatCount.value_or(2);
            // Before 500 the count leaves out the first pass: the default of 2 is written as 1.
            out_.byte(v5() ? count : count - 1);
        }
        // GP3/GP4 store the number of the last pass the ending serves.
        if (!v5() && !h.alternateEndings.empty()) out_.byte(*h.alternateEndings.rbegin());
        if (h.markerName) {
            out_.intByteSizeString(ascii(*h.markerName));
            out_.intv(h.markerColor.value_or(0));
        }
        if (h.keyRoot) {
            out_.byte(*h.keyRoot);
            out_.byte(h.keyType.value_or(0));
        }
        if (v5()) {
            // Either half of the time signature brings the beam groups with it. A beams list that
            // is set needs at least four values, or at() throws.
            if (flags & 0x03) {
                const auto beams = h.beams.value_or(std::vector<uint32_t>{2, 2, 2, 2});
                for (size_t i = 0; i < 4; ++i) out_.byte(static_cast<int>(beams.at(i)));
            }
            int mask = 0;
            // Endings for passes 1 and 3 give 1 | 4 = 5.
            for (uint8_t pass : h.alternateEndings) {
                if (pass >= 1 && pass <= 8) mask |= 1 << (pass - 1);  // the byte holds passes 1..8
            }
            out_.byte(mask);  // written empty when the measure has no endings
            out_.byte(h.tripletFeel.value_or(0));
        }
    }

    void track(const gpdoc::Track& t, size_t index) {
        // Version 500 puts this byte before each track, later versions only before the first.
        if (version_ == 500 || (v51() && index == 0)) out_.byte(0);
        out_.byte(t.flags);
        out_.byteSizeString(ascii(t.name), 40);
        const auto& staff = t.staves.front();
        const int strings = stringCount(staff);
        out_.intv(strings);
        // The document lists strings in the opposite order to the file. With the tuning 40 45 50
        // 55 59 64, j = 0 writes 64, j = 5 writes 40, and the seventh slot gets 0.
        for (int j = 0; j < 7; ++j) out_.intv(j < strings ? staff.tuning.at(strings - 1 - j) : 0);
        out_.intv(t.port);
        out_.intv(t.channel);
        out_.intv(t.effectChannel);
        out_.intv(staff.fretCount.value_or(24));
        out_.intv(staff.capo);
        out_.intv(t.color);
        if (v5()) {
            out_.shortv(t.settings.value_or(0));
            out_.byte(t.autoAccentuation.value_or(0));
            out_.byte(t.midiBank.value_or(0));
            out_.byte(t.humanize.value_or(0));
            out_.zeros(24);
            out_.intv(t.rseInstrument.value_or(0));
            out_.zeros(4);
            out_.intv(t.rseSoundBank.value_or(0));
            if (version_ == 500) {
                out_.shortv(t.rseEffectNumber.value_or(0));
                out_.zeros(1);
            } else {
                out_.intv(t.rseEffectNumber.value_or(0));
            }
        }
        if (v51()) {
            out_.zeros(4);
            out_.intByteSizeString(ascii(t.rseEffectName.value_or(u8"")));
            out_.intByteSizeString(ascii(t.rseEffectCategory.value_or(u8"")));
        }
    }

    void voice(const gpdoc::Voice& v, int strings) {
        out_.intv(static_cast<int64_t>(v.size()));
        for (const auto& b : v) beat(b, strings);
    }

    void beat(const gpdoc::Beat& b, int strings) {
        // Decides whether the effect block exists at all, for every version alike. A version 3
        // beat with only a pickStroke therefore still gets a block, made of a single 0 byte.
        const bool effects = b.vibrato || b.wideVibrato || b.naturalHarmonic || b.artificialHarmonic ||
                             b.fadeIn || b.rasgueado || b.slapEffect || b.slapEffectCode || b.tremoloBar ||
                             b.strokeFirst || b.pickStroke;
        int flags = 0;
        if (b.dots) flags |= 0x01;
        if (b.chord) flags |= 0x02;
        if (b.text) flags |= 0x04;
        if (effects) flags |= 0x08;
        if (b.mixTableChange) flags |= 0x10;
        if (b.tuplet) flags |= 0x20;
        // Status 1 is the ordinary case and is left out; other values are written in full right
        // after the flags.
        if (b.status != 1) flags |= 0x40;
        out_.byte(flags);
        if (flags & 0x40) out_.byte(b.status);
        out_.byte(b.duration);
        if (b.tuplet) out_.intv(b.tuplet->enters);
        if (b.chord) chord(*b.chord);
        if (b.text) out_.intByteSizeString(ascii(*b.text));
        if (effects) beatEffects(b);
        if (b.mixTableChange) mix(*b.mixTableChange);

        std::vector<const gpdoc::Note*> notes;
        for (const auto& n : b.notes) notes.push_back(&n);
        // The bit mask below is matched with notes from its high bit down, so they must go out by
        // falling string index. Sorting pointers leaves the document's own order alone. Each note
        // must have its string set.
        std::sort(notes.begin(), notes.end(), [](auto* a, auto* c) { return *a->string > *c->string; });
        int stringFlags = 0;
        // The last string always lands on bit 6. With 6 strings, index 5 gives 1 << 6 and index 0
        // gives 1 << 1; a seventh string reaches bit 0. Two notes on one string would share a bit,
        // and the mask would then announce fewer notes than follow.
        for (const auto* n : notes) stringFlags |= 1 << (6 - (strings - 1 - *n->string));
        out_.byte(stringFlags);
        for (const auto* n : notes) note(*n);
        if (v5()) {
            out_.shortv(b.displayFlags.value_or(0));
            // Bit 0x800 announces the extra byte, so breakSecondaryBeams is dropped unless
            // displayFlags has that bit.
            if (b.displayFlags.value_or(0) & 0x800) out_.byte(b.breakSecondaryBeams.value_or(0));
        }
    }

    void beatEffects(const gpdoc::Beat& b) {
        int e1 = 0;
        int e2 = 0;
        if (b.vibrato) e1 |= 0x01;
        if (b.wideVibrato) e1 |= 0x02;
        if (b.naturalHarmonic) e1 |= 0x04;
        if (b.artificialHarmonic) e1 |= 0x08;
        if (b.fadeIn) e1 |= 0x10;
        if (b.slapEffect || b.slapEffectCode) e1 |= 0x20;
        if (b.strokeFirst) e1 |= 0x40;
        if (b.rasgueado) e2 |= 0x01;
        if (b.pickStroke) e2 |= 0x02;
        if (b.tremoloBar) e2 |= 0x04;
        out_.byte(e1);
        // Version 3 has one flag byte, so the effects held in e2 cannot be stored and are left
        // out.
        if (!v4()) {
            if (e1 & 0x20) {
                out_.byte(b.slapEffect.value_or(0));
                // tremoloBarValue shares the slap field's flag: it is written only if slapEffect
                // or slapEffectCode is set, and slapEffect may be set to 0 for that.
                out_.intv(b.tremoloBarValue.value_or(0));
            }
            if (e1 & 0x40) {
                out_.byte(*b.strokeFirst);
                out_.byte(b.strokeSecond.value_or(0));
            }
            return;
        }
        out_.byte(e2);
        if (e1 & 0x20) out_.byte(b.slapEffectCode.value_or(0));
        if (b.tremoloBar) bend(*b.tremoloBar);
        if (e1 & 0x40) {
            out_.byte(*b.strokeFirst);
            out_.byte(b.strokeSecond.value_or(0));
        }
        if (b.pickStroke) out_.byte(*b.pickStroke);
    }

    // The leading boolean selects one of two layouts. The lists are read with at(), so one shorter
    // than the layout needs throws instead of producing a short record.
    void chord(const gpdoc::Chord& c) {
        out_.boolean(c.newFormat);
        if (!c.newFormat) {
            out_.intByteSizeString(ascii(c.name));
            out_.intv(c.firstFret);
            // A first fret of 0 stands for a chord without a diagram, so no frets follow it.
            if (c.firstFret != 0) {
                for (size_t i = 0; i < 6; ++i) out_.intv(c.frets.at(i));
            }
            return;
        }
        out_.boolean(c.sharp);
        out_.zeros(3);
        if (v4()) {
            out_.byte(c.root);
            out_.byte(c.chordType);
            out_.byte(c.extension);
        } else {
            out_.intv(c.root);
            out_.intv(c.chordType);
            out_.intv(c.extension);
        }
        out_.intv(c.bass);
        out_.intv(c.tonality);
        out_.boolean(c.add);
        out_.byteSizeString(ascii(c.name), 22);
        const size_t strings = v4() ? 7 : 6;
        const size_t barres = v4() ? 5 : 2;
        // Fields that are bytes from version 4 on are ints in version 3; this keeps the order of
        // the fields in one place for both.
        auto value = [&](int v) { v4() ? out_.byte(v) : out_.intv(v); };
        value(c.fifth);
        value(c.ninth);
        value(c.eleventh);
        out_.intv(c.firstFret);
        for (size_t i = 0; i < strings; ++i) out_.intv(c.frets.at(i));
        value(c.barreCount);
        for (const auto* list : {&c.barreFrets, &c.barreStarts, &c.barreEnds}) {
            for (size_t i = 0; i < barres; ++i) value(list->at(i));
        }
        for (size_t i = 0; i < 7; ++i) out_.boolean(c.omissions.at(i));
        out_.zeros(1);
        if (v4()) out_.zeros(8);  // fingering and its display flag
    }

    // Negative values mark settings that the change leaves alone. They are still written, as they
    // hold a fixed place, but have no transition byte later on.
    void mix(const gpdoc::MixTableChange& m) {
        out_.byte(m.instrument);
        if (v5()) {
            out_.intv(m.rseInstrument.value_or(0));
            out_.intv(m.rseUnknown.value_or(0));
            out_.intv(m.rseSoundBank.value_or(0));
            if (version_ == 500) {
                out_.shortv(m.rseEffectNumber.value_or(0));
                out_.zeros(1);
            } else {
                out_.intv(m.rseEffectNumber.value_or(0));
            }
        }
        if (version_ == 500) out_.zeros(1);
        for (int v : {m.volume, m.balance, m.chorus, m.reverb, m.phaser, m.tremolo}) out_.byte(v);
        if (v5()) out_.intByteSizeString(ascii(m.tempoName.value_or(u8"")));
        out_.intv(m.tempo);
        const std::pair<int, int> changes[] = {
            {m.volume, m.volumeTransition}, {m.balance, m.balanceTransition},
            {m.chorus, m.chorusTransition}, {m.reverb, m.reverbTransition},
            {m.phaser, m.phaserTransition}, {m.tremolo, m.tremoloTransition},
        };
        // Transitions follow as a group after all the values. With volume 10, balance -1 and the
        // rest -1, only the volume transition is written.
        for (const auto& [value, transition] : changes) {
            if (value >= 0) out_.byte(transition);
        }
        if (m.tempo >= 0) {
            out_.byte(m.tempoTransition);
            if (v51()) out_.boolean(m.hideTempo.value_or(false));
        }
        if (v4()) out_.byte(m.allTracks.value_or(0));
        if (v5()) out_.byte(m.wah.value_or(0));
        if (v51()) {
            out_.intByteSizeString(ascii(m.rseEffectName.value_or(u8"")));
            out_.intByteSizeString(ascii(m.rseEffectCategory.value_or(u8"")));
        }
    }

    // Must agree with noteEffects() on what a version can store. A version 3 note that has only
    // vibrato gets false here, so neither the flag nor the block is written.
    bool hasNoteEffects(const gpdoc::Note& n) const {
        bool any = n.bend || n.hopoOrigin || n.letRing || n.grace || (!v4() && n.shiftSlide);
        if (v4()) {
            any = any || n.staccato || n.palmMute || n.tremoloPicking || n.shiftSlide || n.legatoSlide ||
                  n.slideOutDown || n.slideOutUp || n.slideInFromBelow || n.slideInFromAbove || n.harmonic ||
                  n.trillFret || n.vibrato;
        }
        return any;
    }

    void note(const gpdoc::Note& n) {
        // The same flag bit announces a percentage from 500 on and a duration with its tuplet
        // before that, so only the field belonging to the version counts.
        const bool timeIndependent = v5() ? n.durationPercent.has_value() : n.independentDuration.has_value();
        const bool typed = n.fret.has_value() || n.tied || n.dead;
        int flags = 0;
        if (timeIndependent) flags |= 0x01;
        if (n.heavyAccent) flags |= 0x02;
        if (n.ghost) flags |= 0x04;
        if (hasNoteEffects(n)) flags |= 0x08;
        if (n.velocity) flags |= 0x10;
        if (typed) flags |= 0x20;
        if (n.accent) flags |= 0x40;
        if (n.leftFinger) flags |= 0x80;
        out_.byte(flags);
        // A tie takes precedence: a note both tied and dead is written as 2. A tied or dead note
        // without a fret still writes fret 0 further down.
        if (typed) out_.byte(n.tied ? 2 : n.dead ? 3 : 1);
        if (!v5() && timeIndependent) {
            out_.byte(*n.independentDuration);
            out_.byte(n.independentTuplet.value_or(0));
        }
        if (n.velocity) out_.byte(*n.velocity);
        if (typed) out_.byte(n.fret.value_or(0));
        // The left finger's flag covers both fingers, so a right finger set alone is not written
        // and a missing one becomes -1.
        if (n.leftFinger) {
            out_.byte(*n.leftFinger);
            out_.byte(n.rightFinger.value_or(-1));
        }
        if (v5()) {
            if (timeIndependent) out_.dbl(*n.durationPercent);
            out_.byte(n.swapAccidentals.value_or(false) ? 0x02 : 0);
        }
        if (flags & 0x08) noteEffects(n);
    }

    // Both masks are filled for any version, but the second reaches the file only from version 4
    // on. Its fields then follow in the order of the writes below, not by bit value.
    void noteEffects(const gpdoc::Note& n) {
        int n1 = 0;
        int n2 = 0;
        if (n.bend) n1 |= 0x01;
        if (n.hopoOrigin) n1 |= 0x02;
        if (!v4() && n.shiftSlide) n1 |= 0x04;
        if (n.letRing) n1 |= 0x08;
        if (n.grace) n1 |= 0x10;
        if (n.staccato) n2 |= 0x01;
        if (n.palmMute) n2 |= 0x02;
        if (n.tremoloPicking) n2 |= 0x04;
        const bool slide = n.shiftSlide || n.legatoSlide || n.slideOutDown || n.slideOutUp ||
                           n.slideInFromBelow || n.slideInFromAbove;
        if (slide) n2 |= 0x08;
        if (n.harmonic) n2 |= 0x10;
        if (n.trillFret) n2 |= 0x20;
        if (n.vibrato) n2 |= 0x40;
        out_.byte(n1);
        if (v4()) out_.byte(n2);
        if (n.bend) bend(*n.bend);
        if (n.grace) {
            const auto& g = *n.grace;
            // Transition and duration change places at 500, and the flags byte exists only from
            // there on.
            if (v5()) {
                for (int v : {g.fret, g.velocity, g.transition, g.duration}) out_.byte(v);
                out_.byte(g.flags.value_or(0));
            } else {
                for (int v : {g.fret, g.velocity, g.duration, g.transition}) out_.byte(v);
            }
        }
        if (!v4()) return;
        if (n.tremoloPicking) out_.byte(*n.tremoloPicking);
        if (slide && !v5()) {
            // Version 4 holds one slide kind, as a number.
            int s = 0;
            // Later tests overwrite earlier ones: with shiftSlide and slideOutDown both set, s
            // becomes 1, then 3, and 3 is written.
            if (n.slideInFromAbove) s = -2;
            if (n.slideInFromBelow) s = -1;
            if (n.shiftSlide) s = 1;
            if (n.legatoSlide) s = 2;
            if (n.slideOutDown) s = 3;
            if (n.slideOutUp) s = 4;
            // Keeps the low eight bits, so -2 is written as 254 and -1 as 255.
            out_.byte(s & 0xFF);
        } else if (slide) {
            // From 500 on slides combine: shiftSlide with slideOutDown gives 0x01 | 0x04 = 5.
            int s = 0;
            if (n.shiftSlide) s |= 0x01;
            if (n.legatoSlide) s |= 0x02;
            if (n.slideOutDown) s |= 0x04;
            if (n.slideOutUp) s |= 0x08;
            if (n.slideInFromBelow) s |= 0x10;
            if (n.slideInFromAbove) s |= 0x20;
            out_.byte(s);
        }
        if (n.harmonic) {
            const auto& h = *n.harmonic;
            out_.byte(h.type);
            // Only types 2 and 3 carry further fields, and only from 500 on; other harmonics end
            // after the type byte.
            if (v5() && h.type == 2) {
                out_.byte(h.pitch.value_or(0));
                out_.byte(h.accidental.value_or(0));
                out_.byte(h.octave.value_or(0));
            } else if (v5() && h.type == 3) {
                out_.byte(static_cast<int>(h.fret.value_or(0)));
            }
        }
        if (n.trillFret) {
            out_.byte(*n.trillFret);
            out_.byte(n.trillPeriod.value_or(0));
        }
    }

    // Serves both note bends and the beat's tremolo bar. The point count is written even when it
    // is 0.
    void bend(const gpdoc::Bend& b) {
        out_.byte(b.type);
        out_.intv(b.value);
        out_.intv(static_cast<int64_t>(b.points.size()));
        for (const auto& p : b.points) {
            out_.intv(static_cast<int64_t>(p.position));
            out_.intv(static_cast<int64_t>(p.value));
            out_.boolean(p.vibrato);
        }
    }

    const gpdoc::GPDocument& doc_;
    int version_;
    Bytes out_;
};

}  // namespace

// Splits the number into single digits to keep zeros: 406 gives 4, 0 and 6, hence 4.06, and 500
// gives 5.00.
std::string versionText(int version) {
    const std::string number = std::to_string(version / 100) + "." + std::to_string(version % 100 / 10) +
                               std::to_string(version % 10);
    return "FICHIER GUITAR PRO v" + number;
}

std::vector<char> writeSong(const gpdoc::GPDocument& doc, int version) {
    return Writer(doc, version).write();
}

// Has no tracks or measures. The version set here does not bind writeSong, which goes by its own
// argument, so one document can be written in several versions.
gpdoc::GPDocument emptySong(int version) {
    gpdoc::GPDocument doc;
    const std::string text = versionText(version);
    doc.versionText = std::u8string(text.begin(), text.end());
    doc.version = version;
    return doc;
}

// The staff starts without measures; before writing, add one for each measure header of the song.
gpdoc::Track guitarTrack() {
    gpdoc::Track track;
    track.name = u8"Guitar";
    track.port = 1;
    track.channel = 1;
    track.effectChannel = 2;
    // The reference stays valid only while no further staff is added to the track.
    gpdoc::Staff& staff = track.staves.emplace_back();
    staff.tuning = {40, 45, 50, 55, 59, 64};
    staff.stringCount = 6;
    return track;
}

}  // namespace gptest
