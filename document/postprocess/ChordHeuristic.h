#pragma once
// Chord names looked up by the notes a stroke sounds rather than by its shape: built from one
// chord table ("chords/<tuning>.json"), so that a chord played in another position or another
// tuning is still named when it sounds the notes of a listed shape.
//
// Thread safety: one thread loads it; afterwards it is only read, by any number of threads at
// once without a lock (the per-track chord-name passes of one run share it).

#include <map>
#include <string>

#include "engine/assets/AssetManager.h"

namespace marqo {

class ChordHeuristic {
  public:
    // Adds every shape of the asset "chords/<tuningName>.json" under the notes it sounds in that
    // tuning. The first name listed (in key order) for a set of notes stays; a different later
    // one is logged as a conflict. A missing or malformed table logs a warning and adds what was
    // read before the fault.
    void load(const brisel::AssetManager& assets, const std::string& tuningName);

    // The chord name for a notes key (as Event::getChordNotesKey writes it), or null.
    const std::string* find(const std::string& notesKey) const;

    // Notes key (the distinct note names, byte-wise sorted and joined: "BEG#") to chord name.
    std::map<std::string, std::string> chordsByNotes;
};

}  // namespace marqo
