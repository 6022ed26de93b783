#pragma once
// Names the chord of every stroke of one track: first by the stroke's exact shape in the chord
// table of the track's own tuning ("chords/<tuning>.json"), else by the notes it sounds in the
// shared ChordHeuristic. A name equal to the previous named stroke's is flagged as repeated, so
// the views can leave it out; rests do not break a repetition, an unnamed stroke does.
//
// Thread safety: one object per track and run, used by one worker thread. It reads the track
// without the track's lock (its structure is fixed once the document is shared), locks one
// measure at a time while it walks that measure's events, and writes each name through
// Event::setChordName, so renderers reading names meanwhile see the old or the new one whole.
// The heuristic and the table are only read.

#include <memory>

#include "document/model/Track.h"
#include "document/postprocess/ChordHeuristic.h"
#include "document/postprocess/ChordTables.h"
#include "engine/assets/AssetManager.h"
#include "foundation/json/Json.h"

namespace marqo {

class ChordNamesPostprocesor {
  public:
    // With `tables`, the track's table comes from the run's shared tables (parsed once per
    // tuning); without, it is read from `assets` for this track alone.
    ChordNamesPostprocesor(std::shared_ptr<brisel::AssetManager> assets, std::shared_ptr<Track> track,
                           std::shared_ptr<ChordTables> tables = nullptr);

    // Loads the table of the track's tuning ("chords/<tuning name>.json") into shapes; false,
    // silently, when it is missing, unreadable or not a JSON object.
    bool loadTuningChords();

    // Names every event of the track. A track whose tuning has no table keeps its names (it gets
    // none from the heuristic either).
    void process(const ChordHeuristic& heuristic);

    // Opens the table when no shared tables are given.
    std::shared_ptr<brisel::AssetManager> assets;
    // The track being named.
    std::shared_ptr<Track> track;
    // The run's shared tables, or null.
    std::shared_ptr<ChordTables> tables;
    // The parsed table of the track's tuning; null until loaded.
    std::shared_ptr<const nimbjson::json> shapes;
};

}  // namespace marqo
