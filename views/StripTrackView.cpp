/*
 * Places one track's measures along a scrolling strip and keeps their drawn nodes in step with
 * zoom, line widths and name room. Layout turns measure times into rectangles relative to the
 * scroll time, so scrolling moves the rectangles while the track's node stays at x 0. A change of
 * zoom, line width or name room clears the measure views, and update then shows those in view
 * again. The owner sets scrollTimeMs and calls layoutMeasures before update. The track is held
 * weakly and locked per call; once it is gone, layout leaves an empty strip.
 */
#include "views/StripTrackView.h"

#include <algorithm>

#include "app/context/AppContext.h"
#include "audio/PlaybackPosController.h"
#include "audio/TimeZoomController.h"
#include "document/model/Measure.h"
#include "document/model/MeasureHeader.h"
#include "document/model/Track.h"
#include "engine/scene/Node.h"
#include "views/LineWidthFloor.h"
#include "views/MeasureView2d.h"

namespace marqo {

namespace {

// pps x (ms - scroll) / 1000 in double, narrowed to a float.
float toPixels(double pps, int64_t ms, int64_t scrollMs) {
    // The subtraction is done in whole milliseconds before any conversion, so late song times keep
    // their precision. At 200 pixels per second, 5000 ms with a scroll time of 6000 gives -200,
    // left of x 0.
    return static_cast<float>(pps * static_cast<double>(ms - scrollMs) / 1000.0);
}

}  // namespace

// The pointer is moved out of context_ first, so config and spaceAbove are read through the
// member; this relies on context being declared before them.
StripTrackView::StripTrackView(const StripViewKind& kind, std::shared_ptr<AppContext> context_,
                               std::weak_ptr<Track> track_, std::shared_ptr<TimeZoomController> timeZoom_,
                               std::shared_ptr<PlaybackPosController> currentPosition)
    : context(std::move(context_)),
      track(std::move(track_)),
      timeZoom(std::move(timeZoom_)),
      config(context->config, kind.section),
      spaceAbove(context->config.getCachedFloat(kind.spaceAbove)),
      lineWidths{config.lineThicknes, config.lineThicknes} {
    currentPos = std::move(currentPosition);
}

StripTrackView::~StripTrackView() {
    measureViews.clear();
    context->removeNode(std::move(rootNode));
}

void StripTrackView::layoutMeasures() {
    const auto t = track.lock();
    const size_t count = t ? t->measures.size() : 0;
    // rebuildMeasures calls back into this method. By then the counts agree, so the second call
    // does the placing and the recursion ends there.
    if (count != measureViews.size()) {
        rebuildMeasures();
        return;
    }
    if (!t) return;
    const double pps = timeZoom->value;
    const auto strings = static_cast<double>(t->tuning.size());
    // Six strings span five gaps: with a line distance of 10 and 30 above, bottom is 80. rect.top
    // is left out because update puts it into the node's position.
    const auto bottom = static_cast<float>(config.lineDistance * (strings - 1) + spaceAbove);
    for (size_t i = 0; i < count; ++i) {
        const auto& header = t->measures[i]->header;
        // A measure without a header keeps the rectangle it had.
        if (!header) continue;
        Rect& r = measureViews[i]->rect;
        r.left = toPixels(pps, header->getBeginMs(), scrollTimeMs);
        r.top = spaceAbove;
        r.right = toPixels(pps, header->getEndMs(), scrollTimeMs);
        r.bottom = bottom;
        measureViews[i]->lineWidths = lineWidths;
        measureViews[i]->trackNameRoom = trackNameRoom;
    }
}

void StripTrackView::rebuildMeasures() {
    // The stamp is taken here so that the next update does not clear new views for a zoom change
    // they already include.
    zoomStamp = timeZoom->changeCount.load();
    measureViews.clear();
    if (const auto t = track.lock()) {
        measureViews.reserve(t->measures.size());
        for (const auto& measure : t->measures)
            measureViews.push_back(std::make_shared<MeasureView2d>(context, measure, config, timeZoom));
    }
    layoutMeasures();
}

void StripTrackView::clearMeasures() {
    for (const auto& view : measureViews) view->clear();
}

void StripTrackView::update(const std::shared_ptr<brisel::Node>& parent, const Rect& visible,
                            const std::shared_ptr<brisel::Animator>& animator) {
    if (!rootNode) rootNode = brisel::Node::createChild(parent, 0);
    rootNode->setVisible(true);
    rootNode->setPosition(0, rect.top, 0);
    const int32_t stamp = timeZoom->changeCount.load();
    if (stamp != zoomStamp) {
        clearMeasures();
        zoomStamp = stamp;
    }
    if (measureViews.empty()) rebuildMeasures();
    for (const auto& view : measureViews) view->updateVisibility(rootNode, visible);
    updateTrackViewPlayback(*this, animator);
}

void StripTrackView::fitLineWidths(const brisel::Matrix4f& projectionView, const brisel::Matrix4f& content,
                                   int viewportWidth, int viewportHeight, const Rect& visible) {
    const auto t = track.lock();
    if (!t) return;
    const float top = rect.top + spaceAbove;
    // Counting at least one string keeps the unsigned subtraction from wrapping round when the
    // tuning is empty.
    const float bottom =
        top + config.lineDistance * static_cast<float>(std::max<size_t>(t->tuning.size(), 1) - 1);
    const strip::LineWidths floor =
        strip::lineWidthFloor(projectionView, content, viewportWidth, viewportHeight,
                              Rect{visible.left, top, visible.right, bottom}, 1 - config.lineThicknes);
    // The settings' thickness stands unless the floor is clearly above it (not by rounding only,
    // as for the flat view's one-pixel lines).
    const auto pick = [t = config.lineThicknes](float needed) { return needed > t * 1.001f ? needed : t; };
    const strip::LineWidths wanted{pick(floor.stringLine), pick(floor.barLine)};
    // StripView calls this on every update, so unchanged widths must return here; otherwise the
    // measure views would be cleared and built again each frame.
    if (wanted == lineWidths) return;
    lineWidths = wanted;
    for (const auto& view : measureViews) view->lineWidths = lineWidths;
    clearMeasures();
}

void StripTrackView::setTrackNameRoom(float room) {
    if (room == trackNameRoom) return;
    trackNameRoom = room;
    for (const auto& view : measureViews) view->trackNameRoom = room;
    clearMeasures();
}

// With rect.top 0, 30 above, six strings and a line distance of 10 this gives 30 + 30 + 11 = 71.
// Without a track the string count is 0.
float StripTrackView::trackNameBottom() const {
    const auto t = track.lock();
    const float strings = t ? static_cast<float>(t->tuning.size()) : 0;
    const float d = config.lineDistance;
    return rect.top + spaceAbove + strings * d * 0.5f + 1.1f * d;
}

std::shared_ptr<Marqo2dTrackView> Marqo2dTrackView::create(
    std::shared_ptr<AppContext> context, std::weak_ptr<Track> track,
    std::shared_ptr<TimeZoomController> timeZoom, std::shared_ptr<PlaybackPosController> currentPosition) {
    return std::make_shared<Marqo2dTrackView>(kMarqo2dKind, std::move(context), std::move(track),
                                              std::move(timeZoom), std::move(currentPosition));
}

std::shared_ptr<Marqo25dTrackView> Marqo25dTrackView::create(
    std::shared_ptr<AppContext> context, std::weak_ptr<Track> track,
    std::shared_ptr<TimeZoomController> timeZoom, std::shared_ptr<PlaybackPosController> currentPosition) {
    return std::make_shared<Marqo25dTrackView>(kMarqo25dKind, std::move(context), std::move(track),
                                               std::move(timeZoom), std::move(currentPosition));
}

}  // namespace marqo
