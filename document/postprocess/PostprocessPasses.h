#pragma once
// The post-processing of an opened or imported document, one function per pass as a worker
// task runs it: the work, then one call of `changed` so the views pick up the results. Whoever
// posts the passes (the document life cycle) passes what each needs, and as `changed` the
// notification of the document's change controller (the controllers sit in the audio layer
// above this one); an empty `changed` is not called.
//
// Thread safety: the passes may run at the same time on different workers over the same
// shared document, while renderers read it (see each postprocessor's contract). A chord-naming
// run is started before the chord-name passes that share it and is only read by them (its
// tables guard themselves).

#include <functional>
#include <memory>

#include "document/model/Document.h"
#include "document/postprocess/ChordHeuristic.h"
#include "document/postprocess/ChordTables.h"
#include "engine/assets/AssetManager.h"

namespace marqo {

// The tuning whose table builds the heuristic every track's chord names fall back on.
inline constexpr const char* kChordHeuristicTuning = "EADGBE";

// The fret range of every measure, then `changed`.
void runMeasureMinMaxFretPass(const std::shared_ptr<Document>& document,
                              const std::function<void()>& changed);

// The stroke repeats of every measure, then `changed`.
void runStrokeRepeatsPass(const std::shared_ptr<Document>& document, const std::function<void()>& changed);

// What the chord-name passes of one run share, all of it read-only but the tables' cache.
struct ChordNamingRun {
    std::shared_ptr<brisel::AssetManager> assets;
    // From the "EADGBE" table, complete before any track is named.
    std::shared_ptr<const ChordHeuristic> heuristic;
    // Each tuning's table, parsed once for all tracks of that tuning.
    std::shared_ptr<ChordTables> tables;
};

// Builds the heuristic of one run (the first chord task, before it posts one per track).
std::shared_ptr<const ChordNamingRun> startChordNaming(std::shared_ptr<brisel::AssetManager> assets);

// The chord names of one track, then `changed`.
void runChordNamesPass(const ChordNamingRun& run, const std::shared_ptr<Track>& track,
                       const std::function<void()>& changed);

}  // namespace marqo
