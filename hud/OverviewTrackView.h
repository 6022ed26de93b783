#pragma once
// One track of the overview: a 200-pixel strip with the track's tablature laid out along the
// overview's timeline (the 2D measure views of the tablature views, drawn with the "overview"
// settings), the backing track's waveform joined into one row behind the staff, and the handles
// that edit the song's timing: the tab-begin handle moves the whole tablature against the
// backing track, one handle on each measure's end bar line sets that measure's end lock (the
// time under the pointer), and a right click on it removes the lock. Every edit goes through the
// undoable edit operations inside the transaction the overview opens for the drag, and is
// announced through the document-change controller.
//
// Thread safety: made on the thread that builds the overview. `relayoutTo` and
// `layoutMeasures` run on a worker (one task per strip, while the rendering thread waits) and
// touch only this strip; everything else runs on the rendering thread. The destructor may run
// anywhere: its nodes and handles leave the scene on the rendering thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "hud/DraggableBatch.h"
#include "hud/MergedMeasures.h"
#include "hud/PcmDisplayStrip.h"
#include "views/StripTrackView.h"

namespace brisel {
class Animator;
class Node;
class TexturePass;
}  // namespace brisel

namespace marqo {

class DocChangeController;
class Draggable;
class Draggables;
class PcmDisplay;
class PcmTextureCache;

class OverviewTrackView : public StripTrackView {
  public:
    // The height of every strip.
    static constexpr float kHeight = 200;

    static std::shared_ptr<OverviewTrackView> create(const std::shared_ptr<AppContext>& context,
                                                     const std::shared_ptr<Track>& track,
                                                     const std::shared_ptr<TimeZoomController>& timeZoom,
                                                     const std::shared_ptr<PlaybackPosController>& current,
                                                     const std::shared_ptr<DocChangeController>& docChange);
    OverviewTrackView(const std::shared_ptr<AppContext>& context, const std::shared_ptr<Track>& track,
                      const std::shared_ptr<TimeZoomController>& timeZoom,
                      const std::shared_ptr<PlaybackPosController>& current,
                      std::shared_ptr<DocChangeController> docChange);
    ~OverviewTrackView();

    // Clears every measure view and, unless told to keep them, the waveform's segments.
    void invalidate(bool withWaveform = true);
    // Once per frame: hidden while outside `viewRect` vertically; otherwise made, placed, its
    // visible measures shown, notes fired and handles placed. The waveform band follows in every
    // case.
    void update(const std::shared_ptr<brisel::Node>& stripsNode, const Rect& viewRect, Draggables& draggables,
                PcmDisplay& display, PcmTextureCache& cache,
                const std::shared_ptr<brisel::Animator>& animator, brisel::TexturePass* pictures = nullptr);
    void updateDraggables(Draggables& draggables);
    // Hands the placed end-lock handles to handleBatch (which lays a picture of them, given
    // `pictures`, where they are dense).
    void batchDraggables(brisel::TexturePass* pictures);

    // The line distance, the distance between two string lines.
    float lineDistance() const { return config.lineDistance; }

    std::shared_ptr<brisel::Node> waveformNode;
    std::shared_ptr<Draggable> tabOffsetHandle;
    std::vector<std::shared_ptr<Draggable>> endLockHandles;
    std::shared_ptr<DocChangeController> docChange;
    PcmDisplayStrip waveform;
    // The visible measures' drawing, merged into a few meshes per chunk of measures.
    MergedMeasures merged;
    // False draws every measure element as its own node, as the 2D views do (kept to compare the
    // two pictures); a change takes effect after `invalidate`.
    bool mergeMeasures = true;
    // False draws the merged meshes (and the handle batch's mesh) each frame instead of pictures
    // of them (kept to compare the two pictures); a change takes effect after `invalidate`.
    bool measurePictures = true;
    // The idle handles, drawn as one mesh.
    DraggableBatch handleBatch;
    // False draws every handle on its own (kept to compare the two pictures).
    bool batchHandles = true;
};

}  // namespace marqo
