/*
 * Shows the document as a timeline that scrolls and zooms: a waveform band, a ruler and a strip
 * per track, under markers, drag handles and scrollbars. Zoom and document changes merely mark the
 * view invalid; update then remakes the stale layout and places everything by scroll time and
 * zoom, and draw renders the resulting tree. The nodes come from buildScene, which
 * connectListeners posts to the rendering queue, and until sceneBuilt is set update and the mouse
 * handlers return at once. Scroll time goes through setScrollTime, which keeps strips, ruler and
 * scrollbar in step.
 */
#include "hud/Overview.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#include <optional>
#include <string>

#include "app/context/AppContext.h"
#include "document/edit/OffsetEdits.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/scene/Material.h"
#include "foundation/base/Log.h"
#include "hud/OverviewMath.h"
#include "views/ZoomBounds.h"

namespace marqo {

namespace {

constexpr int kRenderingQueue = 1;
constexpr int kWorkerPriority = 0;
// Ctrl with the wheel zooms by this many percent per notch.
constexpr int32_t kWheelZoomPercent = 10;
// Depths of the scene's layers (larger is nearer).
constexpr float kBandDepth = 0.6f;
// The strips lie behind the band and the ruler, so strips scrolled upwards pass underneath them.
constexpr float kStripsDepth = 0.1f;
// Slightly nearer than the start and stop markers, so the playback marker stays on top where they
// coincide.
constexpr float kCurrentMarkerDepth = 0.81f;
constexpr float kMarkerDepth = 0.8f;
constexpr float kHandleDepth = 0.7f;
// The scrollbars' thickness in pixels.
constexpr float kScrollbarThickness = 12;

std::shared_ptr<TimeZoomController> makeZoom(Config& config) {
    const ZoomBounds b = ZoomBounds::sanitised(
        "overview", config.getCachedFloat(Config::FloatKey::OverviewPixelsPerSecondDefault),
        config.getCachedFloat(Config::FloatKey::OverviewPixelsPerSecondMin),
        config.getCachedFloat(Config::FloatKey::OverviewPixelsPerSecondMax));
    return TimeZoomController::create(b.initial, b.minimum, b.maximum);
}

// The backing track's offset, 0 without one.
int32_t offsetFramesOf(const PcmTrack* pcm) {
    return pcm != nullptr ? pcm->offsetFrames.load() : 0;
}

// A setting that divides or steps a loop: a value at or below 0 is replaced, with one warning.
int positiveSetting(Config& config, Config::IntKey key, const char* path, int fallback) {
    const int value = config.getCachedInt(key);
    if (value > 0) return value;
    logWarning(std::string("Overview: \"") + path + "\" is " + std::to_string(value) +
               ", not a positive number; using " + std::to_string(fallback));
    return fallback;
}

}  // namespace

// Sets up data, controllers and widgets but no nodes; those wait for buildScene. connectListeners
// has to be called afterwards, because shared_from_this cannot be used before a shared_ptr owns
// the view.
Overview::Overview(std::shared_ptr<AppContext> context, const std::shared_ptr<Document>& doc,
                   const std::shared_ptr<UndoRedo>& history,
                   const std::shared_ptr<PlaybackPosController>& current,
                   const std::shared_ptr<PlaybackPosController>& start,
                   const std::shared_ptr<PlaybackPosController>& stop,
                   const std::shared_ptr<DocChangeController>& change)
    : DocumentViewGL(context, doc, "overview", kOverview),
      timeZoom(makeZoom(context->config)),
      undoRedo(history),
      currentPosition(current),
      startMarker(start),
      stopMarker(stop),
      docChange(change),
      draggables(stats),
      ruler(context),
      batcher(brisel::RenderingBatcher::create()),
      renderingState(brisel::RenderingState::create()),
      pcmDisplay(timeZoom),
      waveformBand(context),
      pcmTrackHeight(context->config.getCachedInt(Config::IntKey::OverviewPcmTrackHeight)),
      hud(briselui::ui_hud::create()),
      verticalScrollbar(briselui::vertical_scrollbar::create(0)),
      horizontalScrollbar(briselui::horisontal_scrollbar::create(0)),
      headerSpacer(briselui::distance::create(0)),
      layout(briselui::layout_nswe::create(0)) {
    Config& config = context->config;
    scrollResolution = positiveSetting(config, Config::IntKey::OverviewTimelineScrollResolution,
                                       "overview/timelineScroll/resolution", kFallbackScrollResolution);
    segmentSize = positiveSetting(config, Config::IntKey::OverviewPcmDisplaySegmentSize,
                                  "overview/pcmDisplay/segmentSize", PcmDisplayStrip::kFallbackSegmentSize);
    // The replacement for values at or below 0 has been made by now, so what remains is the upper
    // limit. The band and the strips get the same final size.
    if (segmentSize > PcmDisplayStrip::kMaxSegmentSize) {
        logWarning("Overview: \"overview/pcmDisplay/segmentSize\" is " + std::to_string(segmentSize) +
                   ", more than " + std::to_string(PcmDisplayStrip::kMaxSegmentSize) + " columns; using " +
                   std::to_string(PcmDisplayStrip::kMaxSegmentSize));
        segmentSize = PcmDisplayStrip::kMaxSegmentSize;
    }
    waveformBand.segmentSize = segmentSize;
    verticalScrollObserver = std::make_shared<briselui::scrollbar_observer>(
        briselui::scrollbar_observer{[this](double v) { onVerticalScroll(v); }});
    horizontalScrollObserver = std::make_shared<briselui::scrollbar_observer>(
        briselui::scrollbar_observer{[this](double v) { onHorizontalScroll(v); }});
    // Strips are kept in the order of the document's tracks, and recalculateViews stacks them from
    // the top in that order.
    for (const auto& track : document->tracks) {
        auto strip = OverviewTrackView::create(appContext, track, timeZoom, currentPosition, docChange);
        strip->waveform.segmentSize = segmentSize;
        strips.push_back(std::move(strip));
    }
    // Notes what the waveforms are made from at the start, so the first invalidation does not
    // count them as stale unless the track, its offset or the zoom has changed since.
    waveformSource = waveformSourceNow(document->getPcmTrack());
}

Overview::~Overview() {
    // Handles and segments hand their nodes to the rendering thread before the scene goes.
    draggedHandle.reset();
    rightPressedHandle.reset();
    offsetHandle.reset();
    heightHandle.reset();
    waveformBand.clear();
    strips.clear();
    // The task's capture owns the pass, so the pass is destroyed along with the task on the
    // rendering queue, whichever thread runs this destructor.
    appContext->scheduler.runOrPost(1, [pass = std::move(measurePictures)] {});
}

void Overview::connectListeners() {
    const auto self = std::static_pointer_cast<Overview>(shared_from_this());
    const std::weak_ptr<UIControllerListener> listener = std::static_pointer_cast<UIControllerListener>(self);
    timeZoom->addListener(listener);
    currentPosition->addListener(listener);
    startMarker->addListener(listener);
    stopMarker->addListener(listener);
    docChange->addListener(listener);
    // The task holds the view weakly: a view released before its turn comes is neither kept alive
    // nor built.
    std::weak_ptr<Overview> weak = self;
    appContext->scheduler.runOrPost(kRenderingQueue, [weak] {
        if (const auto view = weak.lock()) view->buildScene();
    });
}

void Overview::buildScene() {
    root = brisel::Node::createRoot();
    waveformNode = brisel::Node::createChild(root, 0);
    rulerNode = brisel::Node::createChild(root, 0);
    stripsNode = brisel::Node::createChild(root, 0);
    waveformNode->setPosition(0, 0, kBandDepth);
    rulerNode->setPosition(0, 0, kBandDepth);
    stripsNode->setPosition(0, 0, kStripsDepth);
    currentMarker = brisel::Node::createChild(root, brisel::Node::kTransparent);
    startMarkerNode = brisel::Node::createChild(root, brisel::Node::kTransparent);
    stopMarkerNode = brisel::Node::createChild(root, brisel::Node::kTransparent);
    // Materials are fetched here and not in the constructor because this runs on the rendering
    // queue.
    currentMarker->setMaterial(appContext->getMaterial("overview.marker.current"), false);
    startMarkerNode->setMaterial(appContext->getMaterial("overview.marker.start"), false);
    stopMarkerNode->setMaterial(appContext->getMaterial("overview.marker.end"), false);
    waveformBand.colour =
        static_cast<int>(appContext->config.getCachedColor(Config::ColorKey::OverviewPcmDisplayColor));
    ruler.build(rulerNode, timeZoom);
    hud->layout = std::static_pointer_cast<briselui::layout>(layout);
    layout->east = std::static_pointer_cast<briselui::object>(verticalScrollbar);
    layout->south = std::static_pointer_cast<briselui::object>(horizontalScrollbar);
    layout->north = std::static_pointer_cast<briselui::object>(headerSpacer);
    verticalScrollbar->width = kScrollbarThickness;
    horizontalScrollbar->height = kScrollbarThickness;
    // The two bars are of different classes; pointers to their common base let one loop dress
    // both.
    for (briselui::scrollbar* bar : {static_cast<briselui::scrollbar*>(verticalScrollbar.get()),
                                     static_cast<briselui::scrollbar*>(horizontalScrollbar.get())}) {
        bar->trackMaterial = appContext->getMaterial("overview.scrollbar.track");
        bar->trackHoverMaterial = appContext->getMaterial("overview.scrollbar.track.highlighted");
        bar->thumbMaterial = appContext->getMaterial("overview.scrollbar.knob");
        bar->thumbHoverMaterial = appContext->getMaterial("overview.scrollbar.knob.highlighted");
    }
    verticalScrollbar->addObserver(verticalScrollObserver);
    horizontalScrollbar->addObserver(horizontalScrollObserver);
    // Set last, because update and draw take it to mean that the nodes, materials and scrollbars
    // above are ready.
    sceneBuilt = true;
}

void Overview::onControllerChange(const std::shared_ptr<UIController>& controller) {
    // Moves of the position and the markers need no new layout, since update places the marker
    // nodes anew in any case.
    if (controller == timeZoom || controller == docChange) invalidate();
}

int Overview::pcmHeight() const {
    if (!document->getPcmTrack()) return 0;
    // The band takes at most three quarters of the view, in whole pixels. In a view 600 high the
    // limit is 450, so a wanted height of 500 gives 450 and one of 200 stays 200. Without a
    // backing track the band has no height.
    return std::min(static_cast<int>(rect.bottom - rect.top) * 3 / 4, pcmTrackHeight);
}

int64_t Overview::timeAtX(int x) const {
    return overview::xToTime(timeZoom->value, static_cast<double>(x), scrollTimeMs);
}

void Overview::relayoutTo(const Rect& newRect) {
    std::weak_ptr<Overview> weak = std::static_pointer_cast<Overview>(shared_from_this());
    // The rectangle is captured by value, since the caller's may be gone when the task runs.
    appContext->scheduler.runOrPost(kRenderingQueue, [weak, newRect] {
        if (const auto view = weak.lock()) view->relayoutNow(newRect);
    });
}

void Overview::relayoutNow(const Rect& newRect) {
    ViewGL::relayoutTo(newRect);
    // Centres the rectangle on x = 0, as the projection in draw expects: 0 to 800 becomes -400 to
    // 400. The vertical edges stay as given.
    const float half = (rect.right - rect.left) * 0.5f;
    rect.left -= half;
    rect.right -= half;
    // Before the scene exists the rectangle alone is kept, since the nodes used below are still
    // null.
    if (!sceneBuilt) return;
    relayoutContent();
    brisel::MeshBuilder builder;
    for (const auto& marker : {currentMarker, startMarkerNode, stopMarkerNode}) {
        // The marker meshes have unit size and are stretched to the view's height by their scale,
        // so they need a new scale at each layout.
        marker->setMesh(builder.unitXY(0));
        marker->setScale(1, rect.bottom - rect.top, 1);
    }
}

Overview::WaveformSource Overview::waveformSourceNow(const std::shared_ptr<PcmTrack>& pcm) const {
    // The zoom belongs to the snapshot because a waveform drawn at one number of pixels per second
    // does not fit another.
    return {pcm != nullptr, pcm, offsetFramesOf(pcm.get()), timeZoom->value};
}

bool Overview::waveformsShow(const std::shared_ptr<PcmTrack>& pcm) const {
    const WaveformSource& source = waveformSource;
    // hadTrack is kept beside the weak pointer because an expired pointer looks the same as none:
    // without it, removing the track would pass for no change.
    if (source.hadTrack != (pcm != nullptr) || source.pixelsPerSecond != timeZoom->value) return false;
    // An expired pointer never equals a live track, even one made at the same address.
    return !pcm || (source.track.lock() == pcm && source.offsetFrames == offsetFramesOf(pcm.get()));
}

void Overview::relayoutContent() {
    // Runs first, and waits for the strips, so the nodes are placed once their content is laid
    // out. This is also the path of a vertical scroll, which moves the strips by giving them new
    // rectangles.
    recalculateViews(verticalScroll);
    if (const auto track = document->getPcmTrack()) pcmDisplay.setTrack(track, false);
    waveformBand.clear();
    const auto h = static_cast<float>(pcmHeight());
    // The ruler sits right under the waveform band and the strips right under the ruler. With no
    // track the band's height is 0 and both move up.
    rulerNode->setPosition(0, h, kBandDepth);
    ruler.layout(rect, scrollTimeMs);
    stripsNode->setPosition(0, h + kRulerHeight, kStripsDepth);
}

void Overview::recalculateViews(float v) {
    renderingState->setViewportSize(static_cast<int>(rect.right - rect.left),
                                    static_cast<int>(rect.bottom - rect.top));
    // Each strip lays itself out on a worker; a failure comes back as its text (": <what>", or
    // empty for an unknown one), never as the exception itself, whose last owner could then be
    // either thread.
    std::vector<std::future<std::optional<std::string>>> done;
    done.reserve(strips.size());
    for (size_t i = 0; i < strips.size(); ++i) {
        // With v = 30, the third strip begins at twice kHeight less 30; a negative top means the
        // strip has scrolled upwards.
        const float top = OverviewTrackView::kHeight * static_cast<float>(i) - v;
        const Rect r{rect.left, top, rect.right, top + OverviewTrackView::kHeight};
        // Shared between this scope and the task, as a std::promise cannot be copied.
        auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
        done.push_back(promise->get_future());
        // The promise is kept on every path, so the wait below always ends.
        appContext->scheduler.post(
            [strip = strips[i], r, promise] {
                // Stays empty on success, which is how the loop below tells it from an unknown
                // failure with its empty text.
                std::optional<std::string> failure;
                try {
                    strip->relayoutTo(r);
                    strip->layoutMeasures();
                } catch (const std::exception& e) {
                    failure = std::string(": ") + e.what();
                } catch (...) {
                    failure = "";
                }
                // Reached after success and after either catch. The strip is finished with by
                // then, so the waiting thread may use it.
                promise->set_value(std::move(failure));
            },
            kWorkerPriority);
    }
    for (size_t i = 0; i < done.size(); ++i) {
        // get blocks until that strip is done, so on return no worker is still laying one out. One
        // strip's failure is logged and does not stop the others.
        if (const std::optional<std::string> failure = done[i].get())
            logError("Overview: the layout of track strip " + std::to_string(i) + " failed" + *failure);
    }
}

void Overview::setScrollTime(int64_t ms) {
    scrollTimeMs = ms;
    // Strips are laid out again here directly, without marking the view invalid, so scrolling
    // leaves the waveform textures alone.
    for (const auto& strip : strips) {
        strip->scrollTimeMs = ms;
        strip->layoutMeasures();
    }
    ruler.setScrollTime(ms);
    // The scrollbar counts in steps of scrollResolution: at a resolution of 10, 1234 ms is
    // position 123. Scrolling within one step moves the content but leaves the bar untouched.
    const double p = overview::saturateInt(static_cast<double>(ms / scrollResolution));
    if (p == horizontalScrollPos) return;
    horizontalScrollPos = p;
    // The scrollbar clamps what it is given to its range and tells its observers the clamped
    // value; that is not the user scrolling, so it must not move the timeline back.
    writingScrollbar = true;
    horizontalScrollbar->position = p;
    writingScrollbar = false;
}

void Overview::onHorizontalScroll(double v) {
    // Set while setScrollTime writes the bar, whose observer call ends up here.
    if (writingScrollbar) return;
    // During playback update sets the scroll time itself, so the bar has no say.
    if (currentPosition->playing.load(std::memory_order_acquire)) return;
    if (v == horizontalScrollPos) return;
    // Stored before the call so that setScrollTime finds a whole position unchanged and does not
    // write it back: at resolution 10, 123 gives 1230 ms and 123 again. A position of 12.5 gives
    // 125 ms and so 12, which is written to the bar.
    horizontalScrollPos = v;
    setScrollTime(overview::saturateInt64(std::trunc(scrollResolution * v)));
}

void Overview::onVerticalScroll(double v) {
    // Kept as a member because later layouts, after a zoom or a resize, must start from the same
    // scroll.
    verticalScroll = static_cast<float>(v);
    relayoutContent();
}

void Overview::updateScrollbars() {
    const int pcmH = pcmHeight();
    int64_t stripsHeight = 0;
    for (const auto& strip : strips)
        stripsHeight += static_cast<int64_t>(strip->rect.bottom - strip->rect.top);
    const int64_t spaceAbove = static_cast<int64_t>(
        appContext->config.getCachedFloat(Config::FloatKey::OverviewTabulatureSpaceAbove));
    // What the content has beyond the view, or 0 when it fits. With no space above, strips of 900,
    // a band of 200 and a view of 600, the range is 500 plus the ruler's height.
    const int64_t verticalMax = std::max<int64_t>(
        0, spaceAbove + stripsHeight + pcmH - static_cast<int64_t>(rect.bottom - rect.top) + kRulerHeight);
    verticalScrollbar->minimum = 0.0;
    verticalScrollbar->maximum = static_cast<double>(verticalMax);
    verticalScrollbar->page = static_cast<double>(OverviewTrackView::kHeight);
    // A negative song length counts as 0.
    const int64_t duration = std::max<int64_t>(0, document->getDurationMs());
    horizontalScrollbar->minimum = 0.0;
    // The added step covers the remainder the division drops: 5005 ms at resolution 10 gives 501,
    // enough to reach the end.
    horizontalScrollbar->maximum = static_cast<double>(duration / scrollResolution + 1);
    horizontalScrollbar->page = 100.0;
    // Holds the top of the HUD's layout free at the height of the band and the ruler.
    headerSpacer->height = static_cast<float>(pcmH + kRulerHeight);
}

void Overview::placeMarker(const std::shared_ptr<brisel::Node>& marker, int64_t ms, float depth) {
    marker->setPosition(static_cast<float>(overview::timeToX(timeZoom->value, ms, scrollTimeMs)), 0, depth);
}

void Overview::update() {
    if (!sceneBuilt) return;
    // Comes before any scrolling below, because the bar clamps a new position to the range set
    // here.
    updateScrollbars();
    const float width = rect.right - rect.left;
    const double pps = timeZoom->value;
    if (currentPosition->playing.load(std::memory_order_acquire)) {
        // The position is advanced before it is read, so the scroll time and the marker show the
        // same moment in this frame.
        currentPosition->tick();
        const float quarter = width * 0.25f;
        // Keeps the scroll time a quarter of the width ahead of playback. In a view 800 wide at
        // 100 pixels per second, the quarter is 200 pixels, so 2000 ms are added.
        setScrollTime(overview::saturateInt64(static_cast<double>(currentPosition->position()) +
                                              std::trunc(quarter * 1000.0 / pps)));
        needsRedraw = true;
    }
    placeMarker(currentMarker, currentPosition->position(), kCurrentMarkerDepth);
    placeMarker(startMarkerNode, startMarker->position(), kMarkerDepth);
    placeMarker(stopMarkerNode, stopMarker->position(), kMarkerDepth);
    stopMarkerNode->setVisible(stopMarker->enabled.load());

    if (invalidated) {
        const auto pcm = document->getPcmTrack();
        // Waveforms are costly to remake, so an invalidation that changes neither track, offset
        // nor zoom keeps their textures, for instance after dragging the band's height.
        const bool waveformsStale = !waveformsShow(pcm);
        if (waveformsStale) {
            pcmDisplay.setTrack(pcm, true);
            textureCache.clear();
            // Recorded together with the clearing, so the next invalidation compares against what
            // the new textures are made from.
            waveformSource = waveformSourceNow(pcm);
        }
        // The band above the strips is made again by relayoutContent in any case.
        for (const auto& strip : strips) strip->invalidate(waveformsStale);
        // Done before the strips' update below, so they work with the new layout in the same
        // frame.
        relayoutContent();
        invalidated = false;
    }
    for (const auto& strip : strips)
        strip->update(stripsNode, rect, draggables, pcmDisplay, textureCache, animator,
                      measurePictures.get());
    const int pcmH = pcmHeight();
    // The band takes its scroll in whole pixels, not in time: 2500 ms at 100 pixels per second is
    // 250.
    waveformBand.update(overview::saturateInt(pps * static_cast<double>(scrollTimeMs) / 1000),
                        Rect{rect.left, rect.top, rect.right, static_cast<float>(pcmH)}, pcmDisplay,
                        textureCache, waveformNode);
    ruler.update(static_cast<int>(width));
    // Handles come after the layout, as they stand on the band's current height, and before
    // draggables.update, so that a handle made in this frame takes part in it.
    updatePcmTrackOffsetDraggable();
    updatePcmTrackHeightDraggable(static_cast<int>(width));
    draggables.update();
    // The HUD counts x from 0 at the left edge, unlike the scene, so it gets a rectangle of its
    // own. The mouse handlers likewise pass it x and y without viewX and viewY.
    hud->resize(briselui::rectangle{0, 0, width, rect.bottom - rect.top});
}

void Overview::draw() {
    brisel::RenderingState& state = *renderingState;
    state.clearColour = backgroundColour;
    batcher->clear();
    const int w = static_cast<int>(rect.right - rect.left);
    const int h = static_cast<int>(rect.bottom - rect.top);
    state.setViewportSize(w, h);
    state.shadowsEnabled = false;
    // x runs from minus to plus half the width, matching the centred rectangle, and y grows
    // downwards from 0 at the top.
    state.projection = brisel::Matrix4f::orthographic(static_cast<float>(-w) / 2, static_cast<float>(w) / 2,
                                                      static_cast<float>(h), 0, -1, 1);
    state.view = brisel::Matrix4f();
    state.sortMode = 4;
    state.clearColourEnabled = true;
    state.clearDepthEnabled = true;
    // Before the scene exists only the background is drawn.
    if (sceneBuilt) root->collect(*batcher);
    batcher->render(renderingState);
    // Read after render, which has the state in hand and so the count of this frame.
    stats->addRenderedNodes(state.drawnCount);
    // Rendered after the scene, so the scrollbars lie over it.
    if (sceneBuilt) hud->render();
}

void Overview::updatePcmTrackHeightDraggable(int width) {
    const int handleHeight = appContext->config.getCachedInt(Config::IntKey::OverviewDraggableHeight);
    if (!document->getPcmTrack()) {
        // The handle is hidden and kept, ready to be shown again if a track returns.
        if (heightHandle) heightHandle->hide();
        return;
    }
    const int pcmH = pcmHeight();
    if (heightHandle) {
        // Placed again at each update, since the band's height follows both the drag and the
        // view's size.
        heightHandle->place(root, 0, pcmH, kHandleDepth);
        heightHandle->setSize(width, handleHeight);
        heightHandle->show();
        return;
    }
    const auto setCursor = [this](bool sizing) {
        // The window is asked for when the cursor changes, as there may be none at that moment.
        const auto wrapper = getWindowWrapper();
        if (!wrapper) return;
        if (sizing)
            wrapper->setCursorSizeNS();
        else
            wrapper->setCursorDefault();
    };
    heightHandle = Draggable::create(
        appContext, root, 0, pcmH, width, handleHeight, false, kHandleDepth, {},
        [this](const std::shared_ptr<UndoRedo>&, int, int, int, int toY) {
            // The pointer's y becomes the wanted height. The lower limit is set here and the upper
            // one in pcmHeight: a drag to 700 in a view 600 high stores 700 and shows 450.
            pcmTrackHeight = std::max(0, toY);
            invalidate();
        },
        [setCursor](const std::shared_ptr<UndoRedo>&) { setCursor(false); });
    heightHandle->onHover = setCursor;
    draggables.add(heightHandle);
    heightHandle->show();
}

void Overview::updatePcmTrackOffsetDraggable() {
    const auto track = document->getPcmTrack();
    if (!track) {
        // This handle is let go when there is no track, and a later update makes a new one if a
        // track appears.
        offsetHandle.reset();
        return;
    }
    const int x = overview::handleX(overview::timeToX(timeZoom->value, track->getOffsetMs(), scrollTimeMs));
    // Halfway down the band, so it moves when the band's height is dragged.
    const int y = pcmHeight() / 2;
    if (offsetHandle) {
        offsetHandle->place(root, x, y, kHandleDepth);
        return;
    }
    Config& config = appContext->config;
    offsetHandle = Draggable::create(
        appContext, root, x, y, config.getCachedInt(Config::IntKey::OverviewDraggableWidth),
        config.getCachedInt(Config::IntKey::OverviewDraggableHeight), true, kHandleDepth,
        [](const std::shared_ptr<UndoRedo>& history) {
            if (history) history->beginTransaction();
        },
        [this](const std::shared_ptr<UndoRedo>& history, int, int, int toX, int) {
            // The track is fetched at each drag step and not captured, because the document may
            // have another one, or none, since the handle was made.
            const auto pcm = document->getPcmTrack();
            if (!history || !pcm) return;
            AdjustPcmTrackOffset::byDragging(history, pcm, timeAtX(toX));
            pcmDisplay.refresh();
            // The textures show the old offset, so they go at once; the invalidation makes the
            // next update lay out the view again.
            textureCache.clear();
            invalidate();
        },
        [this](const std::shared_ptr<UndoRedo>& history) {
            if (history) history->endTransaction(document);
        });
    draggables.add(offsetHandle);
}

void Overview::onMouseLeftDown(int x, int y, const MouseModifiers&) {
    // The HUD has the first claim on a press, so one on a scrollbar does not move the start marker
    // behind it.
    if (!sceneBuilt || hud->mouse_down(x, y)) return;
    const int px = viewX(x), py = viewY(y);
    if (const auto handle = draggables.findAt(px, py)) {
        draggedHandle = handle;
        // Opened before the drag begins and closed in onMouseLeftUp after endDrag, so the edits of
        // the whole drag fall between the two.
        if (undoRedo) undoRedo->beginTransaction();
        handle->startDrag(undoRedo, px, py);
        return;
    }
    // With no handle under the pointer, the press moves the start marker to the time there.
    startMarker->update(timeAtX(px), 100, false);
    appContext->commands->execute("Stop");
}

void Overview::onMouseLeftUp(int x, int y, const MouseModifiers&) {
    if (!sceneBuilt || hud->mouse_up(x, y)) return;
    if (draggedHandle) {
        draggedHandle->endDrag(undoRedo);
        if (undoRedo) undoRedo->endTransaction(document);
        // Forgotten after the drag has ended, so that later moves hover again.
        draggedHandle.reset();
    }
    appContext->commands->notifyListener();
}

void Overview::onMouseMove(int x, int y, const MouseModifiers&) {
    if (!sceneBuilt || hud->mouse_move(x, y)) return;
    const int px = viewX(x), py = viewY(y);
    // A held handle gets the moves even when the pointer has left it; hovering is looked up when
    // none is held.
    if (draggedHandle)
        draggedHandle->drag(undoRedo, px, py);
    else
        draggables.hover(px, py);
}

void Overview::onMouseRightDown(int x, int y, const MouseModifiers&) {
    if (!sceneBuilt) return;
    const int px = viewX(x), py = viewY(y);
    rightPressedHandle = draggables.findAt(px, py);
    // A press on a handle waits for the release in onMouseRightUp; elsewhere it sets the stop
    // marker.
    if (rightPressedHandle) return;
    stopMarker->update(timeAtX(px), 100, false);
    // update shows the stop marker while it is enabled, so placing it also switches it on.
    if (!stopMarker->enabled.load()) stopMarker->enabled.store(true);
    appContext->commands->execute("Stop");
}

void Overview::onMouseRightUp(int x, int y, const MouseModifiers&) {
    if (!sceneBuilt) return;
    // Only the handle that took the press, and lies under the release, is clicked; the press is
    // forgotten at every release.
    const auto pressed = std::move(rightPressedHandle);
    rightPressedHandle.reset();
    if (!pressed || draggables.findAt(viewX(x), viewY(y)) != pressed) return;
    if (undoRedo) undoRedo->beginTransaction();
    // The click's edits run inside a transaction of their own, opened and closed around it.
    pressed->rightClick(undoRedo);
    if (undoRedo) undoRedo->endTransaction(document);
}

void Overview::onMouseWheel(short delta, const MouseModifiers& modifiers, int x, int) {
    if (!sceneBuilt || !modifiers.control || delta == 0) return;
    // Keeps the time under the pointer in place. With the pointer 200 pixels right of the middle
    // and the zoom going from 100 to 110 pixels per second, the distance shrinks from 2000 ms to
    // 1818, so the scroll time grows by 182. If the zoom is at its limit and does not change,
    // neither does the scroll time.
    const double f = viewX(x) * 1000.0;
    const int64_t before = overview::saturateInt64(std::trunc(f / timeZoom->value));
    timeZoom->zoomBy(delta > 0 ? kWheelZoomPercent : -kWheelZoomPercent);
    const int64_t after = overview::saturateInt64(std::trunc(f / timeZoom->value));
    setScrollTime(scrollTimeMs - after + before);
}

}  // namespace marqo
