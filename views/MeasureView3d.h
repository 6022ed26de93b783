#pragma once
// One measure of the selected track in the 3D view. The view sets where the measure lies on the
// time axis (distances in world units, times in ms); the first frame the measure overlaps the
// visible window it builds its node: a measure line at each end, a beat line per further beat
// (one segment per fret, through the board's lanes) and a chord view per event that strikes a
// new note. Every frame it then shows or hides that node, places it at its distance in front of
// the fretboard and updates the chord views. The chord views learn the measure's begin time from
// it (MeasureTimes).
//
// Thread safety: rendering thread only. Dropping one anywhere only queues the removal of its node
// on the rendering thread (AppContext::removeNode).

#include <cstdint>
#include <memory>
#include <vector>

#include "views/MeasureTimes.h"

namespace brisel {
class Node;
}

namespace marqo {

struct AppContext;
class ChordView3d;
class FretBoard;
class Measure;
class TimeZoomController;

class MeasureView3d : public MeasureTimes, public std::enable_shared_from_this<MeasureView3d> {
  public:
    MeasureView3d(std::shared_ptr<AppContext> context, const std::shared_ptr<Measure>& measure,
                  std::shared_ptr<TimeZoomController> timeZoom);
    ~MeasureView3d() override;
    MeasureView3d(const MeasureView3d&) = delete;
    MeasureView3d& operator=(const MeasureView3d&) = delete;

    // One frame at playback position `time`; the window is [from, to] in world units along the
    // time axis (touching counts). A missing material or mesh throws.
    void update(const std::shared_ptr<brisel::Node>& parent, int64_t time, double from, double to,
                FretBoard& fretBoard);
    int64_t getBeginMs() const override { return beginMs; }

    std::shared_ptr<AppContext> context;
    double startDistance = 0;
    double endDistance = 0;
    int64_t beginMs = 0;
    int64_t endMs = 0;
    std::weak_ptr<Measure> measure;
    std::shared_ptr<TimeZoomController> timeZoom;
    std::shared_ptr<brisel::Node> node;
    std::vector<std::shared_ptr<ChordView3d>> chords;

  private:
    void addBarLines(FretBoard& fretBoard);
    void buildChords(FretBoard& fretBoard);
};

}  // namespace marqo
