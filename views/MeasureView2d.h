#pragma once
// One measure of one track as a strip of 2D tablature: string lines, bar lines, beat lines, the
// tuning and track name at the song's first measure, the section name, palm-mute and
// tremolo-picking marks, the end-lock mark, and through its event views every event's notes,
// chord name and lyric. Its nodes are built the first time the measure comes into view and kept
// until `clear`. During playback it hands the frame's interval to its event views.
//
// Local coordinates: the measure node sits at (left, top); x runs 0..W, the line of string s of
// n lies at y = (n - 1 - s) x lineDistance.
//
// Thread safety: the constructor only fetches materials and may run on a worker (the overview
// lays its strips out in parallel). The destructor may run on any thread: it only queues its
// node's removal to the rendering thread. Every other call belongs to the rendering thread. The
// measure's lock is held only while its events are walked.

#include <cstdint>
#include <memory>
#include <vector>

#include "views/Rect.h"
#include "views/StripGeometry.h"

namespace brisel {
class Animator;
class Material;
class Node;
}  // namespace brisel

namespace marqo {

struct AppContext;
class Event;
class EventView2d;
class Measure;
class TimeZoomController;
struct MeasureConfig;

class MeasureView2d : public std::enable_shared_from_this<MeasureView2d> {
  public:
    // Fetches the beat and bar-line materials; the config must outlive the view.
    MeasureView2d(std::shared_ptr<AppContext> context, std::weak_ptr<Measure> measure,
                  const MeasureConfig& config, std::shared_ptr<TimeZoomController> timeZoom);
    ~MeasureView2d();
    MeasureView2d(const MeasureView2d&) = delete;
    MeasureView2d& operator=(const MeasureView2d&) = delete;

    // Hides the node when the measure lies outside the visible left..right (edges count as in
    // view); otherwise builds it under `parent` on first sight, shows it and places it at
    // (left, top).
    void updateVisibility(const std::shared_ptr<brisel::Node>& parent, const Rect& visible);
    // The same without placing the node (the caller does); true when the measure is shown.
    bool show(const std::shared_ptr<brisel::Node>& parent, const Rect& visible);
    // Takes the node out of the scene and drops the event views; the next sight builds again.
    void clear();
    // Fires the notes due in (fromMs, toMs].
    void playRange(int64_t fromMs, int64_t toMs, const std::shared_ptr<brisel::Animator>& animator);

    // In the owner's track coordinates, written by the owner.
    Rect rect;
    // The thickness of the string, bar and beat lines: the settings' line thickness unless the
    // owner needs them thicker to cover a device pixel (written by the owner, read when building).
    strip::LineWidths lineWidths;
    // The width the track name (at the song's first measure) may take left of the tuning, so
    // that it stays inside the view when the song starts; 0 or less: no limit. Written by the owner.
    float trackNameRoom = 0;
    std::shared_ptr<AppContext> context;
    std::shared_ptr<brisel::Node> node;
    std::weak_ptr<brisel::Node> startGroup;
    std::weak_ptr<brisel::Node> endGroup;
    std::weak_ptr<Measure> measure;
    std::shared_ptr<TimeZoomController> timeZoom;
    const MeasureConfig* config;
    std::vector<std::shared_ptr<EventView2d>> eventViews;
    std::shared_ptr<brisel::Material> barlineMaterial;
    std::shared_ptr<brisel::Material> beatMaterial;

  private:
    void build(Measure& m);
    void createDurations(Measure& m, uint64_t lyricLine);
    void stringLines(Measure& m);

    // The measure's event that begins last (the largest position in the measure): no note of the
    // measure begins after it, so playback past its beginning skips the measure whole.
    std::weak_ptr<Event> latestEvent;
    // The first event has a note tied from an earlier measure (so its first note may begin
    // before the measure does).
    bool firstEventTiedIn = false;
};

}  // namespace marqo
