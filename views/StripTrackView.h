#pragma once
// One track of a 2D or 2.5D view drawn as a strip of 2D measure views, one per measure, laid out
// in pixels per second from the view's scroll time. The view writes `scrollTimeMs` every frame;
// `update` hangs the measures that are in view under the track's node and fires the notes the
// clock passed. A zoom change (seen through the zoom's change counter) clears the measure views,
// which build again at the new scale when next in view. A track view without a track (an index
// outside the document's tracks) draws nothing.
//
// Thread safety: made on the rendering thread; every call belongs to it. The destructor may run
// anywhere: it only queues the node's removal to the rendering thread.

#include <cstdint>
#include <memory>

#include "views/MeasureConfig.h"
#include "views/Rect.h"
#include "views/StripGeometry.h"
#include "views/StripViewKind.h"
#include "views/TrackViewPlayback.h"

namespace brisel {
class Animator;
class Node;
struct Matrix4f;
}  // namespace brisel

namespace marqo {

struct AppContext;
class PlaybackPosController;
class TimeZoomController;
class Track;

class StripTrackView : public TrackViewPlayback {
  public:
    // Reads the drawing settings and the space above from the kind's section.
    StripTrackView(const StripViewKind& kind, std::shared_ptr<AppContext> context, std::weak_ptr<Track> track,
                   std::shared_ptr<TimeZoomController> timeZoom,
                   std::shared_ptr<PlaybackPosController> currentPosition);
    ~StripTrackView();
    StripTrackView(const StripTrackView&) = delete;
    StripTrackView& operator=(const StripTrackView&) = delete;

    void relayoutTo(const Rect& newRect) { rect = newRect; }
    // Places every measure view from the scroll time; rebuilds them when the track's measure
    // count differs from theirs.
    void layoutMeasures();
    // One new measure view per measure of the track, then the layout.
    void rebuildMeasures();
    // Clears every measure view (they stay; their nodes build again when next in view).
    void clearMeasures();
    // Makes the track's node under `parent` on the first call, shows the measures inside
    // `visible` (track coordinates) and fires the notes passed since the last frame.
    void update(const std::shared_ptr<brisel::Node>& parent, const Rect& visible,
                const std::shared_ptr<brisel::Animator>& animator);
    // Thickens the string, bar and beat lines where the settings' thickness would cover less than
    // a device pixel anywhere in `visible` (track coordinates) under the scene pass's matrix
    // `projectionView` and the content root's matrix `content`. A change clears the measure views,
    // which build again with the new widths.
    void fitLineWidths(const brisel::Matrix4f& projectionView, const brisel::Matrix4f& content,
                       int viewportWidth, int viewportHeight, const Rect& visible);
    // The width the track name may take (MeasureView2d::trackNameRoom); a change clears the
    // measure views.
    void setTrackNameRoom(float room);
    // Where the bottom of the track name lies (track coordinates), for the owner's room.
    float trackNameBottom() const;

    std::shared_ptr<AppContext> context;
    std::weak_ptr<Track> track;
    std::shared_ptr<TimeZoomController> timeZoom;
    int32_t zoomStamp = -1;
    // The measure views point at it; the destructor drops them first.
    MeasureConfig config;
    Rect rect;
    std::shared_ptr<brisel::Node> rootNode;
    int64_t scrollTimeMs = 0;
    float spaceAbove = 0;
    // What the measure views draw their lines with (fitLineWidths).
    strip::LineWidths lineWidths;
    float trackNameRoom = 0;
};

// The 2D view's track view, drawn with the "marqo2dView" settings.
class Marqo2dTrackView : public StripTrackView {
  public:
    static std::shared_ptr<Marqo2dTrackView> create(std::shared_ptr<AppContext> context,
                                                    std::weak_ptr<Track> track,
                                                    std::shared_ptr<TimeZoomController> timeZoom,
                                                    std::shared_ptr<PlaybackPosController> currentPosition);
    using StripTrackView::StripTrackView;
};

// The 2.5D view's track view, drawn with the "marqo25dView" settings.
class Marqo25dTrackView : public StripTrackView {
  public:
    static std::shared_ptr<Marqo25dTrackView> create(std::shared_ptr<AppContext> context,
                                                     std::weak_ptr<Track> track,
                                                     std::shared_ptr<TimeZoomController> timeZoom,
                                                     std::shared_ptr<PlaybackPosController> currentPosition);
    using StripTrackView::StripTrackView;
};

}  // namespace marqo
