#pragma once
// The heads-up display over a tablature view: widgets listed by the configuration array
// "marqoHud/widgets" (buttons, the track name, the playback speed, the track preview, the lyrics, layout
// guides), placed by anchors and shown or hidden by their "visibility" conditions. The HUD builds its widgets
// once, lays them out when the view's size changes, routes the left button and pointer moves to its draggable
// handles and widgets, and once per frame hands every widget a snapshot of the program's state
// (`HudContext`). Its view owns it by value.
//
// A widget whose update throws (a material the file lacks, a background without texture) is
// logged once with its id and left hidden; the others go on drawing.
//
// Thread safety: `build` runs on the thread that makes the view; `attachWidgetRoot`,
// `relayout`, the mouse handlers, `update` and the widgets run on the rendering thread.
// `setTrack` and `setLyrics` only store a pointer and are called on the rendering thread too.
// The HUD takes no lock of its own; `Draggables` locks itself. `onMouseLeftUp` calls the command
// registry's change listener on the rendering thread, so that listener may only post its
// refresh to the UI thread.

#include <cstdint>
#include <memory>

#include "engine/core/DrawingStats.h"
#include "foundation/layout/Layout.h"
#include "hud/Draggables.h"
#include "hud/HudWidget.h"

namespace brisel {
class Animator;
class Node;
}  // namespace brisel

namespace marqo {

struct AppContext;
class Lyrics;
class PlaybackPosController;
class Track;

class Hud {
  public:
    Hud(std::shared_ptr<AppContext> appContext, std::shared_ptr<DrawingStats> drawingStats);

    // Stores the root and markers and, while there are none, makes the widgets of
    // "marqoHud/widgets". Configuration errors leave it (out_of_range for a missing "type" or
    // "id", nimbjson::InvalidType, the layout's exceptions); an unknown "type" is skipped, and a
    // later item of the same "id" replaces an earlier one. The widget root is made by
    // `attachWidgetRoot` on the rendering thread.
    void build(const std::shared_ptr<brisel::Node>& root,
               const std::shared_ptr<PlaybackPosController>& startMarker,
               const std::shared_ptr<PlaybackPosController>& stopMarker);
    // Rendering thread: renews the widget root under the root given to `build`.
    void attachWidgetRoot();
    void relayout(float width, float height);
    // True when a handle or a widget took the press.
    bool onMouseLeftDown(int x, int y);
    void onMouseLeftUp(int x, int y);
    bool onMouseMove(int x, int y);
    // Builds the frame's context and updates every widget (id order), then the handles.
    void update(int64_t positionMs, const std::shared_ptr<brisel::Animator>& animator);
    void setTrack(const std::shared_ptr<Track>& newTrack) { track = newTrack; }
    void setLyrics(const std::shared_ptr<Lyrics>& newLyrics) { lyrics = newLyrics; }

    // The widget of that id, empty when there is none.
    std::shared_ptr<HudWidget> widget(const std::string& id) const;

    nimblayout::Layout layout;
    std::shared_ptr<AppContext> appContext;
    std::shared_ptr<brisel::Node> widgetRoot;
    std::shared_ptr<Track> track;
    std::shared_ptr<Lyrics> lyrics;
    std::shared_ptr<DrawingStats> drawingStats;
    Draggables draggables;
    std::shared_ptr<Draggable> activeDrag;
    std::shared_ptr<HudWidget> pressedWidget;
    std::shared_ptr<PlaybackPosController> startMarker;
    std::shared_ptr<PlaybackPosController> stopMarker;
    // The type of the view that draws this HUD: the "view" the conditions see when there is no
    // application to ask for its current screen (the HUD is drawn only by its current view).
    int32_t ownerViewType = 0;

    // The program's state for the conditions and texts: user activity and, from the
    // application (defaults without one), speed, full screen, playing, the current screen's
    // view type, run-up and the open document's repeat.
    void readProgramState(HudContext& context);

  private:
    std::shared_ptr<brisel::Node> root;
};

}  // namespace marqo
