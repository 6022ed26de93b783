#pragma once
// One stroke travelling towards the fretboard in the 3D view: a translucent base over the chord's
// frets and strings, a timestamp bar on its time line, a note view per note, the fret numbers
// under it and a new chord name above the strings. Shortly before it arrives it asks the board for
// ghost notes; while it sounds it hands its notes to the board, which lights them.
//
// Thread safety: rendering thread only. Dropping a chord view anywhere only queues the removal of
// its node on the rendering thread (AppContext::removeNode).

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace brisel {
class Node;
}

namespace marqo {

struct AppContext;
class Event;
class FretBoard;
class MeasureTimes;
class NoteView3d;
class TimeZoomController;

class ChordView3d {
  public:
    ChordView3d(std::shared_ptr<AppContext> context, std::shared_ptr<Event> event,
                std::weak_ptr<MeasureTimes> measureView);
    ~ChordView3d();
    ChordView3d(const ChordView3d&) = delete;
    ChordView3d& operator=(const ChordView3d&) = delete;

    // (Re)builds the chord under parent, the measure's node. A missing material or mesh throws.
    void build(const std::shared_ptr<brisel::Node>& parent, FretBoard& fretBoard,
               const std::shared_ptr<TimeZoomController>& timeZoom);
    // Per frame at playback position `time`.
    void update(int64_t time, FretBoard& fretBoard);

    std::shared_ptr<AppContext> context;
    std::shared_ptr<Event> event;
    std::shared_ptr<brisel::Node> chordNode;
    std::weak_ptr<MeasureTimes> measureView;
    bool single = false;
    std::vector<std::shared_ptr<NoteView3d>> noteViews;

  private:
    void addBase(FretBoard& board, int first, int last);
    void addTimestamp(FretBoard& board, int first, int last);
    std::set<int> addNotes(FretBoard& board, const std::shared_ptr<TimeZoomController>& timeZoom);
    void addFretNumbers(FretBoard& board, const std::set<int>& frets);

    // Per note: its sounding length (tie included), read once by build instead of walking the tie
    // every frame.
    std::vector<int64_t> noteDurationsMs_;
};

}  // namespace marqo
