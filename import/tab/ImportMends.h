#pragma once
// What the tablature importer did with values of a song it could not use as they stood. Each
// kind is counted during one import and reported afterwards as one "Strumvane W: " line (an
// "Strumvane I: " line for measures without a voice, which score files hold for empty bars), so
// a damaged file gives a few lines, not one per beat.
//
// The outcome of each kind (skip, clamp or reject) is fixed here:
//  - a beat duration code outside -2 (whole) .. 5 (128th): clamped to the nearest valid code;
//  - a tuplet whose enters or times is 0 or less: ignored, the beat keeps its plain length;
//  - a beat longer than limits::kImportMaxBeatTicks: clamped to it;
//  - a beat that begins at or after its measure's bar line (an overfull bar): it and the rest of
//    the voice are skipped, so every event begins inside its measure. This also keeps the
//    running position far inside 32 bits (below the longest measure plus the longest beat);
//  - a staff measure with no voice, or a staff with fewer measures than the song has headers:
//    the document measure stays empty (skipped);
//  - a lyric line starting at a negative measure, or beyond limits::kImportMaxLyricLines:
//    skipped;
//  - a tuning note outside 0..127: clamped into that range;
//  - a staff with more strings than limits::kImportMaxStrings: clamped to it;
//  - a note on a negative string or one at or past the track's string count: skipped;
//  - a fret outside 0..limits::kImportMaxFret: clamped into that range; a harmonic fret (the
//    offset the views add to the fret) likewise, and one that is not a number is taken as
//    missing (an octave, 12). Both kinds share one count and one line;
//  - a time-signature numerator or denominator of 0: ignored, the value before it carries on;
//  - a tempo of 0 or less: ignored; above limits::kImportMaxTempo: clamped to it;
//  - a first measure without any tempo: 120 quarter notes per minute;
//  - a track without a staff: one string tuned to 0, no events;
//  - a measure whose events run past its bar line: kept as they are (real files have overfull
//    bars), only counted;
//  - a song whose document would exceed the import limits on events or notes: refused.

#include <cstdint>

namespace marqo {

struct ImportMends {
    int64_t durationCodesClamped = 0;
    int64_t tupletsIgnored = 0;
    int64_t beatLengthsClamped = 0;
    int64_t beatsPastBarLine = 0;
    int64_t measuresWithoutVoice = 0;
    int64_t measuresMissing = 0;
    int64_t lyricLinesSkipped = 0;
    int64_t tuningNotesClamped = 0;
    int64_t stringCountsClamped = 0;
    int64_t notesSkipped = 0;
    int64_t fretsClamped = 0;  // frets and harmonic frets, reported as one kind
    int64_t timeSignatureZeros = 0;
    int64_t temposIgnored = 0;
    int64_t temposClamped = 0;
    int64_t firstTempoMissing = 0;
    int64_t tracksWithoutStaff = 0;
    int64_t overfullMeasures = 0;

    // Logs one warning line for every kind that occurred.
    void log() const;
};

}  // namespace marqo
