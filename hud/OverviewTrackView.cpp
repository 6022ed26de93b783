/*
 * Draws one track's strip in the overview and keeps its editing handles in step with the measures.
 * update is the per-frame entry: it makes the nodes when the strip first comes into view, drops
 * everything laid out under an old zoom, shows the measures, then places the handles and batches
 * them, in that order because the handles hang on the measures' end groups. Drag callbacks turn
 * the pointer's x into a time, run an undoable edit and notify the change controller. They hold
 * the track and measures weakly, so a handle whose target is gone does nothing.
 */
#include "hud/OverviewTrackView.h"

#include <cmath>

#include "app/context/AppContext.h"
#include "audio/DocChangeController.h"
#include "audio/TimeZoomController.h"
#include "document/edit/MeasureEdits.h"
#include "document/edit/OffsetEdits.h"
#include "document/model/Document.h"
#include "document/model/Track.h"
#include "engine/scene/Node.h"
#include "hud/Draggable.h"
#include "hud/Draggables.h"
#include "hud/OverviewMath.h"
#include "views/MeasureView2d.h"

namespace marqo {

namespace {

// The overview's strips read their drawing settings and space above from the section "overview";
// only those two fields of the record matter to a track view.
constexpr StripViewKind kOverviewStripKind{"overview",
                                           2,
                                           "overview",
                                           ConfigFloatKey::OverviewPixelsPerSecondDefault,
                                           ConfigFloatKey::OverviewPixelsPerSecondMin,
                                           ConfigFloatKey::OverviewPixelsPerSecondMax,
                                           ConfigFloatKey::OverviewPixelsPerSecondDefault,
                                           ConfigFloatKey::OverviewTabulatureSpaceAbove,
                                           /*mirrorContentZ=*/false,
                                           /*positionLeadOfWidth=*/0,
                                           /*truncateMarkerX=*/true,
                                           /*trackFromTopEdge=*/false,
                                           /*visibleIsViewRect=*/true,
                                           /*orthographic=*/true,
                                           /*setsSortMode=*/true};

// Handles sit just in front of the strip's content.
constexpr float kHandleDepth = 0.4f;

}  // namespace

std::shared_ptr<OverviewTrackView> OverviewTrackView::create(
    const std::shared_ptr<AppContext>& context, const std::shared_ptr<Track>& track,
    const std::shared_ptr<TimeZoomController>& timeZoom,
    const std::shared_ptr<PlaybackPosController>& current,
    const std::shared_ptr<DocChangeController>& docChange) {
    return std::make_shared<OverviewTrackView>(context, track, timeZoom, current, docChange);
}

// The waveform takes its colour here, once, as a packed int. No scene nodes are made yet: rootNode
// and waveformNode stay empty until update first finds the strip in view.
OverviewTrackView::OverviewTrackView(const std::shared_ptr<AppContext>& context_,
                                     const std::shared_ptr<Track>& track_,
                                     const std::shared_ptr<TimeZoomController>& timeZoom_,
                                     const std::shared_ptr<PlaybackPosController>& current,
                                     std::shared_ptr<DocChangeController> change)
    : StripTrackView(kOverviewStripKind, context_, track_, timeZoom_, current),
      docChange(std::move(change)),
      waveform(
          context_, true,
          static_cast<int>(context_->config.getCachedColor(Config::ColorKey::OverviewTabulaturePcmColor))),
      merged(context_),
      handleBatch(context_) {}

OverviewTrackView::~OverviewTrackView() {
    // The handles and segments hand their nodes over before the strip's own node goes.
    endLockHandles.clear();
    tabOffsetHandle.reset();
    handleBatch.clear();
    waveform.clear();
    merged.clear();
    context->removeNode(std::move(waveformNode));
}

// The merged meshes go before the measure views they were drawn from. Nothing is rebuilt here; the
// next update that finds the strip in view does that when measureViews is empty.
void OverviewTrackView::invalidate(bool withWaveform) {
    merged.clear();
    clearMeasures();
    // Waveform columns depend on the audio and the zoom alone, so a caller that changed only the
    // measures can pass false and spare reading the peaks again.
    if (withWaveform) waveform.clear();
}

void OverviewTrackView::update(const std::shared_ptr<brisel::Node>& stripsNode, const Rect& viewRect,
                               Draggables& draggables, PcmDisplay& display, PcmTextureCache& cache,
                               const std::shared_ptr<brisel::Animator>& animator,
                               brisel::TexturePass* pictures) {
    const float d = config.lineDistance;
    // Both tests are strict, so a strip that just touches the edge still counts as in view: with a
    // view from 0 to 600, a strip from 600 to 800 is updated and one from 601 is hidden. A hidden
    // strip keeps its nodes and views and gives up only its pictures.
    if (rect.bottom < viewRect.top || viewRect.bottom < rect.top) {
        if (rootNode) rootNode->setVisible(false);
        merged.dropPictures();
    } else {
        // The waveform's node is a child of the strip's, so it moves with it. Its y starts two
        // line distances higher than the staff's space above, and the small negative z puts it
        // behind the content, while the handles' depth puts them in front.
        if (!rootNode) {
            rootNode = brisel::Node::createChild(stripsNode, 0);
            waveformNode = brisel::Node::createChild(rootNode, 0);
            waveformNode->setPosition(0, spaceAbove - 2 * d, -0.05f);
        }
        rootNode->setVisible(true);
        rootNode->setPosition(0, rect.top, 0);
        // The counter is read once, and that same value is stored below. A zoom change arriving in
        // between therefore still differs from zoomStamp on the next frame and is not lost.
        const int32_t stamp = timeZoom->changeCount.load();
        if (stamp != zoomStamp) {
            // Measure positions and waveform columns are both laid out in pixels of the old zoom,
            // so all three are dropped together. Keeping one would show it at a different scale
            // from the rest.
            merged.clear();
            clearMeasures();
            waveform.clear();
            zoomStamp = stamp;
        }
        if (measureViews.empty()) rebuildMeasures();
        if (mergeMeasures)
            merged.update(rootNode, measureViews, viewRect, measurePictures ? pictures : nullptr);
        else {
            // Emptied here so that merged meshes left from the other mode are not drawn over the
            // measures' own nodes.
            merged.clear();
            for (const auto& view : measureViews) view->updateVisibility(rootNode, viewRect);
        }
        updateTrackViewPlayback(*this, animator);
        // Placing comes after the measures are updated, and batching after placing, since the
        // batch takes the handles from the slots that updateDraggables has just filled, moved or
        // emptied.
        updateDraggables(draggables);
        batchDraggables(measurePictures ? pictures : nullptr);
    }
    const double pps = timeZoom->value;
    // The scroll time as a pixel column: 2000 ms at 50 pixels per second gives column 100. The
    // product is taken in double and saturated, so a far scroll at a high zoom can't overflow the
    // int.
    const int scrollColumn = overview::saturateInt(static_cast<double>(scrollTimeMs) * pps / 1000);
    // Runs for hidden strips too. Until the strip has been in view once, waveformNode is still
    // empty here.
    waveform.update(
        scrollColumn,
        Rect{viewRect.left, viewRect.top, viewRect.right, rect.bottom - rect.top - spaceAbove + 4 * d},
        display, cache, waveformNode);
}

void OverviewTrackView::batchDraggables(brisel::TexturePass* pictures) {
    if (!batchHandles) {
        handleBatch.clear();
        return;
    }
    // The track offset's handle stands on a whole pixel while the measures (and their end-lock
    // handles) scroll by fractions: batched with them it would move against them every frame and
    // make the batch build its mesh again each time. It draws on its own.
    handleBatch.begin(rootNode);
    // Slots can be empty here: a measure not yet shown has no handle, and one whose view was
    // cleared has lost its own.
    for (const auto& handle : endLockHandles) handleBatch.add(handle);
    handleBatch.finish(pictures);
}

// Creates missing handles and moves existing ones to the current zoom and scroll. It does nothing
// once the track is gone or before update has made rootNode.
void OverviewTrackView::updateDraggables(Draggables& draggables) {
    const auto t = track.lock();
    if (!t || !rootNode) return;
    Config& settings = context->config;
    const int w = settings.getCachedInt(Config::IntKey::OverviewDraggableWidth);
    const int h = settings.getCachedInt(Config::IntKey::OverviewDraggableHeight);
    const double pps = timeZoom->value;
    const auto document = t->document.lock();
    // Reads the zoom and scroll when it is called, not when the handle is made, so a handle that
    // lives through a zoom or a scroll still gives the time now under the pointer.
    const auto timeAt = [this](int toX) {
        return overview::xToTime(timeZoom->value, static_cast<double>(toX), scrollTimeMs);
    };
    const auto beginTransaction = [](const std::shared_ptr<UndoRedo>& undoRedo) {
        if (undoRedo) undoRedo->beginTransaction();
    };
    // The track's document, when both are still there.
    const auto documentOf = [weak = track]() -> std::shared_ptr<Document> {
        // Looked up again on each call through the weak pointer, so a handle's callbacks don't
        // keep a closed track or document alive.
        const auto live = weak.lock();
        return live ? live->document.lock() : nullptr;
    };
    const auto endTransaction = [documentOf](const std::shared_ptr<UndoRedo>& undoRedo) {
        if (undoRedo) undoRedo->endTransaction(documentOf());
    };
    const auto notifyChange = [change = docChange] {
        if (change) change->notify(change);
    };

    if (rootNode->isVisible()) {
        if (!tabOffsetHandle) {
            // Made once and kept. The position 0, 0 is provisional, as the place call below runs
            // in the same pass and sets the real one.
            tabOffsetHandle = Draggable::create(
                context, rootNode, 0, 0, w, h, true, kHandleDepth, beginTransaction,
                [documentOf, timeAt, notifyChange](const std::shared_ptr<UndoRedo>& undoRedo, int, int,
                                                   int toX, int) {
                    const auto doc = documentOf();
                    if (!undoRedo || !doc) return;
                    AdjustTabTrackOffset::byDragging(undoRedo, doc, timeAt(toX));
                    notifyChange();
                },
                endTransaction);
            draggables.add(tabOffsetHandle);
        }
        // Without a document the handle stands at time 0.
        const int64_t begin = document ? document->tabBegOffsetMs.load() : 0;
        tabOffsetHandle->place(rootNode, overview::handleX(overview::timeToX(pps, begin, scrollTimeMs)),
                               static_cast<int>(spaceAbove * 0.5f), kHandleDepth);
    }

    // The slots follow the measure views, which a worker may have made again.
    if (endLockHandles.size() != measureViews.size()) endLockHandles.resize(measureViews.size());
    // The line distance is cut to a whole number before doubling: 9.5 gives -18, not -19. The
    // negative y lifts the handle above its group's origin.
    const int lift = -2 * static_cast<int>(config.lineDistance);
    // Bounded by both counts, because the views and the track's measures can differ in number
    // until the views are made again.
    for (size_t i = 0; i < measureViews.size() && i < t->measures.size(); ++i) {
        const auto group = measureViews[i]->endGroup.lock();
        if (!group) {
            // The measure view was cleared (a zoom or an edit) and is not built again yet: its
            // handle would hang under nodes gone from the scene, unseen at its last place but
            // still taking presses there. A new one is made when the measure is built again.
            endLockHandles[i].reset();
            continue;
        }
        // A hidden measure gets no new handle and an existing one is left where it was, so handles
        // are made only for measures that have been shown.
        if (!group->isVisible()) continue;
        if (endLockHandles[i]) {
            // The group is passed each time because a rebuilt measure view brings a new one, and
            // the handle has to hang on that.
            endLockHandles[i]->place(group, 0, lift, kHandleDepth);
            continue;
        }
        // Held weakly by both callbacks below: once the measure is deleted, a drag or a right
        // click on its handle returns without an edit or a notification.
        const std::weak_ptr<Measure> measure = t->measures[i];
        auto handle = Draggable::create(
            context, group, 0, lift, w, h, true, kHandleDepth, beginTransaction,
            [measure, timeAt, notifyChange](const std::shared_ptr<UndoRedo>& undoRedo, int, int, int toX,
                                            int) {
                const auto m = measure.lock();
                if (!undoRedo || !m) return;
                // The lock takes the time under the pointer itself, not a distance dragged, so
                // repeated moves within one drag don't add up.
                SetMeasureEndLock::set(undoRedo, m, timeAt(toX));
                notifyChange();
            },
            endTransaction);
        handle->onRightClick = [measure, notifyChange](const std::shared_ptr<UndoRedo>& undoRedo) {
            const auto m = measure.lock();
            if (!undoRedo || !m) return;
            RemoveMeasureEndLock::set(undoRedo, m);
            notifyChange();
        };
        // Registered before the move on the next line, which leaves the local pointer empty.
        draggables.add(handle);
        endLockHandles[i] = std::move(handle);
    }
}

}  // namespace marqo
