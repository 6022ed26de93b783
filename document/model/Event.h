#pragma once
// One stroke of a track at one position of a measure: the notes struck together, with their
// shared duration, the lyric syllables sung on it and what the post-processors found (chord
// name, stroke repeat).
//
// Thread safety: see Document.h. The tie caches are filled by Document::prepareForSharing;
// the chord name is written and read under the event's own mutex (a leaf lock); strokeRepeat
// and chordNameRepeated are atomic.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/model/Lyrics.h"
#include "document/model/Note.h"
#include "document/model/Object.h"

namespace marqo {

class Measure;
class MeasureHeader;

class Event : public Object {
  public:
    static std::shared_ptr<Event> create(int32_t positionTicks, int32_t durationTicks);

    // The event, then the first of its notes that matches.
    std::shared_ptr<Object> findById(uint64_t id) override;

    // Appends the note and recomputes minFret / maxFret (the note's event link is the caller's).
    void addNote(const std::shared_ptr<Note>& note);
    // Stores the syllable at its lyric line, growing lyricBeats with empty slots.
    void setLyricBeat(uint64_t line, const std::shared_ptr<LyricBeat>& beat);
    // The syllable of a lyric line, or null past the end.
    std::shared_ptr<LyricBeat> getLyricBeat(uint64_t line) const;
    // The first note on that string, or null.
    std::shared_ptr<Note> getNoteOnString(int32_t string) const;

    // Times in ms through the measure's header; 0 when the measure is gone.
    int64_t getBeginMs() const;
    int64_t getEndMs() const;
    int64_t getDurationMs() const;
    int64_t getPositionInMeasureMs() const;
    // Begin of the event holding the earliest tie origin of the notes (own begin without notes).
    int64_t getTieOriginBeginMs();
    // End of the latest-ending tied continuation of the notes (own begin without notes).
    int64_t getTiedEndMs();

    std::shared_ptr<Note> getEarliestTieOriginNote();
    std::shared_ptr<Note> getLatestTieEndNote();
    // Fill the caches above, each note's tie origin (last note) given by the map instead of a
    // walk along its chain (Document::prepareForSharing walks every chain once for all).
    using NoteMap = std::function<std::shared_ptr<Note>(const std::shared_ptr<Note>&)>;
    std::shared_ptr<Note> fillTieOriginCache(const NoteMap& originOf);
    std::shared_ptr<Note> fillTieEndCache(const NoteMap& lastOf);

    // A fret position for every event: its own lowest fret; else the nearest earlier event's;
    // at the start of a track the first of the next 10 events' own; else 1.
    int32_t getMinFret() const;
    // maxFret, or getMinFret() + 2 without one.
    int32_t getMaxFret() const;
    // The largest string of the notes; INT_MIN without notes.
    int32_t getMaxString() const;

    std::shared_ptr<Event> getNextEvent() const;
    std::shared_ptr<Event> getPrevEvent() const;

    bool hasUntiedNote() const;
    bool hasTremoloPicking() const;

    // "x,3,2,0,1,0": the fret per string of the track, "x" for a string without a live note.
    std::string getChordShapeKey() const;
    // The distinct note names of the live notes, sorted byte-wise and joined: "CEG", "AC#E".
    std::string getChordNotesKey() const;
    // Stores the chord name and its repetition flag (under the event's mutex).
    void setChordName(const std::string& name, bool repeated);
    // A copy of the chord name (under the event's mutex).
    std::string getChordName() const;

    // Sets strokeRepeat when this stroke repeats `previous` unchanged and close behind it.
    void updateStrokeRepeat(const std::shared_ptr<Event>& previous);

    std::weak_ptr<Measure> measure;
    int32_t durationTicks = 0;
    int32_t positionTicks = 0;
    std::vector<std::shared_ptr<Note>> notes;
    // Indexed by lyric line; empty slots are null.
    std::vector<std::shared_ptr<LyricBeat>> lyricBeats;
    bool palmMute = false;
    // Lowest fret above 0 among the notes, -1 without one.
    int32_t minFret = -1;
    // Highest fret, widened to minFret + 2 when an open string sounds with it; -1 without one.
    int32_t maxFret = -1;
    // Read it through getChordName once the document is shared.
    std::string chordName;
    std::atomic<bool> chordNameRepeated{false};
    std::atomic<bool> strokeRepeat{false};
    std::weak_ptr<Note> tieOriginCache;
    std::weak_ptr<Note> tieEndCache;

  private:
    std::shared_ptr<MeasureHeader> getHeader() const;
};

}  // namespace marqo
