// The beats of one staff measure become events, their notes document notes with their effects.
// Only the first voice of a measure is imported.

#include "import/tab/TabImporter.h"

#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/MeasureHeader.h"
#include "document/model/Note.h"
#include "document/model/Tempo.h"
#include "document/model/TimeMath.h"
#include "foundation/base/Limits.h"
#include "foundation/base/Log.h"
#include "import/tab/BeatDuration.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace marqo {

namespace {

// Slide targets are computed in 64 bits: a hostile fret must not overflow them.
int32_t toInt32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A note's fret as the document holds it: 0..kImportMaxFret.
int32_t boundedFret(int32_t fret) {
    return std::clamp(fret, 0, limits::kImportMaxFret);
}

// The lowest fret among the beat's notes for a slide downwards. Open strings do not slide and
// are left out: with one in the beat the target would lie above the sliding note. Only when no
// note is fretted do all count.
int64_t lowestFret(const gpdoc::Beat& beat) {
    int64_t fretted = std::numeric_limits<int64_t>::max();
    int64_t any = std::numeric_limits<int64_t>::max();
    for (const auto& n : beat.notes) {
        if (!n.fret) continue;
        const int32_t fret = boundedFret(*n.fret);
        any = std::min<int64_t>(any, fret);
        if (fret > 0) fretted = std::min<int64_t>(fretted, fret);
    }
    return fretted != std::numeric_limits<int64_t>::max() ? fretted : any;
}

// The highest fret among the beat's notes that have one.
int64_t highestFret(const gpdoc::Beat& beat) {
    int64_t high = std::numeric_limits<int64_t>::min();
    for (const auto& n : beat.notes) {
        if (n.fret) high = std::max<int64_t>(high, boundedFret(*n.fret));
    }
    return high;
}

}  // namespace

void TabImporter::applyMixTableTempo(const gpdoc::Beat& beat, const std::shared_ptr<Measure>& measure) {
    if (!beat.mixTableChange || beat.mixTableChange->tempo <= 0) return;
    int32_t bpm = beat.mixTableChange->tempo;
    if (bpm > limits::kImportMaxTempo) {
        ++mends_.temposClamped;
        bpm = limits::kImportMaxTempo;
    }
    setLengthAtTempo(measure->header, Tempo::fromBpm(bpm));
}

void TabImporter::convertBeats(const gpdoc::Staff* staff, int32_t sourceIndex,
                               const std::shared_ptr<Measure>& measure, int32_t stringCount) {
    const auto source = static_cast<size_t>(sourceIndex);
    if (source >= staff->measures.size()) {
        ++mends_.measuresMissing;
        return;
    }
    const gpdoc::Measure& staffMeasure = staff->measures[source];
    if (staffMeasure.empty()) {
        ++mends_.measuresWithoutVoice;
        return;
    }

    // Hammer-on marks of this measure and track, one per string; they do not cross measures.
    std::vector<uint8_t> hopoPending(static_cast<size_t>(std::max(stringCount, 0)), 0);
    const int32_t measureTicks = measure->header->getMeasureTicks();
    // The position stays below the measure's ticks before a beat is added, so it cannot
    // overflow: the longest measure (255/1) plus the longest beat is far inside 32 bits.
    static_assert(int64_t{255} * 4 * timemath::kTicksPerQuarter + limits::kImportMaxBeatTicks <
                  std::numeric_limits<int32_t>::max());
    int32_t position = 0;
    for (const gpdoc::Beat& beat : staffMeasure.front()) {
        applyMixTableTempo(beat, measure);

        if (position >= measureTicks) {
            // Every event begins inside its measure: beats of an overfull bar that begin at or
            // after the bar line are left out (one that begins inside may end past it). Their
            // tempo changes still count.
            ++mends_.beatsPastBarLine;
            continue;
        }
        const BeatLength length = beatDurationTicks(beat);
        mends_.durationCodesClamped += length.codeClamped ? 1 : 0;
        mends_.tupletsIgnored += length.tupletIgnored ? 1 : 0;
        mends_.beatLengthsClamped += length.lengthClamped ? 1 : 0;

        auto event = Event::create(position, length.ticks);
        convertBeatLyrics(beat, event);
        measure->events.push_back(event);
        event->measure = measure;

        for (const gpdoc::Note& note : beat.notes) {
            if (!note.string || !note.fret) continue;
            if (*note.string < 0 || *note.string >= stringCount) {
                ++mends_.notesSkipped;
                continue;
            }
            convertNote(note, beat, event, hopoPending);
        }
        position += length.ticks;
    }
    if (position > measureTicks) ++mends_.overfullMeasures;
}

void TabImporter::convertNote(const gpdoc::Note& n, const gpdoc::Beat& beat,
                              const std::shared_ptr<Event>& event, std::vector<uint8_t>& hopoPending) {
    const int32_t boundFret = boundedFret(*n.fret);
    if (boundFret != *n.fret) ++mends_.fretsClamped;
    auto d = Note::create(*n.string, boundFret);
    event->addNote(d);
    d->event = event;

    if (n.tied) d->linkTieToPrevious();
    if (n.legatoSlide || n.shiftSlide) d->linkSlideToNext();

    const int64_t fret = d->fret;
    if (n.slideOutDown || n.slideInFromBelow) {
        const int64_t lowest = lowestFret(beat);
        const int32_t target = toInt32(std::max(fret - 4, fret - lowest + 1));
        if (n.slideOutDown) d->slideOutFret = target;
        if (n.slideInFromBelow) d->slideInFret = target;
    }
    if (n.slideOutUp || n.slideInFromAbove) {
        const int64_t highest = highestFret(beat);
        const int32_t target = toInt32(std::min(fret + 4, fret - highest + 24));
        if (n.slideOutUp) d->slideOutFret = target;
        if (n.slideInFromAbove) d->slideInFret = target;
    }

    if (n.dead) d->dead = true;
    if (n.palmMute) event->palmMute = true;
    if (n.vibrato || beat.vibrato || beat.wideVibrato) d->vibrato = true;
    if (n.tremoloPicking) d->tremoloPicking = true;

    if (n.harmonic || beat.naturalHarmonic || beat.artificialHarmonic) {
        if (beat.naturalHarmonic || (n.harmonic && n.harmonic->type == 1)) {
            d->harmonicType = 1;
            d->harmonicFret = 0;
        } else if (n.harmonic && n.harmonic->type == 4) {
            // The views draw a type-2 harmonic at "fret + offset": store the offset above the
            // fretted note, the file's harmonic fret or an octave.
            d->harmonicType = 2;
            double offset = n.harmonic->fret.value_or(12.0);
            if (!(offset >= 0.0 && offset <= limits::kImportMaxFret)) {
                ++mends_.fretsClamped;
                offset = std::isnan(offset) ? 12.0 : std::clamp(offset, 0.0, double{limits::kImportMaxFret});
            }
            d->harmonicFret = offset;
        } else {
            logWarning("Unknown harmonic found, setting as natural.");
            d->harmonicType = 1;
            d->harmonicFret = 0;
        }
    }

    auto& pending = hopoPending[static_cast<size_t>(d->string)];
    if (n.hopoDestination || pending) {
        const int32_t previousFret = d->getPrevNoteOnStringFret();
        if (previousFret < d->fret)
            d->hammerOn = true;
        else
            d->pullOff = true;
        d->linkLegatoFromPrevious();
    }
    pending = n.hopoOrigin ? 1 : 0;

    if (n.bend) {
        for (const auto& point : n.bend->points) {
            d->addBendPoint(BendPoint{point.position / 100.0F, point.value / 100.0F, point.vibrato});
        }
    }
}

}  // namespace marqo
