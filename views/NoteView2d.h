#pragma once
// One note of the 2D tablature strip (the 2D and 2.5D views and the overview's strips): the
// duration bar coloured by string or fret on the note's string line, the fret number fitted to
// the note's length, hammer-on and pull-off letters, bend arrows, slide strokes and vibrato
// waves. When playback passes the note, its bar is lifted toward white for half a second
// through the "highlight" uniform.
//
// Thread safety: rendering thread only (it builds and animates scene nodes). It keeps the note
// and its bar weakly: a gone note builds nothing, a highlight after the bar left the scene does
// nothing.

#include <cstdint>
#include <memory>

namespace brisel {
class Animator;
class Node;
}  // namespace brisel

namespace marqo {

struct AppContext;
class EventView2d;
class Note;
class TimeZoomController;
struct MeasureConfig;

class NoteView2d {
  public:
    // How long a fired note's highlight takes to fall from 1 to 0.
    static constexpr double kHighlightMs = 500.0;

    NoteView2d(std::weak_ptr<Note> note, std::weak_ptr<EventView2d> eventView,
               std::shared_ptr<AppContext> context, std::shared_ptr<TimeZoomController> timeZoom);

    // Creates the note's nodes under `parent` (the measure's node).
    void build(const std::shared_ptr<brisel::Node>& parent, const MeasureConfig& config);
    // The begin of the event of the note's tie origin: every note of a tie chain is due at once.
    // 0 when the note is gone.
    int64_t getBeginMs() const;
    // Starts a highlight animation on the duration bar (each call a new one).
    void onPlayAction(const std::shared_ptr<brisel::Animator>& animator, const MeasureConfig& config);

    std::shared_ptr<AppContext> context;
    std::weak_ptr<EventView2d> eventView;
    std::weak_ptr<Note> note;
    std::shared_ptr<TimeZoomController> timeZoom;
    std::weak_ptr<brisel::Node> highlightNode;
    // Set where the bar's drawing went into a merged mesh (the overview's strips): the bar node
    // then stays hidden and is shown, over the merged copy, only while a highlight runs.
    bool showOnlyWhileHighlighted = false;
    // Highlights running on a bar shown only while highlighted; the last to end hides it.
    std::shared_ptr<int> runningHighlights = std::make_shared<int>(0);
};

}  // namespace marqo
