/*
 * Writes the counts gathered during an import to the log, one line for each kind above 0, so an
 * import that mended nothing logs nothing. Kinds go out as warnings through report, except
 * measures without a voice, which note logs as information. Logging changes no count, so a second
 * call would repeat the same lines.
 */
#include "import/tab/ImportMends.h"

#include "foundation/base/Log.h"

#include <string>

namespace marqo {

namespace {

void report(int64_t count, const char* what) {
    if (count > 0) logWarning("Tablature import: " + std::to_string(count) + " " + what);
}

// For what real files hold without being damaged.
void note(int64_t count, const char* what) {
    if (count > 0) logInfo("Tablature import: " + std::to_string(count) + " " + what);
}

}  // namespace

void ImportMends::log() const {
    // The range is plain text here and must be edited along with kMinDurationCode and
    // kMaxDurationCode.
    report(durationCodesClamped, "beat duration codes outside -2..5 clamped");
    report(tupletsIgnored, "tuplets with enters or times of 0 or less ignored");
    report(beatLengthsClamped, "beat lengths clamped to the longest beat");
    report(beatsPastBarLine, "beats beginning at or after their bar line skipped");
    // Score files write the bars of a staff left empty without any voice.
    note(measuresWithoutVoice, "staff measures without a voice left empty");
    report(measuresMissing, "measures missing from a staff left empty");
    report(lyricLinesSkipped, "lyric lines skipped (negative start measure or beyond the line limit)");
    report(tuningNotesClamped, "tuning notes outside 0..127 clamped");
    report(stringCountsClamped, "staff string counts clamped to the string limit");
    report(notesSkipped, "notes on strings the track does not have skipped");
    // The 99 is fixed text too, while the clamp itself is described in terms of
    // limits::kImportMaxFret.
    report(fretsClamped, "frets or harmonic frets outside 0..99 (or not a number) clamped");
    report(timeSignatureZeros, "time-signature values of 0 ignored");
    report(temposIgnored, "tempi of 0 or less ignored");
    report(temposClamped, "tempi above the tempo limit clamped");
    report(firstTempoMissing, "songs without a first tempo given 120");
    report(tracksWithoutStaff, "tracks without a staff given one empty string");
    report(overfullMeasures, "measures whose events run past the bar line");
}

}  // namespace marqo
