#pragma once
// Small songs built in memory for the importer's tests, and a log capture.

#include "import/gpdoc/GPDocument.h"
#include "tests/support/LogCapture.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marqo::test {

// One track of six strings in standard tuning, `measures` measures of 4/4 at 120 with one empty
// voice each (a binary GP4 file's shape).
inline std::shared_ptr<gpdoc::GPDocument> makeSong(int measures, int tracks = 1) {
    auto song = std::make_shared<gpdoc::GPDocument>();
    song->version = 400;
    song->tempo = 120;
    for (int m = 0; m < measures; ++m) song->measureHeaders.emplace_back();
    if (measures > 0) {
        song->measureHeaders[0].numerator = 4;
        song->measureHeaders[0].denominator = 4;
    }
    for (int t = 0; t < tracks; ++t) {
        gpdoc::Track track;
        track.name = u8"Track " + std::u8string(1, char8_t(u8'1' + t));
        gpdoc::Staff staff;
        staff.tuning = {40, 45, 50, 55, 59, 64};
        staff.stringCount = 6;
        staff.measures.assign(static_cast<size_t>(measures), gpdoc::Measure(1));
        track.staves.push_back(std::move(staff));
        song->tracks.push_back(std::move(track));
    }
    return song;
}

// The first voice of a measure of a track.
inline gpdoc::Voice& voice(gpdoc::GPDocument& song, int measure, int track = 0) {
    return song.tracks[static_cast<size_t>(track)].staves[0].measures[static_cast<size_t>(measure)][0];
}

inline gpdoc::Note note(int string, int fret) {
    gpdoc::Note n;
    n.string = string;
    n.fret = fret;
    return n;
}

// A beat of the given duration code with these notes.
inline gpdoc::Beat beat(std::vector<gpdoc::Note> notes = {}, int duration = 0) {
    gpdoc::Beat b;
    b.status = 1;
    b.duration = duration;
    b.notes = std::move(notes);
    return b;
}

using marqo::testing::LogCapture;

}  // namespace marqo::test
