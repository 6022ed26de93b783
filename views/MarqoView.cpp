/*
 * Feeds controller changes and mouse input into the HUD and the playback position, and draws the
 * HUD as a second pass over the scene. A factory constructs the view, then calls `connectShared`
 * once a shared_ptr owns it, because registration needs that ownership. Zoom and document changes
 * only invalidate, while a track change is taken up by `onTrackChange` on the rendering queue. A
 * left drag lives in `dragStartX`, set on press, moved forward on each seek and emptied on
 * release.
 */
#include "views/MarqoView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/commands/CmdMove.h"
#include "app/context/AppContext.h"
#include "app/context/GlobalApplication.h"
#include "document/model/Document.h"
#include "document/model/Track.h"

namespace marqo {

namespace {

constexpr int kRenderingQueue = 1;
// A drag moves the position only once it amounts to more than this.
constexpr int64_t kMinSeekMs = 50;

}  // namespace

MarqoView::MarqoView(std::shared_ptr<AppContext> context, std::shared_ptr<Document> doc,
                     std::shared_ptr<SelectedTrackController> track,
                     std::shared_ptr<DocChangeController> change,
                     std::shared_ptr<PlaybackPosController> start,
                     std::shared_ptr<PlaybackPosController> stop,
                     std::shared_ptr<PlaybackPosController> current, double factor,
                     std::shared_ptr<TimeZoomController> zoom, const std::string& name, int32_t type)
    : DocumentViewGL(std::move(context), std::move(doc), name, type),
      batcher(brisel::RenderingBatcher::create()),
      renderingState(brisel::RenderingState::create()),
      selectedTrack(std::move(track)),
      docChange(std::move(change)),
      startMarker(std::move(start)),
      stopMarker(std::move(stop)),
      currentPos(std::move(current)),
      timeZoom(std::move(zoom)),
      hud(appContext, stats),
      dragMsFactor(factor) {
    // Two separate roots let `drawHud` collect the HUD alone, under its own projection and sort
    // mode. The body reads the members and not the parameters, because the pointers have been
    // moved out of the parameters by now.
    sceneRoot = brisel::Node::createRoot();
    hudRoot = brisel::Node::createRoot();
    hud.ownerViewType = viewType;
    hud.setLyrics(document->lyrics);
    hud.build(hudRoot, startMarker, stopMarker);
}

void MarqoView::connectListeners(const std::shared_ptr<MarqoView>& self) {
    selectedTrack->addListener(self);
    docChange->addListener(self);
}

// `connectListeners` is virtual, so a subclass's override takes part here; called from the
// constructor, only this class's version would run.
void MarqoView::connectShared() {
    auto self = std::static_pointer_cast<MarqoView>(shared_from_this());
    connectListeners(self);
    timeZoom->addListener(self);
    std::weak_ptr<MarqoView> weak = self;
    appContext->scheduler.runOrPost(kRenderingQueue, [weak] {
        if (auto view = weak.lock()) view->hud.attachWidgetRoot();
    });
}

void MarqoView::onControllerChange(const std::shared_ptr<UIController>& controller) {
    const int32_t type = controller->type();
    if (type == DocChangeController::kType || type == TimeZoomController::kType) {
        invalidate();
    } else if (type == SelectedTrackController::kType) {
        // The cast to a weak pointer happens before posting, so a queued task does not keep a
        // closed view alive until the queue reaches it.
        std::weak_ptr<MarqoView> weak = std::static_pointer_cast<MarqoView>(shared_from_this());
        appContext->scheduler.runOrPost(kRenderingQueue, [weak] {
            if (auto view = weak.lock()) view->onTrackChange();
        });
    }
}

std::shared_ptr<Track> MarqoView::getSelectedTrack() const {
    // The index is read once, so the range check and the access below use the same value even if
    // another thread changes the selection in between.
    const int32_t index = selectedTrack->trackIndex.load();
    if (index < 0 || static_cast<size_t>(index) >= document->tracks.size()) return {};
    return document->tracks[static_cast<size_t>(index)];
}

void MarqoView::onTrackChange() {
    auto track = getSelectedTrack();
    // With no valid selection the HUD keeps its previous track and the stored choice is not
    // overwritten.
    if (!track) return;
    hud.setTrack(track);
    appContext->config.setDocumentInt(document->getUuid(), "selected-track",
                                      selectedTrack->trackIndex.load());
}

void MarqoView::relayoutTo(const Rect& newRect) {
    ViewGL::relayoutTo(newRect);
    const float width = newRect.width();
    const float height = newRect.height();
    hud.relayout(width, height);
    renderingState->setViewportSize(static_cast<int>(width), static_cast<int>(height));
}

void MarqoView::onMouseLeftDown(int x, int y, const MouseModifiers&) {
    // The HUD gets the press first. One that it takes leaves `dragStartX` empty, so the moves that
    // follow reach the HUD but do not seek.
    if (!hud.onMouseLeftDown(x, y)) dragStartX = x;
}

void MarqoView::onMouseLeftUp(int x, int y, const MouseModifiers&) {
    hud.onMouseLeftUp(x, y);
    dragStartX.reset();
}

void MarqoView::onMouseMove(int x, int y, const MouseModifiers&) {
    hud.onMouseMove(x, y);
    if (!dragStartX) return;
    const double pixelsPerSecond = timeZoom->value;
    // Dragging left moves forward in time: at 100 pixels per second, going from x = 300 to x = 290
    // gives 10 * 1000 / 100 = 100 ms, which is then multiplied by the factor. Dragging right gives
    // a negative amount.
    const auto distanceMs = static_cast<int64_t>(std::trunc((*dragStartX - x) * 1000.0 / pixelsPerSecond));
    const auto ms = static_cast<int64_t>(static_cast<double>(distanceMs) * dragMsFactor);
    // The start stays put on a small move, so slow drags add up: at 100 pixels per second and
    // factor 1, 5 pixels make 50 ms and wait, and the sixth makes 60 ms and seeks.
    if (std::llabs(ms) <= kMinSeekMs) return;
    dragStartX = x;
    // The open document's current position, moved by the command as "Move by <ms> ms" would.
    const auto amount = static_cast<int>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX));
    CmdMove::apply(globalApplication(), true, false, CmdMove::kCurrent, false, amount);
}

void MarqoView::updateHud(int64_t positionMs) {
    hud.update(positionMs, animator);
}

void MarqoView::drawHud() {
    brisel::RenderingState& state = *renderingState;
    state.sortMode = 4;
    state.projection = brisel::Matrix4f::orthographic(0, static_cast<float>(state.viewportWidth),
                                                      static_cast<float>(state.viewportHeight), 0, -1, 1);
    state.view = brisel::Matrix4f();
    // The colour is kept because the scene is already drawn in it; the depth is cleared so that
    // the scene's depths cannot hide the HUD.
    state.clearColourEnabled = false;
    state.clearDepthEnabled = true;
    // The batcher is shared with the scene pass, so it is emptied before the HUD's nodes are
    // collected.
    batcher->clear();
    hudRoot->collect(*batcher);
    batcher->render(renderingState);
    // The count is read after rendering, so that it belongs to this pass.
    stats->addRenderedNodes(state.drawnCount);
}

}  // namespace marqo
