/*
 * Places the selected track's measures along a distance axis and films them with a camera that
 * follows the notes or stands on a fret. Track changes, relayouts and camera commands arrive as
 * tasks that change the scene or the camera. Each frame, update turns the playback position into a
 * distance, moves the camera and lets the measure views and the fretboard act; draw then renders
 * with the camera values update left behind. Time and distance are tied by the zoom, in world
 * units per second, so layout and update must use the same value.
 */
#include "views/Marqo3dView.h"

#include <algorithm>

#include "app/context/AppContext.h"
#include "document/model/Document.h"
#include "document/model/Measure.h"
#include "document/model/Track.h"
#include "engine/core/Vector3f.h"
#include "views/ZoomBounds.h"

namespace marqo {

namespace {

constexpr int kRenderingQueue = 1;
// Ctrl with the wheel zooms by this many percent per notch.
constexpr int32_t kWheelZoomPercent = 10;
// The camera: a 20 degree perspective from behind and above the neck.
constexpr float kFovyDegrees = 20;
// World units from the eye: whatever lies nearer than kNear or beyond kFar is clipped.
constexpr float kNear = 1;
constexpr float kFar = 50;
// Sort transparent nodes by world y, the farthest first.
constexpr int32_t kSortByDepth = 10;

std::shared_ptr<TimeZoomController> makeZoom(Config& config) {
    // The configured values pass through ZoomBounds first, and the controller is built from its
    // results, not from the raw settings.
    const ZoomBounds b = ZoomBounds::sanitised(
        "marqo3dView", config.getCachedFloat(ConfigFloatKey::Marqo3dViewPixelsPerSecondDefault),
        config.getCachedFloat(ConfigFloatKey::Marqo3dViewPixelsPerSecondMin),
        config.getCachedFloat(ConfigFloatKey::Marqo3dViewPixelsPerSecondMax));
    return TimeZoomController::create(b.initial, b.minimum, b.maximum);
}

}  // namespace

std::shared_ptr<Marqo3dView> Marqo3dView::create(std::shared_ptr<AppContext> context,
                                                 std::shared_ptr<Document> document,
                                                 std::shared_ptr<PlaybackPosController> currentPos,
                                                 std::shared_ptr<PlaybackPosController> startMarker,
                                                 std::shared_ptr<PlaybackPosController> stopMarker,
                                                 std::shared_ptr<SelectedTrackController> selectedTrack,
                                                 std::shared_ptr<DocChangeController> docChange) {
    auto view = std::make_shared<Marqo3dView>(std::move(context), std::move(document), std::move(currentPos),
                                              std::move(startMarker), std::move(stopMarker),
                                              std::move(selectedTrack), std::move(docChange));
    // The view must already be owned by a shared_ptr here, which is why this step and
    // connectShared cannot stand in the constructor.
    std::weak_ptr<Marqo3dView> weak = view;
    view->appContext->scheduler.runOrPost(kRenderingQueue, [weak] {
        if (auto v = weak.lock()) v->onTrackChange();
    });
    view->connectShared();
    return view;
}

// The context is copied into the base, not moved, because the drag factor, the zoom and the
// fretboard are also made from it.
Marqo3dView::Marqo3dView(std::shared_ptr<AppContext> context, std::shared_ptr<Document> document,
                         std::shared_ptr<PlaybackPosController> currentPos,
                         std::shared_ptr<PlaybackPosController> startMarker,
                         std::shared_ptr<PlaybackPosController> stopMarker,
                         std::shared_ptr<SelectedTrackController> selectedTrack,
                         std::shared_ptr<DocChangeController> docChange)
    : MarqoView(context, std::move(document), std::move(selectedTrack), std::move(docChange),
                std::move(startMarker), std::move(stopMarker), std::move(currentPos),
                context->config.getCachedFloat(ConfigFloatKey::Marqo3dViewDragMsFactor),
                makeZoom(context->config), "marqo3d", kMarqo3d),
      fretBoard(context, animator) {
    // The follower is given the address of a member, so the view must stay where it was built.
    follower.init(&fretBoard);
    renderingState->light = brisel::Vector4f(0.3F, 0.4F, -0.5F, 1);
}

void Marqo3dView::onTrackChange() {
    // Dropping the old parent node takes the previous track's measure nodes out of the scene with
    // it; the new views then start under an empty node.
    if (measuresNode) measuresNode->removeFromParent();
    measuresNode = brisel::Node::createChild(sceneRoot, 0);
    rebuildMeasureViews();
    auto track = getSelectedTrack();
    fretBoard.build(sceneRoot, track ? static_cast<int>(track->tuning.size()) : 0, timeZoom);
    MarqoView::onTrackChange();
}

void Marqo3dView::relayoutTo(const Rect& newRect) {
    std::weak_ptr<Marqo3dView> weak = std::static_pointer_cast<Marqo3dView>(shared_from_this());
    appContext->scheduler.runOrPost(kRenderingQueue, [weak, newRect] {
        if (auto v = weak.lock()) v->relayoutNow(newRect);
    });
}

void Marqo3dView::relayoutNow(const Rect& newRect) {
    // The base's version is named explicitly: a plain call would reach the override above and ask
    // for another task instead of laying out.
    MarqoView::relayoutTo(newRect);
    fretBoard.updateCameraRanges(newRect.width(), newRect.height());
    rebuildMeasureViews();
}

void Marqo3dView::rebuildMeasureViews() {
    auto track = getSelectedTrack();
    // Cleared before the track is tested, so that without a track no views of the former one
    // remain.
    measureViews.clear();
    if (track) {
        measureViews.reserve(track->measures.size());
        for (const auto& measure : track->measures)
            measureViews.push_back(std::make_shared<MeasureView3d>(appContext, measure, timeZoom));
    }
    layoutMeasureViews();
}

void Marqo3dView::layoutMeasureViews() {
    auto track = getSelectedTrack();
    const size_t count = track ? track->measures.size() : 0;
    // The rebuild calls this method again, but with one view per measure, or none without a track,
    // so the counts then agree and the recursion ends.
    if (measureViews.size() != count) {
        rebuildMeasureViews();
        return;
    }
    const double pps = timeZoom->value;
    int64_t t = document->tabBegOffsetMs.load();
    double d = pps * static_cast<double>(t) / 1000;
    // Each measure begins where the one before it ends. With an offset of 500 ms, 10 units per
    // second and a first length of 2000 ms, the first view spans distances 5 to 25 and times 500
    // to 2500, and the second starts at 25 and 2500. A measure without a header has length 0.
    for (size_t i = 0; i < count; ++i) {
        const auto& header = track->measures[i]->header;
        const int64_t len = header ? header->lenMs.load() : 0;
        MeasureView3d& view = *measureViews[i];
        view.startDistance = d;
        d = pps * static_cast<double>(len) / 1000 + d;
        view.endDistance = d;
        view.beginMs = t;
        t += len;
        view.endMs = t;
    }
}

void Marqo3dView::update() {
    // Done before anything else, so that this frame already works with views of the current
    // measures.
    if (invalidated) {
        rebuildMeasureViews();
        invalidated = false;
    }
    // The tick comes before the position is read; everything below uses this one reading, so
    // notes, board and HUD agree on the time.
    currentPos->tick();
    const int64_t position = currentPos->position();
    const double from = timeZoom->value * static_cast<double>(position) / 1000;
    if (currentPos->playing.load()) needsRedraw = true;
    // Called even while the camera is fixed, so the follower is up to date when following resumes.
    follower.follow(static_cast<int32_t>(position));
    if (followCamera) {
        cameraX = follower.x;
        cameraZ = follower.z;
    } else {
        // cameraX keeps the value that fixCameraNow gave it.
        cameraZ = 0;
    }
    // The range is a distance, not a time: 40 units show 4 seconds ahead at a zoom of 10, but 2
    // seconds at 20.
    const double to = from + appContext->config.getCachedFloat(ConfigFloatKey::Marqo3dViewRenderDistance);
    if (measuresNode)
        for (const auto& measure : measureViews) measure->update(measuresNode, position, from, to, fretBoard);
    fretBoard.update(position);
    updateHud(position);
}

brisel::Matrix4f Marqo3dView::viewMatrix() const {
    brisel::Vector3f up{0, 0, 1};
    // Further up the neck the eye also moves back, one unit for every five. With cameraX 10 and
    // cameraZ 0 it stands at (10, -18, 12) and looks at (10.25, 2, 5). Despite its name, cameraZ
    // shifts the eye along y.
    return brisel::Matrix4f::lookAt({cameraX, -16 - cameraX / 5 - cameraZ, 12}, {cameraX + 0.25F, 2, 5}, up);
}

brisel::Matrix4f Marqo3dView::projectionMatrix() const {
    const auto w = static_cast<float>(renderingState->viewportWidth);
    const auto h = static_cast<float>(renderingState->viewportHeight);
    // A view not laid out yet has no size; any aspect draws nothing wrong into it.
    const float aspect = w > 0 && h > 0 ? w / h : 1.0F;
    return brisel::Matrix4f::perspective(kFovyDegrees, aspect, kNear, kFar);
}

void Marqo3dView::draw() {
    brisel::RenderingState& state = *renderingState;
    state.clearColour = backgroundColour;
    state.sortMode = kSortByDepth;
    const brisel::Matrix4f v = viewMatrix();
    // This field takes projection times view, in that order; the view alone is stored beside it.
    state.projection = projectionMatrix() * v;
    state.view = v;
    state.clearColourEnabled = true;
    state.clearDepthEnabled = true;
    // The batch is emptied and collected anew each frame, so nodes added or removed since the last
    // one are taken into account.
    batcher->clear();
    sceneRoot->collect(*batcher);
    // Waits for the first track change, since before it there is no measures node, and then runs
    // once per view.
    if (!warmedUp && measuresNode) {
        batcher->warmUp(renderingState);
        warmedUp = true;
    }
    batcher->render(renderingState);
    // Read after rendering and before the HUD, which is drawn last to lie on top.
    stats->addRenderedNodes(state.drawnCount);
    drawHud();
}

void Marqo3dView::onMouseWheel(short delta, const MouseModifiers& modifiers, int, int) {
    if (!modifiers.control || delta == 0) return;
    // Only the sign of delta counts, so a large turn reported in one call is still a single step.
    timeZoom->zoomBy(delta > 0 ? kWheelZoomPercent : -kWheelZoomPercent);
}

void Marqo3dView::fixCameraOnFret(int fret) {
    std::weak_ptr<Marqo3dView> weak = std::static_pointer_cast<Marqo3dView>(shared_from_this());
    appContext->scheduler.postTo(
        kRenderingQueue,
        [weak, fret] {
            if (auto v = weak.lock()) v->fixCameraNow(fret);
        },
        0);
}

void Marqo3dView::fixCameraNow(int fret) {
    // Tested before the clamp, which would turn 0 into fret 1.
    if (fret == 0) {
        followCamera = true;
        return;
    }
    // On a board of 24 frets, 30 becomes 24 and -3 becomes 1.
    const int f = static_cast<int>(std::clamp<int64_t>(fret, 1, fretBoard.numFrets));
    fretBoard.showDebugCamera(f);
    cameraX = fretBoard.fretCenter(f);
    // Without this the next update would overwrite cameraX with the follower's position.
    followCamera = false;
    needsRedraw = true;
}

}  // namespace marqo
