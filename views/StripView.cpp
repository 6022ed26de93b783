/*
 * Turns the playback position into a scrolling picture of the selected track. On each update the
 * position gives the scroll time, which places the measures and the marker; line widths and name
 * room are then fitted to the current matrices before the visible measures are shown. draw renders
 * that scene with the same matrices and puts the HUD on top. The scene nodes and the track view
 * are made in a step run through the rendering queue, so they are null until then and the methods
 * check for them. Choosing another track replaces the whole track view.
 */
#include "views/StripView.h"

#include <algorithm>
#include <cmath>

#include "app/context/AppContext.h"
#include "document/model/Document.h"
#include "document/model/Track.h"
#include "engine/core/Vector3f.h"
#include "engine/resources/MeshBuilder.h"
#include "views/ZoomBounds.h"

namespace marqo {

namespace {

constexpr int kRenderingQueue = 1;
// Ctrl with the wheel zooms by this many percent per notch.
constexpr int32_t kWheelZoomPercent = 10;
// The marker sits just in front of the strip.
constexpr float kMarkerZ = 0.81f;
// The 2.5D camera.
constexpr float kFovyDegrees = 20;
constexpr float kNear = 1;
// For the camera in viewMatrix, track points at y 0 lie at a depth of about 166 and those at y 100
// at about 90, whatever their x, so the visible rows fit between the two planes.
constexpr float kFar = 200;
// The flat view's depth range.
constexpr float kFlatDepth = 10;
// Transparent nodes sorted along z (the flat views' layering) or by their height in view space
// (the perspective strip recedes upwards, so its farther nodes are drawn first).
constexpr int32_t kSortAlongZ = 4;
constexpr int32_t kSortInViewSpace = 6;

std::shared_ptr<TimeZoomController> makeZoom(Config& config, const StripViewKind& kind) {
    const ZoomBounds b = ZoomBounds::sanitised(
        kind.section, config.getCachedFloat(kind.pixelsPerSecondDefault),
        config.getCachedFloat(kind.pixelsPerSecondMin), config.getCachedFloat(kind.pixelsPerSecondMax));
    return TimeZoomController::create(b.initial, b.minimum, b.maximum);
}

}  // namespace

// The base is constructed before the member kind is bound, so its arguments read the parameter
// kind_. context is passed on as a copy because other arguments in the same call still read the
// configuration through it. kind is kept as a reference, so the record must outlive the view.
StripView::StripView(const StripViewKind& kind_, std::shared_ptr<AppContext> context,
                     std::shared_ptr<Document> doc, std::shared_ptr<PlaybackPosController> current,
                     std::shared_ptr<PlaybackPosController> start,
                     std::shared_ptr<PlaybackPosController> stop,
                     std::shared_ptr<SelectedTrackController> track,
                     std::shared_ptr<DocChangeController> change)
    : MarqoView(context, std::move(doc), std::move(track), std::move(change), std::move(start),
                std::move(stop), std::move(current), context->config.getCachedFloat(kind_.dragMsFactor),
                makeZoom(context->config, kind_), kind_.viewName, kind_.viewType),
      kind(kind_) {}

void StripView::finishCreate(const std::shared_ptr<StripView>& view) {
    std::weak_ptr<StripView> weak = view;
    view->appContext->scheduler.runOrPost(kRenderingQueue, [weak] {
        if (auto v = weak.lock()) v->buildScene();
    });
    view->connectShared();
}

void StripView::buildScene() {
    contentRoot = brisel::Node::createChild(sceneRoot, 0);
    contentRoot->setLocalMatrix(contentMatrix());
    marker = brisel::Node::createChild(sceneRoot, 0);
    marker->setMaterial(appContext->getMaterial("overview.marker.current"), false);
    // The first track view is made the same way as later ones, after the content root it will hang
    // under exists.
    onTrackChange();
}

void StripView::onTrackChange() {
    const int32_t index = selectedTrack->trackIndex.load();
    std::weak_ptr<Track> track;
    if (index >= 0 && static_cast<size_t>(index) < document->tracks.size())
        track = document->tracks[static_cast<size_t>(index)];
    // The kind is recognised by address, not by its fields: a copy of kMarqo2dKind would get the
    // 2.5D track view.
    if (&kind == &kMarqo2dKind)
        trackView = Marqo2dTrackView::create(appContext, track, timeZoom, currentPos);
    else
        trackView = Marqo25dTrackView::create(appContext, track, timeZoom, currentPos);
    // A new track view starts with an empty rectangle and scroll time 0, so it takes over the
    // current ones here instead of waiting for the next layout.
    trackView->relayoutTo(trackRect());
    trackView->scrollTimeMs = scrollTimeMs;
    MarqoView::onTrackChange();
}

void StripView::relayoutTo(const Rect& newRect) {
    std::weak_ptr<StripView> weak = std::static_pointer_cast<StripView>(shared_from_this());
    // The rectangle is captured by value, since the caller's reference may be gone when the queue
    // runs this.
    appContext->scheduler.runOrPost(kRenderingQueue, [weak, newRect] {
        if (auto v = weak.lock()) v->relayoutNow(newRect);
    });
}

void StripView::relayoutNow(const Rect& newRect) {
    MarqoView::relayoutTo(newRect);
    // Moving the rectangle left by half its width puts x 0 in the middle: 0 to 800 becomes -400 to
    // 400, the horizontal range of the orthographic projection.
    const float half = newRect.width() / 2;
    rect.left -= half;
    rect.right -= half;
    applyLayout();
    // buildScene gives the marker only a material; its mesh is set here, with the view's height as
    // its y scale.
    if (marker) {
        marker->setMesh(brisel::MeshBuilder().unitXY(0));
        marker->setScale(1, rect.height(), 1);
    }
}

void StripView::applyLayout() {
    // projectionView reads the viewport size from the rendering state, so it is set here for
    // update to use before the first draw.
    renderingState->setViewportSize(static_cast<int>(rect.width()), static_cast<int>(rect.height()));
    if (trackView) trackView->relayoutTo(trackRect());
    if (contentRoot) contentRoot->setPosition(0, 0, 0);
}

Rect StripView::trackRect() const {
    if (kind.trackFromTopEdge) return {rect.left, 0, rect.right, rect.bottom};
    return rect;
}

Rect StripView::visibleRect() const {
    if (kind.visibleIsViewRect) return rect;
    // An 800 by 400 view has a = 2 and sees the track from x -100 to 200 and y 0 to 100.
    const float a = rect.width() / rect.height();
    return {-50 * a, 0, 100 * a, 100};
}

float StripView::leftEdgeAt(float y) const {
    // Normalised x of the track point (x, y, 0): it grows with x along the row.
    const brisel::Matrix4f m = projectionView() * contentMatrix();
    const auto ndcX = [&](double x) {
        const double cx = m.m[0] * x + m.m[1] * y + m.m[3];
        const double cw = m.m[12] * x + m.m[13] * y + m.m[15];
        // A point level with or behind the camera has no usable quotient; -2 counts it as left of
        // the edge, so the search moves right.
        return cw > 1e-9 ? cx / cw : -2.0;
    };
    // The search keeps the edge between lo, taken to be off the left side, and hi. Sixty halvings
    // shrink the range far below float precision. In a flat view 800 wide the result is -400.
    double lo = -100000, hi = 0;
    // When x 0 is already at or beyond the left edge there is nothing to search, and 0 is
    // returned.
    if (ndcX(hi) <= -1) return static_cast<float>(hi);
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (ndcX(mid) < -1 ? lo : hi) = mid;
    }
    return static_cast<float>(hi);
}

float StripView::trackNameRoom() const {
    // Before the first layout there is no size to divide by, and 0 leaves the name unlimited.
    if (!trackView || rect.width() <= 0 || renderingState->viewportWidth <= 0) return 0;
    const float d = trackView->config.lineDistance;
    // The song's first measure starts where the position stands when the song starts; the name
    // ends four line distances left of it and keeps half a line distance from the view's edge.
    const auto start = static_cast<float>(-rect.width() * kind.positionLeadOfWidth);
    // In a flat view 800 wide with a line distance of 10, start is -200 and the left edge -400, so
    // the room is -200 - 40 + 400 - 5 = 155.
    const float room = start - 4 * d - leftEdgeAt(trackView->trackNameBottom()) - d / 2;
    // Not 0, which would mean no limit.
    return std::max(room, 1e-3f);
}

brisel::Matrix4f StripView::contentMatrix() const {
    brisel::Matrix4f m;
    if (kind.mirrorContentZ) m.m[10] = -1;
    return m;
}

brisel::Matrix4f StripView::viewMatrix() const {
    if (kind.orthographic) return {};
    brisel::Vector3f up{0, 0, -1};
    return brisel::Matrix4f::lookAt({50, 150, -80}, {50, 0, 50}, up);
}

brisel::Matrix4f StripView::projectionView() const {
    const auto w = static_cast<float>(renderingState->viewportWidth);
    const auto h = static_cast<float>(renderingState->viewportHeight);
    if (kind.orthographic)
        return brisel::Matrix4f::orthographic(-w / 2, w / 2, h, 0, -kFlatDepth, kFlatDepth);
    return brisel::Matrix4f::perspective(kFovyDegrees, w / h, kNear, kFar) * viewMatrix();
}

// With a width of 800, a lead of 0.25 and 200 pixels per second, the lead is 1000 ms: position
// 5000 gives scroll time 6000, which puts the position at x -200. With a lead of 0 the scroll time
// equals the position.
void StripView::computeScrollTime(int64_t positionMs) {
    const double pps = timeZoom->value;
    scrollTimeMs =
        positionMs + static_cast<int64_t>(std::trunc(rect.width() * kind.positionLeadOfWidth * 1000 / pps));
}

void StripView::update() {
    currentPos->tick();
    int64_t position = currentPos->position();
    computeScrollTime(position);
    if (trackView) {
        trackView->scrollTimeMs = scrollTimeMs;
        trackView->layoutMeasures();
    }
    if (currentPos->playing.load()) needsRedraw = true;
    if (marker) {
        // The scroll time is in whole milliseconds, so x can be slightly off a pixel: a width of
        // 801 gives a lead of 1001 ms and x -200.2, which the flat view truncates to -200.
        double x = timeZoom->value * static_cast<double>(position - scrollTimeMs) / 1000;
        if (kind.truncateMarkerX) x = std::trunc(x);
        marker->setPosition(static_cast<float>(x), 0, kMarkerZ);
    }
    // This comes before the track view's update, so the cleared measures in view can build again
    // within the same frame.
    if (invalidated) {
        if (trackView) trackView->clearMeasures();
        applyLayout();
        invalidated = false;
    }
    if (trackView && contentRoot) {
        // Both fitting steps may clear measure views, so they run before update shows them. They
        // also need the rectangles and scroll time set above.
        trackView->fitLineWidths(projectionView(), contentMatrix(), renderingState->viewportWidth,
                                 renderingState->viewportHeight, visibleRect());
        trackView->setTrackNameRoom(trackNameRoom());
        trackView->update(contentRoot, visibleRect(), animator);
    }
    if (kind.orthographic) position = currentPos->position();
    updateHud(position);
}

void StripView::draw() {
    brisel::RenderingState& state = *renderingState;
    state.clearColour = backgroundColour;
    state.setViewportSize(static_cast<int>(rect.width()), static_cast<int>(rect.height()));
    state.shadowsEnabled = false;
    state.sortMode = kind.setsSortMode ? kSortAlongZ : kSortInViewSpace;
    // In the perspective view this product already contains the view matrix; state.view holds that
    // matrix separately as well.
    state.projection = projectionView();
    state.view = viewMatrix();
    state.clearColourEnabled = true;
    state.clearDepthEnabled = true;
    batcher->clear();
    sceneRoot->collect(*batcher);
    // The warm-up runs once, after the first collect, so that the batcher already holds the
    // scene's nodes.
    if (!warmedUp) {
        batcher->warmUp(renderingState);
        warmedUp = true;
    }
    batcher->render(renderingState);
    stats->addRenderedNodes(state.drawnCount);
    drawHud();
}

void StripView::onMouseWheel(short delta, const MouseModifiers& modifiers, int x, int) {
    if (!modifiers.control || delta == 0) return;
    const double oldPps = timeZoom->value;
    // This is the pointer's strip x times 1000, so dividing it by pixels per second gives
    // milliseconds from the scroll time.
    const double e = (x + std::trunc(rect.left)) * 1000.0;
    timeZoom->zoomBy(delta > 0 ? kWheelZoomPercent : -kWheelZoomPercent);
    // The zoom is read back rather than calculated, so the shift below matches the value the
    // controller really holds.
    const double newPps = timeZoom->value;
    // Example: strip x 200 and scroll time 6000 show 7000 ms at 200 pixels per second. At 220 the
    // offset falls from 1000 to 909 ms, so the scroll time becomes 6091 and the pointer still
    // stands at 7000.
    scrollTimeMs = scrollTimeMs - static_cast<int64_t>(std::trunc(e / newPps)) +
                   static_cast<int64_t>(std::trunc(e / oldPps));
    if (!trackView) return;
    trackView->scrollTimeMs = scrollTimeMs;
    trackView->layoutMeasures();
}

std::shared_ptr<Marqo2dView> Marqo2dView::create(std::shared_ptr<AppContext> context,
                                                 std::shared_ptr<Document> document,
                                                 std::shared_ptr<PlaybackPosController> current,
                                                 std::shared_ptr<PlaybackPosController> start,
                                                 std::shared_ptr<PlaybackPosController> stop,
                                                 std::shared_ptr<SelectedTrackController> selectedTrack,
                                                 std::shared_ptr<DocChangeController> docChange) {
    return createShared<Marqo2dView>(kMarqo2dKind, context, document, current, start, stop, selectedTrack,
                                     docChange);
}

std::shared_ptr<Marqo25dView> Marqo25dView::create(std::shared_ptr<AppContext> context,
                                                   std::shared_ptr<Document> document,
                                                   std::shared_ptr<PlaybackPosController> current,
                                                   std::shared_ptr<PlaybackPosController> start,
                                                   std::shared_ptr<PlaybackPosController> stop,
                                                   std::shared_ptr<SelectedTrackController> selectedTrack,
                                                   std::shared_ptr<DocChangeController> docChange) {
    // The constant itself is handed on, since the view keeps a reference to it and onTrackChange
    // compares its address.
    return createShared<Marqo25dView>(kMarqo25dKind, context, document, current, start, stop, selectedTrack,
                                      docChange);
}

}  // namespace marqo
