#pragma once
// One event (beat) of a measure in the 2D tablature strip: a note view per note, the chord name
// above the strings and the selected lyric line's syllable (with its hyphen) below them. It owns
// no node of its own: everything hangs under the measure's node. During playback it fires the
// note views that fall due.
//
// Thread safety: rendering thread only, like its measure view's build and playback calls.

#include <cstdint>
#include <memory>
#include <vector>

namespace brisel {
class Animator;
class Node;
}  // namespace brisel

namespace marqo {

struct AppContext;
class Event;
class MeasureView2d;
class NoteView2d;
class TimeZoomController;
struct MeasureConfig;

class EventView2d : public std::enable_shared_from_this<EventView2d> {
  public:
    EventView2d(const std::shared_ptr<Event>& event, std::weak_ptr<MeasureView2d> measureView,
                std::shared_ptr<AppContext> context, std::shared_ptr<TimeZoomController> timeZoom);

    // Builds the note views, the chord name and the lyric under `parent` (the measure's node).
    // Call it on a view owned by a shared pointer (the note views keep it weakly).
    // `lyricRoom`: the strip pixels the syllable may take before the next one (negative: no
    // limit); a wider syllable is drawn smaller to fit.
    void build(const std::shared_ptr<brisel::Node>& parent, const MeasureConfig& config, uint64_t lyricLine,
               float lyricRoom = -1.0f);
    // The gap kept between a syllable and the next: a third of the lyric text's height.
    static float lyricGap(const MeasureConfig& config);
    // The event's Event::getTieOriginBeginMs and Event::getTiedEndMs; 0 when it is gone.
    int64_t getTieOriginBeginMs() const;
    int64_t getTiedEndMs() const;
    // Fires every note view due in (fromMs, toMs].
    void playRange(int64_t fromMs, int64_t toMs, const std::shared_ptr<brisel::Animator>& animator,
                   const MeasureConfig& config);

    std::shared_ptr<AppContext> context;
    std::weak_ptr<MeasureView2d> measureView;
    std::weak_ptr<Event> event;
    std::shared_ptr<TimeZoomController> timeZoom;
    std::vector<std::shared_ptr<NoteView2d>> noteViews;
};

}  // namespace marqo
